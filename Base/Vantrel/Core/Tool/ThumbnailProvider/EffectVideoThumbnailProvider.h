#pragma once
// The leaf provider of a video chain: cuts frames through the shared generator registry
// and hands them to its caller on the main queue (never inside the fetch call).
#include <memory>
#include <string>
#include <vector>

#include "Core/Tool/ThumbnailProvider/EffectAssetImageGenerator.h"
#include "Core/Tool/ThumbnailProvider/EffectThumbnailProviderProtocol.h"
#include "Platform/AVFoundation/AVAssetImageGenerator.h"
#include "Platform/AVFoundation/AVURLAsset.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel {

class EffectVideoThumbnailProvider : public platform::NSObject, public EffectThumbnailProviderProtocol {
public:
    // On the main thread: waits for the registry's queue to hand out the file's generator,
    // then puts this provider's settings on it (transform applied, 48 × screen scale box,
    // tolerance 0 before and 1 s after), replacing earlier ones.
    static std::shared_ptr<EffectVideoThumbnailProvider> make(
        const std::shared_ptr<platform::AVURLAsset>& asset,
        const std::shared_ptr<EffectAssetImageGenerator>& generatorManager);
    EffectVideoThumbnailProvider(const std::shared_ptr<platform::AVURLAsset>& asset,
                                 const std::shared_ptr<EffectAssetImageGenerator>& generatorManager);

    std::string className() const override { return "EffectVideoThumbnailProvider"; }

    const platform::URL videoURL;
    const std::shared_ptr<EffectAssetImageGenerator> generatorManager;
    const std::shared_ptr<platform::AVAssetImageGenerator> imageGenerator;

    platform::URL assetURL() const override { return videoURL; }
    void cancelAllFetchRequests() override {}
    // Sets the generator's maximum size to `thumbnailSize` when it differs (the settings are
    // locked, so this is safe while a batch runs; the last writer wins).
    void fetchThumbnailsFor(const std::vector<platform::NSValue>& times, platform::CGSize thumbnailSize,
                            EffectThumbnailCompletion completionHandler) override;
};

}  // namespace vantrel
