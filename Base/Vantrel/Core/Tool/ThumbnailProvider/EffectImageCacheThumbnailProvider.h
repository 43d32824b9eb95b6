#pragma once
// The outer provider of a still-image chain: keeps the redrawn image in the factory's
// shared image cache under the image's URL text, the same entry for every time and size.
#include <memory>
#include <string>
#include <vector>

#include "Core/Tool/ThumbnailProvider/EffectAssetMemoryCache.h"
#include "Core/Tool/ThumbnailProvider/EffectThumbnailProviderProtocol.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel {

class EffectImageCacheThumbnailProvider : public platform::NSObject, public EffectThumbnailProviderProtocol {
public:
    static std::shared_ptr<EffectImageCacheThumbnailProvider> make(
        std::shared_ptr<EffectThumbnailProviderProtocol> thumbnailProvider,
        std::shared_ptr<EffectImageMemoryCache> thumbnailCache);
    EffectImageCacheThumbnailProvider(std::shared_ptr<EffectThumbnailProviderProtocol> thumbnailProvider,
                                      std::shared_ptr<EffectImageMemoryCache> thumbnailCache);

    std::string className() const override { return "EffectImageCacheThumbnailProvider"; }

    const std::shared_ptr<EffectThumbnailProviderProtocol> thumbnailProvider;
    const std::shared_ptr<EffectImageMemoryCache> imageCache;

    platform::URL assetURL() const override { return thumbnailProvider->assetURL(); }
    void cancelAllFetchRequests() override { thumbnailProvider->cancelAllFetchRequests(); }
    // Cached: every time answered inside the call. Otherwise the wrapped provider's image
    // is passed on through the main queue and stored (while this provider lives).
    void fetchThumbnailsFor(const std::vector<platform::NSValue>& times, platform::CGSize thumbnailSize,
                            EffectThumbnailCompletion completionHandler) override;

    std::string cacheKey() const { return assetURL().absoluteString(); }
};

}  // namespace vantrel
