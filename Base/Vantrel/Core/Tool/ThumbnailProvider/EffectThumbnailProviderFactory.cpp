/*
 * Maps a media model to a provider chain, reusing the one stored under its URL text when there is
 * one. New chains pair a leaf provider that reads the media with a caching provider around it, and
 * they share the factory's queues, still-image cache and generator registry, so these outlive a
 * single chain's construction.
 */
#include "Core/Tool/ThumbnailProvider/EffectThumbnailProviderFactory.h"

#include <optional>

#include "Core/Tool/ThumbnailProvider/EffectCacheThumbnailProvider.h"
#include "Core/Tool/ThumbnailProvider/EffectGIFThumbnailProvider.h"
#include "Core/Tool/ThumbnailProvider/EffectImageCacheThumbnailProvider.h"
#include "Core/Tool/ThumbnailProvider/EffectImageThumbnailProvider.h"
#include "Core/Tool/ThumbnailProvider/EffectVideoThumbnailProvider.h"

namespace vantrel {

using platform::DispatchQueue;

std::shared_ptr<EffectThumbnailProviderFactory> EffectThumbnailProviderFactory::sharedInstace() {
    // The heap-held pointer is deliberately not freed, so no destructor runs at process exit.
    // Initialization of a local static is thread-safe.
    static const auto instance = new std::shared_ptr<EffectThumbnailProviderFactory>(make());
    return *instance;
}

std::shared_ptr<EffectThumbnailProviderFactory> EffectThumbnailProviderFactory::make() {
    return platform::make<EffectThumbnailProviderFactory>();
}

// Members are initialized in declaration order, and generatorManager is built from providerQueue,
// so the queue must stay declared before it.
EffectThumbnailProviderFactory::EffectThumbnailProviderFactory()
    : providerQueue(DispatchQueue::make("com.Vantrel.providerQueue")),
      cacheProviderQueue(DispatchQueue::make("com.Vantrel.cacheProviderQueue")),
      providersCache(platform::NSCache<std::string, std::shared_ptr<EffectThumbnailProviderProtocol>>::make()),
      imageCache(EffectImageMemoryCache::make()), generatorManager(EffectAssetImageGenerator::make(providerQueue)) {}

std::shared_ptr<EffectThumbnailProviderProtocol> EffectThumbnailProviderFactory::providerForSource(
    const std::shared_ptr<VantrelPIPModel>& model) {
    if (!model) return nullptr;
    std::optional<platform::URL> url = model->url;
    // The asset's URL is only a fallback; a video model with its own URL is keyed by that one.
    if (!url && model->type == EffectSourceType::video && model->asset) url = model->asset->url();
    if (!url) return nullptr;
    const std::string key = url->absoluteString();
    if (auto cached = providersCache->objectForKey(key)) return cached;

    std::shared_ptr<EffectThumbnailProviderProtocol> chain;
    switch (model->type) {
    case EffectSourceType::image:
        chain = EffectImageCacheThumbnailProvider::make(EffectImageThumbnailProvider::make(*url), imageCache);
        break;
    case EffectSourceType::video:
        // A URL alone is not enough to cut video frames. Returning before the store leaves the key
        // free, so a later model with the same URL and an asset can still get a chain.
        if (!model->asset) return nullptr;
        chain = EffectCacheThumbnailProvider::make(EffectVideoThumbnailProvider::make(model->asset, generatorManager),
                                                   cacheProviderQueue);
        break;
    case EffectSourceType::gif:
        chain = EffectCacheThumbnailProvider::make(EffectGIFThumbnailProvider::make(*url), cacheProviderQueue);
        break;
    }
    // A type value outside the cases above leaves the chain null, and nothing is stored for it.
    if (!chain) return nullptr;
    providersCache->setObjectForKey(chain, key);
    return chain;
}

}  // namespace vantrel
