/*
 * Carries the items attached to one video clip along when that clip is moved, trimmed or removed.
 * Each item's timeline range is turned into source time through the old clip, compared with the
 * new range, and turned back through the new clip's position. Items are changed in place, and
 * those left too short are taken off the list. Both clips and both start times must be set before
 * the transformation runs.
 */
#include "Core/Model/EffectModel/VantrelTransformEffectClip.h"

#include <cmath>

namespace vantrel {

namespace {

// The difference a − b in seconds.
double secondsApart(const CMTime& a, const CMTime& b) {
    return (a - b).seconds();
}

// "Equal" where a not-a-number difference counts as equal.
bool equalOrUnknown(const CMTime& a, const CMTime& b) {
    const double difference = secondsApart(a, b);
    return difference == 0 || std::isnan(difference);
}

// "Differ": the difference is a number other than zero.
bool differByNumber(const CMTime& a, const CMTime& b) {
    const double difference = secondsApart(a, b);
    return !std::isnan(difference) && difference != 0;
}

}  // namespace

std::shared_ptr<VantrelTransformEffectClip> VantrelTransformEffectClip::make() {
    return platform::make<VantrelTransformEffectClip>();
}

bool VantrelTransformEffectClip::isDeleted() const {
    return fromVideoClip && !toVideoClip;
}

bool VantrelTransformEffectClip::isBeyondVieo() const {
    return !fromVideoClip && !toVideoClip;
}

bool VantrelTransformEffectClip::needTransformClip() const {
    // A difference that is not a number counts as a difference.
    if (secondsApart(fromStimeTime, toStimeTime) != 0) return true;
    if (!fromVideoClip || !toVideoClip) return true;
    return !fromVideoClip->isEqualOtherClip(toVideoClip);
}

void VantrelTransformEffectClip::transformEffect() {
    if (!needTransformClip()) return;
    // The list of a deleted clip stays untouched; the caller leaves its items out.
    if (isDeleted()) return;
    const auto from = fromStimeTime;
    const auto to = toStimeTime;
    if (isBeyondVieo()) {
        if (equalOrUnknown(from, to)) return;
        for (const auto& item : effctModelList) {
            // Keeps the distance from the video's end: when the end goes from 20 s to 15 s, an
            // item at 22 s goes to 17 s.
            if (item) item->startTime = to + (item->startTime - from);
        }
        return;
    }
    if (!fromVideoClip || !toVideoClip) return;

    const auto oldIn = fromVideoClip->startClipTime;
    const auto oldOut = fromVideoClip->endClipTime;
    const auto newIn = toVideoClip->startClipTime;
    const auto newOut = toVideoClip->endClipTime;
    const bool onlyMoved = secondsApart(oldIn, newIn) == 0 && secondsApart(oldOut, newOut) == 0;

    std::vector<std::shared_ptr<VantrelBaseModel>> kept;
    for (const auto& item : effctModelList) {
        if (!item) continue;
        const auto start = item->startTime;
        const auto length = item->duration;
        // With the clip at 10 s and its old in point at 3 s, an item at 12 s lasting 4 s covers
        // source 5 s to 9 s.
        const auto sourceStart = (start - from) + oldIn;
        const auto sourceEnd = (start + length - from) + oldIn;
        if (onlyMoved) {
            item->startTime = (to + sourceStart) - newIn;
            kept.push_back(item);
            continue;
        }
        if (equalOrUnknown(oldIn, newIn) || sourceStart >= newIn) {
            item->startTime = (to + sourceStart) - newIn;
        } else {
            // The item begins in the part cut from the clip's head.
            const auto cut = newIn - sourceStart;
            // Continuing that example with a new in point of 6 s, 1 s is cut and the item starts
            // with the clip, 3 s long.
            item->startTime = to;
            item->duration = length - cut;
            if (item->duration < item->minDuration) continue;
        }
        // An unchanged out point cuts nothing, so an item may still reach past its clip. If the
        // out point becomes 8 s in the example, another 1 s goes and 2 s remain.
        if (differByNumber(oldOut, newOut) && newOut < sourceEnd) {
            item->duration = item->duration - (sourceEnd - newOut);
            if (item->duration < item->minDuration) continue;
        }
        kept.push_back(item);
    }
    effctModelList = std::move(kept);
}

}  // namespace vantrel
