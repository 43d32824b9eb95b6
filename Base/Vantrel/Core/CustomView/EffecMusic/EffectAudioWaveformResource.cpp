/*
 * Coalesces waveform loads per URL and holds the decoded samples that amplitude requests are
 * computed from. The first request for a URL registers its completion and starts a load; later
 * ones only join the list. The loader's report, from whatever thread, is queued to the main queue,
 * where the list is removed and called. Samples are read before the resource is reported, so
 * main-thread readers need no lock.
 */
#include "Core/CustomView/EffecMusic/EffectAudioWaveformResource.h"

#include <limits>

#include "Core/CustomView/EffecMusic/EffectAudioWaveformDownsampler.h"
#include "Core/CustomView/EffecMusic/EffectAudioWaveformLoader.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/UUID.h"

namespace vantrel {

namespace {

EffectAudioWaveformResource::InnerLoader& innerLoader() {
    static EffectAudioWaveformResource::InnerLoader loader;
    return loader;
}

// Hands `result` to every completion waiting for `url`, after taking the list out of the map.
void finishLoad(const platform::URL& url, const EffectAudioWaveformResource::ResourceResult& result) {
    auto& map = EffectAudioWaveformResource::completionHandlerMap();
    auto entry = map.find(url);
    // No entry means the waiting list was already delivered or the map was replaced, so the result
    // is dropped.
    if (entry == map.end()) return;
    // Moving the list out and erasing first keeps the loop valid when a completion calls loadFrom,
    // which may insert into the map or rehash it.
    auto completions = std::move(entry->second);
    map.erase(entry);
    for (auto& completion : completions) {
        if (completion) completion(result);
    }
}

}  // namespace

std::shared_ptr<EffectAudioWaveformResource> EffectAudioWaveformResource::make(platform::URL audioURL,
                                                                               std::shared_ptr<platform::AVAsset> asset,
                                                                               std::shared_ptr<platform::AVAssetTrack> assetTrack,
                                                                               int64_t totalSamples) {
    return platform::make<EffectAudioWaveformResource>(std::move(audioURL), std::move(asset), std::move(assetTrack),
                                                       totalSamples);
}

EffectAudioWaveformResource::EffectAudioWaveformResource(platform::URL audioURL,
                                                         std::shared_ptr<platform::AVAsset> asset,
                                                         std::shared_ptr<platform::AVAssetTrack> assetTrack, int64_t totalSamples)
    : audioURL_(std::move(audioURL)), asset_(std::move(asset)), assetTrack_(std::move(assetTrack)),
      totalSamples_(totalSamples), uuidString_(platform::UUID().uuidString()) {}

// The id made in the constructor matches this line to the same object's deinit line.
void EffectAudioWaveformResource::didCreate() {
    platform::logLine("[EffectAudioWaveformResource] init " + uuidString_);
}

EffectAudioWaveformResource::~EffectAudioWaveformResource() {
    platform::logLine("[EffectAudioWaveformResource] deinit " + uuidString_);
}

// No lock guards the map: loadFrom and the block its report queues both use it on the main thread.
EffectAudioWaveformResource::CompletionHandlerMap& EffectAudioWaveformResource::completionHandlerMap() {
    static CompletionHandlerMap map;
    return map;
}

void EffectAudioWaveformResource::setInnerLoader(InnerLoader loader) {
    innerLoader() = std::move(loader);
}

void EffectAudioWaveformResource::loadFrom(const platform::URL& url, ResourceCompletion completion) {
    auto& map = completionHandlerMap();
    if (auto entry = map.find(url); entry != map.end()) {
        // Requests A, B and C made before the result arrives give one load and a list called as A,
        // B, C.
        entry->second.push_back(std::move(completion));
        return;
    }
    // The entry marks the load as running, so it must exist before the loader starts.
    map[url].push_back(std::move(completion));
    // The result always goes through the main queue, whatever thread the loader reports on.
    auto report = [url](ResourceResult result) {
        // The URL is captured by value because the report can outlive this call.
        platform::DispatchQueue::main().async([url, result = std::move(result)] { finishLoad(url, result); });
    };
    const auto& loader = innerLoader();
    if (loader) {
        auto copy = loader;  // the loader may replace itself while running
        copy(url, std::move(report));
    } else {
        EffectAudioWaveformLoader::innerLoadFrom(url, std::move(report));
    }
}

double EffectAudioWaveformResource::duration() const {
    return asset_ ? asset_->duration().seconds() : std::numeric_limits<double>::quiet_NaN();
}

std::optional<std::vector<float>> EffectAudioWaveformResource::downsampleTo(int64_t count,
                                                                            EffectAudioWaveformType type) const {
    // Nothing is cached. For 1000 stereo frames and count 100, 2 × 1000 ÷ 100 = 20 values are
    // averaged into each amplitude.
    return downsampleWaveformSamples(samplesInfo_, count, type);
}

void EffectAudioWaveformResource::loadCompletion(LoadCompletion) {}

const std::optional<EffectAudioWaveformResource::SamplesInfo>& EffectAudioWaveformResource::readSamplesFrom(
    std::optional<SamplesInfo::Range> range) {
    // An early return in the loader leaves earlier samples in place, so the returned reference may
    // show those.
    EffectAudioWaveformLoader::readSamplesFrom(*this, range, samplesInfo_);
    return samplesInfo_;
}

}  // namespace vantrel
