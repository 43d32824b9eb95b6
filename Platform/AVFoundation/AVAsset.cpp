/*
 * Gives an asset without media consistent answers: no tracks, not readable, and every key already
 * loaded, so there is nothing to wait for or cancel. The only state is an optional duration behind
 * a mutex, so it can be set on one thread and read on another.
 */
#include "Platform/AVFoundation/AVAsset.h"

#include "Platform/Dispatch/DispatchQueue.h"

namespace platform {

std::shared_ptr<AVAsset> AVAsset::make() {
    return platform::make<AVAsset>();
}

CMTime AVAsset::duration() const {
    return setDurationValue().value_or(CMTime::invalid());
}

void AVAsset::setDuration(const CMTime& duration) {
    std::lock_guard<std::mutex> lock(mutex_);
    duration_ = duration;
}

std::optional<CMTime> AVAsset::setDurationValue() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return duration_;
}

std::vector<std::shared_ptr<AVAssetTrack>> AVAsset::tracks() const { return {}; }

std::vector<std::shared_ptr<AVAssetTrack>> AVAsset::tracksWithMediaType(const std::string& mediaType) const {
    std::vector<std::shared_ptr<AVAssetTrack>> result;
    // tracks() is virtual, so this filter also works on the tracks of a subclass that overrides
    // it.
    for (auto& track : tracks())
        if (track->mediaType() == mediaType) result.push_back(track);
    return result;
}

bool AVAsset::isReadable() const { return false; }

void AVAsset::loadValuesAsynchronouslyForKeys(const std::vector<std::string>&, std::function<void()> handler) {
    if (!handler) return;
    // Queued even though nothing needs loading, so the handler does not run inside the caller's
    // own call.
    DispatchQueue::global().async(std::move(handler));
}

AVKeyValueStatus AVAsset::statusOfValueForKey(const std::string&, NSError*) const { return AVKeyValueStatus::loaded; }

void AVAsset::cancelLoading() {}

}  // namespace platform
