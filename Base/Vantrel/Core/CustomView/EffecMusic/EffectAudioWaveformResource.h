#pragma once
// The waveform source of one audio file, and the coalescing front of file loads: requests
// for a URL whose load is running wait in completionHandlerMap and share that one load.
// The load itself goes through a replaceable inner loader; until file decoding is in, the
// default one reports failure.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Model/EffectModel/AudioWaveformSamplesProvider.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"

namespace vantrel {

class EffectAudioWaveformResource : public platform::NSObject, public AudioWaveformSamplesProvider {
public:
    using ResourceResult = platform::Result<std::shared_ptr<EffectAudioWaveformResource>>;
    using ResourceCompletion = std::function<void(ResourceResult)>;
    // Loads `url` and reports once, from any thread.
    using InnerLoader = std::function<void(const platform::URL& url, ResourceCompletion completion)>;
    using CompletionHandlerMap = std::unordered_map<platform::URL, std::vector<ResourceCompletion>>;

    // For loaders: a resource of `audioURL` opened as `asset`.
    static std::shared_ptr<EffectAudioWaveformResource> make(platform::URL audioURL,
                                                             std::shared_ptr<platform::AVAsset> asset);
    EffectAudioWaveformResource(platform::URL audioURL, std::shared_ptr<platform::AVAsset> asset);

    // Main thread only. Every completion runs later on the main queue, never inside the
    // call; the requests for one URL made while its load runs get the one result, in
    // request order. The URL's list leaves the map before its completions run, so a request
    // made from inside one of them starts a fresh load.
    static void loadFrom(const platform::URL& url, ResourceCompletion completion);
    // URL → completions waiting for its running load. Main thread only; replacing it with
    // an empty map drops the waiting completions without calling them.
    static CompletionHandlerMap& completionHandlerMap();
    // Replaces the inner loader; an empty function restores the default.
    static void setInnerLoader(InnerLoader loader);

    std::string className() const override { return "EffectAudioWaveformResource"; }

    const std::shared_ptr<platform::AVAsset>& asset() const { return asset_; }

    // The asset's duration in seconds (NaN when unknown).
    double duration() const override;
    platform::URL audioURL() const override { return audioURL_; }
    // No samples are decoded yet: none.
    std::optional<std::vector<float>> downsampleTo(int64_t count, EffectAudioWaveformType type) const override;
    // Resources are loaded only through loadFrom: never calls its completion.
    void loadCompletion(LoadCompletion completion) override;

private:
    const platform::URL audioURL_;
    const std::shared_ptr<platform::AVAsset> asset_;
};

}  // namespace vantrel
