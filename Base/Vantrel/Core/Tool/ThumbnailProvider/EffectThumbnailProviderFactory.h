#pragma once
// Builds and keeps one provider chain per media file: cache + video provider for videos,
// cache + GIF provider for GIFs, image cache + image provider for still images. Owns the
// queues, the shared still-image cache and the frame generator registry the chains use.
//
// Chains are keyed by the model's URL, or for a video model without one by its asset's
// URL; nothing is stored under a shared null key, so a URL-less image or GIF model gets
// none. A cached chain is returned whatever the model's type.
#include <memory>
#include <string>

#include "Core/Model/EffectModel/VantrelPIPModel.h"
#include "Core/Tool/ThumbnailProvider/EffectAssetImageGenerator.h"
#include "Core/Tool/ThumbnailProvider/EffectAssetMemoryCache.h"
#include "Core/Tool/ThumbnailProvider/EffectThumbnailProviderProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/NSCache.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel {

class EffectThumbnailProviderFactory : public platform::NSObject {
public:
    // The one process-wide factory, created on first use and never destroyed.
    static std::shared_ptr<EffectThumbnailProviderFactory> sharedInstace();
    // A separate factory (tests).
    static std::shared_ptr<EffectThumbnailProviderFactory> make();
    EffectThumbnailProviderFactory();

    std::string className() const override { return "EffectThumbnailProviderFactory"; }

    const std::shared_ptr<platform::DispatchQueue> providerQueue;
    const std::shared_ptr<platform::DispatchQueue> cacheProviderQueue;
    const std::shared_ptr<platform::NSCache<std::string, std::shared_ptr<EffectThumbnailProviderProtocol>>> providersCache;
    const std::shared_ptr<EffectImageMemoryCache> imageCache;
    const std::shared_ptr<EffectAssetImageGenerator> generatorManager;

    // Main thread. None when the model's kind needs a URL or asset it lacks (nothing stored).
    std::shared_ptr<EffectThumbnailProviderProtocol> providerForSource(const std::shared_ptr<VantrelPIPModel>& model);
};

}  // namespace vantrel
