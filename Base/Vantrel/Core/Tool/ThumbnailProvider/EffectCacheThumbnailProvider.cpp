/*
 * A fetch has three stages: exact hits are answered before the call returns, misses are matched
 * with the nearest cached key on fetchingQueue, and the same misses go to the wrapped provider.
 * Its images reach the caller through the main queue and the cache through fetchingQueue.
 * keyForTime writes the keys that closestTimeTime later reads back as numbers, so both must keep
 * the same decimal form. The last two stages share a FetchRecord, which only main-queue blocks
 * read or change.
 */
#include "Core/Tool/ThumbnailProvider/EffectCacheThumbnailProvider.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vantrel {

using platform::CMTime;
using platform::DispatchQueue;
using platform::NSValue;
using platform::UIImage;

namespace {

std::optional<int64_t> parseKey(const std::string& text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number that fits 64 bits: "1500" is read, while "1500x", an empty
    // text or a number out of range gives none.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// What one fetch has seen on the main thread: the times that got their real image.
struct FetchRecord {
    std::vector<NSValue> realImageTimes;
};

}  // namespace

std::shared_ptr<EffectCacheThumbnailProvider> EffectCacheThumbnailProvider::make(
    std::shared_ptr<EffectThumbnailProviderProtocol> thumbnailProvider, std::shared_ptr<DispatchQueue> fetchingQueue,
    std::shared_ptr<EffectImageMemoryCache> thumbnailCache) {
    // Without a cache from the caller the provider gets one of its own; passing one in lets
    // several providers share their images.
    if (!thumbnailCache) thumbnailCache = EffectImageMemoryCache::make();
    return platform::make<EffectCacheThumbnailProvider>(std::move(thumbnailProvider), std::move(fetchingQueue),
                                                        std::move(thumbnailCache));
}

EffectCacheThumbnailProvider::EffectCacheThumbnailProvider(
    std::shared_ptr<EffectThumbnailProviderProtocol> thumbnailProvider, std::shared_ptr<DispatchQueue> fetchingQueue,
    std::shared_ptr<EffectImageMemoryCache> thumbnailCache)
    : thumbnailProvider(std::move(thumbnailProvider)), thumbnailCache(std::move(thumbnailCache)),
      fetchingQueue(std::move(fetchingQueue)) {}

platform::URL EffectCacheThumbnailProvider::assetURL() const { return thumbnailProvider->assetURL(); }

void EffectCacheThumbnailProvider::cancelAllFetchRequests() { thumbnailProvider->cancelAllFetchRequests(); }

std::optional<std::string> EffectCacheThumbnailProvider::keyForTime(const CMTime& time) {
    // 1.2345 s becomes 1234.5 and then the key "1234". Times within the same millisecond therefore
    // share one cached image.
    const double milliseconds = std::trunc(time.seconds() * 1000);
    if (!std::isfinite(milliseconds)) return std::nullopt;
    // [-2^63, 2^63): the doubles that convert to 64 bits without overflow.
    if (milliseconds < -9223372036854775808.0 || milliseconds >= 9223372036854775808.0) return std::nullopt;
    return std::to_string(static_cast<int64_t>(milliseconds));
}

std::optional<std::string> EffectCacheThumbnailProvider::closestTimeTime(const std::string& time,
                                                                         const std::vector<std::string>& cacheTimes,
                                                                         int64_t timeTolerance) {
    const auto target = parseKey(time);
    // A distance is at least 0 and must be strictly below the tolerance, so a tolerance of 0 or
    // less can match nothing.
    if (!target || timeTolerance <= 0) return std::nullopt;
    // Distances of 64-bit keys need 65 bits.
    __int128 best = timeTolerance;
    std::optional<std::string> result;
    for (const auto& key : cacheTimes) {
        const auto value = parseKey(key);
        if (!value) continue;
        __int128 distance = static_cast<__int128>(*value) - *target;
        if (distance < 0) distance = -distance;
        // Because best starts at the tolerance, this one test checks both the limit and the
        // nearest key. For target 1000 and tolerance 200, the keys 900, 1100 and 1300 give 900:
        // 1100 is equally far and does not replace it. With tolerance 100 none would match.
        if (distance < best) {
            best = distance;
            result = key;
        }
    }
    return result;
}

void EffectCacheThumbnailProvider::fetchThumbnailsFor(const std::vector<NSValue>& times, platform::CGSize thumbnailSize,
                                                      EffectThumbnailCompletion completionHandler) {
    fetchThumbnailsFor(times, thumbnailSize, std::numeric_limits<int64_t>::max(), std::move(completionHandler));
}

void EffectCacheThumbnailProvider::fetchThumbnailsFor(const std::vector<NSValue>& times, platform::CGSize thumbnailSize,
                                                      int64_t timeTolerance,
                                                      EffectThumbnailCompletion completionHandler) {
    if (times.empty() || !completionHandler) return;

    // 1. Exact hits, answered inside the call.
    std::vector<NSValue> misses;
    for (const auto& boxed : times) {
        const CMTime time = boxed.timeValue();
        const auto key = keyForTime(time);
        // A time that has no key counts as a miss, so the wrapped provider is still asked for it;
        // it just gets no placeholder and is not stored.
        auto image = key ? thumbnailCache->objectForKey(*key) : nullptr;
        if (image) completionHandler(time, image);
        else misses.push_back(boxed);
    }
    if (misses.empty()) return;

    auto record = std::make_shared<FetchRecord>();  // main thread only

    // 2. Placeholders: searched on the cache queue before any store this fetch causes.
    auto cache = thumbnailCache;
    // The block holds the cache itself and not the provider, so the search can finish after the
    // provider is gone.
    fetchingQueue->async([cache, misses, timeTolerance, completionHandler, record] {
        const auto keys = cache->allKeys();
        for (const auto& boxed : misses) {
            const CMTime time = boxed.timeValue();
            const auto key = keyForTime(time);
            if (!key) continue;
            const auto closest = closestTimeTime(*key, keys, timeTolerance);
            if (!closest) continue;
            auto image = cache->objectForKey(*closest);
            // The key list is only a snapshot. An image listed there may have been released or
            // removed since, and its time then goes without a placeholder.
            if (!image) continue;
            DispatchQueue::main().async([time, image, completionHandler, record] {
                // Tested when the block runs, not when it is queued, because the real image may
                // reach the main queue between the two.
                if (containsBoxedTime(record->realImageTimes, time)) return;  // the real image came first
                completionHandler(time, image);
            });
        }
    });

    // 3. The wrapped provider's real images, passed on through the main queue and stored.
    auto weak = weakSelf<EffectCacheThumbnailProvider>();
    auto queue = fetchingQueue;
    thumbnailProvider->fetchThumbnailsFor(
        misses, thumbnailSize,
        [weak, times, completionHandler, record, queue](const CMTime& time, std::shared_ptr<const UIImage> image) {
            // Drops frames for times outside this fetch, which a source shared with other
            // requesters can deliver as well.
            if (!containsBoxedTime(times, time)) return;
            DispatchQueue::main().async([time, image, completionHandler, record] {
                // Only a real image blocks later placeholders. A null result is still passed to
                // the caller, but a placeholder may follow it.
                if (image) record->realImageTimes.emplace_back(time);
                completionHandler(time, image);
            });
            // The caller has its image queued by now whether or not the provider still exists;
            // only storing it depends on the provider being alive.
            auto self = weak.lock();
            if (!self || !image) return;
            const auto key = keyForTime(time);
            if (!key) return;
            auto cache = self->thumbnailCache;
            // Stored on the queue that runs the placeholder search, with the pixel count as cost,
            // the same cost the cache uses when it promotes an image.
            queue->async([cache, key, image] { cache->setObjectForKey(image, *key, costForImage(*image)); });
        });
}

}  // namespace vantrel
