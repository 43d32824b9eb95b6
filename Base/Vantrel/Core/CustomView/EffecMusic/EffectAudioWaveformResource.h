#pragma once
// The waveform source of one audio file: the whole first audio track decoded once into
// 16-bit interleaved samples, answering amplitude requests for any zoom. Loads go through
// a coalescing front: requests for a URL whose load is running wait in
// completionHandlerMap and share that one load. The load itself goes through a replaceable
// inner loader (tests put their own in); by default it decodes the file.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/CustomView/EffecMusic/EffectAudioWaveformSamplesInfo.h"
#include "Core/Model/EffectModel/AudioWaveformSamplesProvider.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAssetTrack.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"

namespace vantrel {

class EffectAudioWaveformResource : public platform::NSObject, public AudioWaveformSamplesProvider {
public:
    using SamplesInfo = EffectAudioWaveformSamplesInfo;
    using ResourceResult = platform::Result<std::shared_ptr<EffectAudioWaveformResource>>;
    using ResourceCompletion = std::function<void(ResourceResult)>;
    // Loads `url` and reports once, from any thread.
    using InnerLoader = std::function<void(const platform::URL& url, ResourceCompletion completion)>;
    using CompletionHandlerMap = std::unordered_map<platform::URL, std::vector<ResourceCompletion>>;

    // For loaders: a resource of `audioURL` opened as `asset`, its first audio track and
    // the number of sample frames of the whole file; no samples yet.
    static std::shared_ptr<EffectAudioWaveformResource> make(platform::URL audioURL,
                                                             std::shared_ptr<platform::AVAsset> asset,
                                                             std::shared_ptr<platform::AVAssetTrack> assetTrack = nullptr,
                                                             int64_t totalSamples = 0);
    EffectAudioWaveformResource(platform::URL audioURL, std::shared_ptr<platform::AVAsset> asset,
                                std::shared_ptr<platform::AVAssetTrack> assetTrack, int64_t totalSamples);
    // Writes "[EffectAudioWaveformResource] deinit <uuidString>".
    ~EffectAudioWaveformResource() override;
    // Writes "[EffectAudioWaveformResource] init <uuidString>".
    void didCreate() override;

    // Main thread only. Every completion runs later on the main queue, never inside the
    // call; the requests for one URL made while its load runs get the one result, in
    // request order. The URL's list leaves the map before its completions run, so a request
    // made from inside one of them starts a fresh load.
    static void loadFrom(const platform::URL& url, ResourceCompletion completion);
    // URL → completions waiting for its running load. Main thread only; replacing it with
    // an empty map drops the waiting completions without calling them.
    static CompletionHandlerMap& completionHandlerMap();
    // Replaces the inner loader; an empty function restores the file decoding one.
    static void setInnerLoader(InnerLoader loader);

    std::string className() const override { return "EffectAudioWaveformResource"; }

    const std::shared_ptr<platform::AVAsset>& asset() const { return asset_; }
    const std::shared_ptr<platform::AVAssetTrack>& assetTrack() const { return assetTrack_; }
    int64_t totalSamples() const { return totalSamples_; }
    const std::string& uuidString() const { return uuidString_; }
    // None until read, or when the read failed. Set while the resource is being loaded,
    // fixed once it is handed to the main thread.
    const std::optional<SamplesInfo>& samplesInfo() const { return samplesInfo_; }

    // The asset's duration in seconds (NaN when unknown).
    double duration() const override;
    platform::URL audioURL() const override { return audioURL_; }
    // Block means of the samples for `count` values (see EffectAudioWaveformDownsampler).
    std::optional<std::vector<float>> downsampleTo(int64_t count, EffectAudioWaveformType type) const override;
    // Resources are loaded only through loadFrom: never calls its completion.
    void loadCompletion(LoadCompletion completion) override;

    // For the loader: decodes the frames of `range` (all frames when none) into samplesInfo.
    const std::optional<SamplesInfo>& readSamplesFrom(std::optional<SamplesInfo::Range> range);

private:
    const platform::URL audioURL_;
    const std::shared_ptr<platform::AVAsset> asset_;
    const std::shared_ptr<platform::AVAssetTrack> assetTrack_;
    std::optional<SamplesInfo> samplesInfo_;
    const int64_t totalSamples_;
    const std::string uuidString_;
};

}  // namespace vantrel
