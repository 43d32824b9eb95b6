/*
 * Answers from the image cache where it can and forwards the remaining times to the wrapped
 * provider, whose results pass through a callback that both delivers and stores them. Since the
 * key is the URL alone, one stored image then serves later fetches for any time or size.
 */
#include "Core/Tool/ThumbnailProvider/EffectImageCacheThumbnailProvider.h"

#include "Platform/Dispatch/DispatchQueue.h"

namespace vantrel {

std::shared_ptr<EffectImageCacheThumbnailProvider> EffectImageCacheThumbnailProvider::make(
    std::shared_ptr<EffectThumbnailProviderProtocol> thumbnailProvider, std::shared_ptr<EffectImageMemoryCache> thumbnailCache) {
    return platform::make<EffectImageCacheThumbnailProvider>(std::move(thumbnailProvider), std::move(thumbnailCache));
}

EffectImageCacheThumbnailProvider::EffectImageCacheThumbnailProvider(
    std::shared_ptr<EffectThumbnailProviderProtocol> thumbnailProvider, std::shared_ptr<EffectImageMemoryCache> thumbnailCache)
    : thumbnailProvider(std::move(thumbnailProvider)), imageCache(std::move(thumbnailCache)) {}

void EffectImageCacheThumbnailProvider::fetchThumbnailsFor(const std::vector<platform::NSValue>& times,
                                                           platform::CGSize thumbnailSize,
                                                           EffectThumbnailCompletion completionHandler) {
    if (times.empty() || !completionHandler) return;
    const std::string key = cacheKey();
    std::vector<platform::NSValue> misses;
    for (const auto& time : times) {
        if (auto image = imageCache->objectForKey(key)) completionHandler(time.timeValue(), image);
        else misses.push_back(time);
    }
    if (misses.empty()) return;
    // The wrapped provider may hold this callback for long, and this object owns that provider, so
    // a strong capture could form a reference cycle.
    auto weak = weakSelf<EffectImageCacheThumbnailProvider>();
    thumbnailProvider->fetchThumbnailsFor(
        misses, thumbnailSize,
        [weak, times, key, completionHandler](const platform::CMTime& time, std::shared_ptr<const platform::UIImage> image) {
            if (!containsBoxedTime(times, time)) return;
            // Delivery does not depend on this provider being alive; only the store below does.
            // When the callback itself runs on the main thread, the store happens before the
            // queued completion.
            platform::DispatchQueue::main().async([time, image, completionHandler] { completionHandler(time, image); });
            auto self = weak.lock();
            // A null image is passed on to the caller but not cached, so a later fetch asks the
            // wrapped provider again.
            if (self && image) self->imageCache->setObjectForKey(image, key, costForImage(*image));
        });
}

}  // namespace vantrel
