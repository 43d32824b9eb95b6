/*
 * Loads a music item's waveform resource and uses the source length learned from it in the snap,
 * trim and reach-end rules. A samples provider, when set, takes over loading; otherwise the URL
 * goes through the held resource, the shared cache and finally an asynchronous load that ends in
 * didFinishLoading. That last step fills mediaDuration, on which the time rules depend. Set the
 * provider before the URL, or the URL setter starts a load of its own.
 */
#include "Core/Model/EffectModel/VantrelMusicModel.h"

#include <cmath>

#include "Core/Constants/VantrelConstants.h"
#include "Core/CustomView/EffecMusic/EffectAudioWaveformResource.h"
#include "Core/CustomView/EffecMusic/EffectMusicResourceCache.h"
#include "Core/Model/EffectModel/VantrelEditRuleSupport.h"
#include "Core/Model/EffectModel/VantrelViewCheckModel.h"
#include "Platform/Foundation/Log.h"

namespace vantrel {

std::shared_ptr<VantrelMusicModel> VantrelMusicModel::make() {
    return platform::make<VantrelMusicModel>();
}

// Looping is on from creation, so on a track that starts with music the right trim limit begins at
// the video's end, not at the source's.
VantrelMusicModel::VantrelMusicModel() {
    effectType = VantrelType::music;
    canLoop = true;
}

std::shared_ptr<VantrelBaseModel> VantrelMusicModel::newInstance() const {
    return VantrelMusicModel::make();
}

// The URL and samples provider are not carried over. A copy needs one of them set before it is
// asked to load, since a load request with neither clears audioResource.
void VantrelMusicModel::copyFieldsTo(VantrelBaseModel& copy) const {
    VantrelMediaModel::copyFieldsTo(copy);
    auto* music = dynamic_cast<VantrelMusicModel*>(&copy);
    if (!music) return;
    music->musicType = musicType;
    music->musicName = musicName;
    music->hasConfigRhythmItems = hasConfigRhythmItems;
    // The resource is shared; a copy starts idle (no load of its own, no waiting completion).
    music->audioResource = audioResource;
    music->borderWidth = borderWidth;
    music->speedValue = speedValue;
}

bool VantrelMusicModel::isOfReceiverClass(const VantrelBaseModel& model) const {
    return dynamic_cast<const VantrelMusicModel*>(&model) != nullptr;
}

void VantrelMusicModel::inheritReplacementModel(const std::shared_ptr<VantrelBaseModel>& model) {
    VantrelMediaModel::inheritReplacementModel(model);
    if (!model || !isOfReceiverClass(*model)) return;
    if (auto* donor = dynamic_cast<const VantrelMusicModel*>(model.get())) musicName = donor->musicName;
}

void VantrelMusicModel::setSamplesProvider(std::shared_ptr<AudioWaveformSamplesProvider> provider) {
    samplesProvider_ = std::move(provider);
    if (samplesProvider_) samplesProvider_->loadCompletion(nullptr);
}

void VantrelMusicModel::setAudioURL(std::optional<platform::URL> url) {
    audioURL_ = std::move(url);
    // The URL is stored first because the load reads it.
    if (!samplesProvider_) loadAudioResourceWithCompletion(nullptr);
}

void VantrelMusicModel::loadAudioResourceWithCompletion(AudioResourceCompletion callback) {
    // On this route the result goes only to the callback; this item's audioResource and
    // mediaDuration stay as they are. A failure is logged and reported as null.
    if (samplesProvider_) {
        samplesProvider_->loadCompletion([callback](AudioWaveformSamplesProvider::LoadResult result) {
            if (!result.ok()) {
                platform::logLine("加载音频波形样本失败: " + result.error().description());
                if (callback) callback(nullptr);
                return;
            }
            if (callback) callback(result.value());
        });
        return;
    }
    if (!audioURL_) {
        audioResource = nullptr;
        return;
    }
    if (audioResource) {
        if (callback) callback(audioResource);
        return;
    }
    auto& cache = EffectMusicResourceCache::sharedInstance()->resourceCache;
    // Keyed by the URL's path, the same key didFinishLoading writes.
    if (auto cached = cache.find(audioURL_->path()); cached != cache.end()) {
        if (callback) callback(cached->second);
        return;
    }
    // There is a single completion slot: a newer request replaces the stored callback, and one
    // without a callback clears it. It is filled before the isLoading_ check so that a request
    // made during a running load is still answered by it.
    if (callback) {
        completion = [callback](std::shared_ptr<EffectAudioWaveformResource> resource) { callback(resource); };
    } else {
        completion = nullptr;
    }
    if (isLoading_) return;
    isLoading_ = true;
    // The weak reference lets the item be released while loading; the result is then dropped.
    auto weakSelf = this->weakSelf<VantrelMusicModel>();
    EffectAudioWaveformResource::loadFrom(*audioURL_, [weakSelf](EffectAudioWaveformResource::ResourceResult result) {
        if (auto self = weakSelf.lock()) self->didFinishLoading(result);
    });
}

void VantrelMusicModel::didFinishLoading(const platform::Result<std::shared_ptr<EffectAudioWaveformResource>>& result) {
    // A result for a URL that is no longer the item's is not taken over, but the load still ends
    // below and the completion receives whatever audioResource holds, possibly null.
    if (result.ok() && result.value() && audioURL_ && result.value()->audioURL() == *audioURL_) {
        const auto& resource = result.value();
        audioResource = resource;
        const auto& asset = resource->asset();
        const double seconds = asset ? asset->duration().seconds() : std::nan("");
        mediaDuration = vantrelTimeWithSeconds(seconds);
        // Only an unset clip length is filled in: with a 30 s source, zero becomes 30 s, while a
        // length of 12 s set earlier stays.
        if (mediaClipDuration == CMTime::zero()) mediaClipDuration = mediaDuration;
        EffectMusicResourceCache::sharedInstance()->resourceCache[resource->audioURL().path()] = resource;
    }
    // Cleared before the completion runs, so the completion can start another load. Calling a
    // local copy keeps the running callable alive even if that load replaces the stored one.
    isLoading_ = false;
    // The completion stays stored after the call.
    if (auto waiting = completion) waiting(audioResource);
}

std::optional<std::vector<CMTime>> VantrelMusicModel::adsorbTimeList() const {
    const auto end = duration + startTime;
    // Snap times exist only once the item's end passes one source length; the zero check also
    // guards the division below.
    if (!(end > mediaDuration) || !(mediaDuration > CMTime::zero())) return std::nullopt;
    const double quotient = end.seconds() / mediaDuration.seconds();
    if (!std::isfinite(quotient)) return std::nullopt;
    const double whole = std::trunc(quotient);
    // The cap is applied before the cast, because converting a double too large for int64_t is
    // undefined; it also bounds the list's size.
    const int64_t count = whole >= static_cast<double>(kMaxAdsorbRepeatCount) ? kMaxAdsorbRepeatCount
                          : whole <= 0                                          ? 0
                                                                                : static_cast<int64_t>(whole);
    const auto step = (mediaDuration - mediaFileStartTime) + startTime;
    std::vector<CMTime> times;
    times.reserve(static_cast<size_t>(count) + 1);
    // The loop includes both ends, hence count + 1 entries. An item at 0 s lasting 25 s over a 10
    // s source with file start 0 has quotient 2.5, count 2 and times 0, 10 and 20 s.
    for (int64_t index = 0; index <= count; ++index) times.push_back(platform::CMTimeMultiply(step, index));
    return times;
}

std::optional<VantrelTimeLimitPair> VantrelMusicModel::timeEdgeLimitOfClass(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel, const CMTime& rightOutsideDuration) const {
    return VantrelMusicModel::timeEdgeLimitWithCheckModel(checkModel, rightOutsideDuration);
}

std::optional<VantrelTimeLimitPair> VantrelMusicModel::timeReachEndOfClass(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel) const {
    return VantrelMusicModel::timeReachEndWithCheckModel(checkModel);
}

std::optional<VantrelTimeLimitPair> VantrelMusicModel::timeEdgeLimitWithCheckModel(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel, const CMTime& rightOutsideDuration) {
    auto item = std::dynamic_pointer_cast<VantrelMusicModel>(checkModel ? checkModel->checkModel : nullptr);
    if (!item) return std::nullopt;
    auto track = rules::trackAt(*checkModel, item->layerIndex);
    if (!track) return std::nullopt;
    const auto& items = track->effectList();
    const auto videoEnd = rules::videoEnd(*checkModel, rightOutsideDuration);

    VantrelTimeLimitPair limits;
    const auto mediaLeft = item->startTime - item->mediaStartTimeOffset();
    limits.leftLimitTime = mediaLeft >= CMTime::zero() ? mediaLeft : CMTime::zero();
    // The looping flag read is that of the track's first item.
    auto first = items.empty() ? nullptr : std::dynamic_pointer_cast<VantrelMediaModel>(items.front());
    if (first && first->canLoop) {
        limits.rightLimitTime = videoEnd;
    } else {
        // Measured with the whole source length, where the media rule uses the clip length: start
        // 5 s, offset 2 s and a 30 s source give 33 s, or 20 s if the video ends there.
        const auto mediaRight = item->startTime + (item->mediaDuration - item->mediaStartTimeOffset());
        limits.rightLimitTime = mediaRight < videoEnd ? mediaRight : videoEnd;
    }
    rules::applyNeighbourBounds(items, checkModel->checkIndexPath.item, true, limits);
    // Runs after the neighbour step because that step can raise the left limit: a previous item
    // ending at 12 s with the video ending at 10 s brings it back to 10 s.
    if (videoEnd < limits.leftLimitTime) limits.leftLimitTime = videoEnd;
    return limits;
}

std::optional<VantrelTimeLimitPair> VantrelMusicModel::timeReachEndWithCheckModel(
    const std::shared_ptr<VantrelViewCheckModel>& checkModel) {
    auto item = std::dynamic_pointer_cast<VantrelMusicModel>(checkModel ? checkModel->checkModel : nullptr);
    if (!item || !rules::trackAt(*checkModel, item->layerIndex)) return std::nullopt;
    // These are the bare source edges, not clamped to zero, the video or neighbours. Start 5 s,
    // offset 2 s and a 30 s source give 3 s and 33 s; a start smaller than the offset gives a
    // negative left edge.
    const auto offset = item->mediaStartTimeOffset();
    return VantrelTimeLimitPair{item->startTime - offset, item->startTime + (item->mediaDuration - offset)};
}

}  // namespace vantrel
