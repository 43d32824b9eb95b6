#pragma once
// The outer provider of every video and GIF chain: keeps delivered thumbnails by whole
// milliseconds, answers cached times inside the fetch call, hands out the nearest cached
// thumbnail as a placeholder for the others, then passes on (and stores) the wrapped
// provider's real images.
//
// A placeholder never follows the real image of its time: each fetch records on the main
// thread which of its times got a real image and drops later placeholders for them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Tool/ThumbnailProvider/EffectAssetMemoryCache.h"
#include "Core/Tool/ThumbnailProvider/EffectThumbnailProviderProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel {

class EffectCacheThumbnailProvider : public platform::NSObject, public EffectThumbnailProviderProtocol {
public:
    static std::shared_ptr<EffectCacheThumbnailProvider> make(
        std::shared_ptr<EffectThumbnailProviderProtocol> thumbnailProvider,
        std::shared_ptr<platform::DispatchQueue> fetchingQueue,
        std::shared_ptr<EffectImageMemoryCache> thumbnailCache = nullptr);
    EffectCacheThumbnailProvider(std::shared_ptr<EffectThumbnailProviderProtocol> thumbnailProvider,
                                 std::shared_ptr<platform::DispatchQueue> fetchingQueue,
                                 std::shared_ptr<EffectImageMemoryCache> thumbnailCache);

    std::string className() const override { return "EffectCacheThumbnailProvider"; }

    const std::shared_ptr<EffectThumbnailProviderProtocol> thumbnailProvider;
    const std::shared_ptr<EffectImageMemoryCache> thumbnailCache;
    const std::shared_ptr<platform::DispatchQueue> fetchingQueue;

    platform::URL assetURL() const override;
    void cancelAllFetchRequests() override;
    // Any cached key qualifies as a placeholder (the largest tolerance).
    void fetchThumbnailsFor(const std::vector<platform::NSValue>& times, platform::CGSize thumbnailSize,
                            EffectThumbnailCompletion completionHandler) override;
    // A cached key is a placeholder for a miss only when strictly nearer than `timeTolerance`
    // milliseconds.
    void fetchThumbnailsFor(const std::vector<platform::NSValue>& times, platform::CGSize thumbnailSize,
                            int64_t timeTolerance, EffectThumbnailCompletion completionHandler);

    // The time in whole milliseconds (toward zero) as decimal text; none when the seconds
    // are not finite or the milliseconds do not fit 64 bits.
    static std::optional<std::string> keyForTime(const platform::CMTime& time);
    // The cached key strictly nearest to `time` within the tolerance; ties go to the first
    // in the list; unreadable keys are skipped.
    static std::optional<std::string> closestTimeTime(const std::string& time, const std::vector<std::string>& cacheTimes,
                                                      int64_t timeTolerance);
};

}  // namespace vantrel
