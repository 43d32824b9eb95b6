/*
 * Prepares a frame generator for one video at construction, then passes each fetch to the registry
 * and relays the frames that belong to the caller. The generator and its settings are kept for the
 * life of the provider, with only the maximum size adjusted per fetch.
 */
#include "Core/Tool/ThumbnailProvider/EffectVideoThumbnailProvider.h"

#include "Platform/UIKit/UIScreen.h"

namespace vantrel {

using platform::CMTime;
using platform::CMTimeMake;

std::shared_ptr<EffectVideoThumbnailProvider> EffectVideoThumbnailProvider::make(
    const std::shared_ptr<platform::AVURLAsset>& asset, const std::shared_ptr<EffectAssetImageGenerator>& generatorManager) {
    return platform::make<EffectVideoThumbnailProvider>(asset, generatorManager);
}

// Both pointers are dereferenced in the initializer list, so neither may be null; the factory
// checks the asset before it gets here.
EffectVideoThumbnailProvider::EffectVideoThumbnailProvider(
    const std::shared_ptr<platform::AVURLAsset>& asset, const std::shared_ptr<EffectAssetImageGenerator>& generatorManager)
    : videoURL(asset->url()), generatorManager(generatorManager),
      imageGenerator(generatorManager->createImageGeneratorAsset(asset)) {
    const double side = 48 * platform::UIScreen::main()->scale();
    imageGenerator->setAppliesPreferredTrackTransform(true);
    imageGenerator->setMaximumSize(platform::CGSize{side, side});
    imageGenerator->setRequestedTimeToleranceBefore(CMTimeMake(0, 1000));
    // 1000/1000 is one second, so a request for 2 s may be met by a frame from 2 s up to 3 s, but
    // not by an earlier one.
    imageGenerator->setRequestedTimeToleranceAfter(CMTimeMake(1000, 1000));
}

void EffectVideoThumbnailProvider::fetchThumbnailsFor(const std::vector<platform::NSValue>& times,
                                                      platform::CGSize thumbnailSize,
                                                      EffectThumbnailCompletion completionHandler) {
    if (times.empty() || !completionHandler) return;
    if (!(imageGenerator->maximumSize() == thumbnailSize)) imageGenerator->setMaximumSize(thumbnailSize);
    generatorManager->requestImagesAsynchronouslyGenerator(
        imageGenerator, times, [times, completionHandler](const CMTime& time, std::shared_ptr<const platform::UIImage> image) {
            if (!containsBoxedTime(times, time)) return;  // another requester's frame
            platform::DispatchQueue::main().async([time, image, completionHandler] { completionHandler(time, image); });
        });
}

}  // namespace vantrel
