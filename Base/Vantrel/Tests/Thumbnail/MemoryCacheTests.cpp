/*
 * Tests a memory cache with two tiers: a strong one, limited by cost and emptied by memory
 * warnings, and a weak one that still finds objects someone else keeps alive. A look-up that
 * succeeds only in the weak tier puts the object back into the strong one at a newly computed
 * cost. Posting a warning is how the tests get at the weak tier by itself. The last two run
 * warnings against look-ups, removals and the creation and destruction of caches on several
 * threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Core/Tool/ThumbnailProvider/EffectAssetMemoryCache.h"
#include "ThumbnailTestSupport.h"

namespace vantrel {
namespace {

using platform::CMTime;
using platform::NSValue;

using platform::NotificationCenter;
using platform::UIApplicationDidReceiveMemoryWarningNotification;
using testing::solidImage;

// The tests rely on the caches having reacted by the time this returns.
void postMemoryWarning() { NotificationCenter::defaultCenter()->post(UIApplicationDidReceiveMemoryWarningNotification); }

TEST(MemoryCacheTests, AWarningEmptiesTheStrongTierAndLiveImagesComeBack) {
    auto cache = EffectImageMemoryCache::make();
    auto held = solidImage(4, 4);
    cache->setObjectForKey(held, "held", costForImage(*held));
    // No one but the cache holds this image, so emptying the strong tier destroys it.
    cache->setObjectForKey(solidImage(4, 4), "loose", 16);
    EXPECT_TRUE(cache->objectForKey("loose"));

    postMemoryWarning();
    EXPECT_EQ(cache->allKeys(), std::vector<std::string>{"held"});
    // This look-up is also what moves the image back into the strong tier.
    EXPECT_EQ(cache->objectForKey("held"), held);
    EXPECT_FALSE(cache->objectForKey("loose"));
    // Promoted back: it survives its last outside holder now.
    std::weak_ptr<const platform::UIImage> watch = held;
    held.reset();
    EXPECT_TRUE(cache->objectForKey("held"));
    EXPECT_FALSE(watch.expired());
}

TEST(MemoryCacheTests, PromotionCostsAnImageItsPixelsAndOtherObjectsNothing) {
    auto image = solidImage(300, 150, 3);  // 100 × 50 points at scale 3
    // The cost counts pixels, not points: 300 × 150 = 45000.
    EXPECT_EQ(costForImage(*image), 45000);
    EXPECT_EQ(EffectImageMemoryCache::costForImage(*image), 45000);

    // With a total-cost limit below the image's pixels the promoted image is not kept.
    for (int64_t limit : {44999, 45000}) {
        auto cache = EffectImageMemoryCache::make();
        auto held = solidImage(300, 150, 3);
        // Stored at cost 0, so the limit set later can only act on the cost worked out during
        // promotion.
        cache->setObjectForKey(held, "k", 0);
        postMemoryWarning();
        cache->setTotalCostLimit(limit);
        // The image is returned even when it is too costly to be kept, because the weak tier finds
        // it while the test holds it.
        EXPECT_EQ(cache->objectForKey("k"), held);
        held.reset();
        // With the outside holder gone, only a promoted image is left. A cost of 45000 fits a
        // limit of 45000 but not 44999.
        EXPECT_EQ(cache->objectForKey("k") != nullptr, limit == 45000) << limit;
    }

    struct Plain : platform::NSObject {};
    auto cache = EffectAssetMemoryCache<std::string, const platform::NSObject>::make();
    std::shared_ptr<const platform::NSObject> object = platform::make<Plain>();
    cache->setObjectForKey(object, "o", 0);
    postMemoryWarning();
    cache->setTotalCostLimit(1);
    EXPECT_EQ(cache->objectForKey("o"), object);
    object.reset();
    EXPECT_TRUE(cache->objectForKey("o"));  // cost 0 fits any limit
}

TEST(MemoryCacheTests, ReplacingAndRemovingActOnBothTiers) {
    auto cache = EffectImageMemoryCache::make();
    auto first = solidImage(2, 2), second = solidImage(2, 2);
    cache->setObjectForKey(first, "k", 4);
    cache->setObjectForKey(second, "k", 4);
    EXPECT_EQ(cache->objectForKey("k"), second);
    postMemoryWarning();
    EXPECT_EQ(cache->objectForKey("k"), second);  // the weak tier was replaced as well

    // The test still holds both images, so an entry left behind in the weak tier would be found
    // here.
    cache->removeObjectForKey("k");
    EXPECT_FALSE(cache->objectForKey("k"));
    cache->setObjectForKey(first, "a", 4);
    cache->setObjectForKey(second, "b", 4);
    cache->removeAllObjects();
    EXPECT_FALSE(cache->objectForKey("a"));
    EXPECT_TRUE(cache->allKeys().empty());
}

// Promotion reads the weak tier and writes the strong one. If a removal could slip in between, the
// look-up would put the removed key back, so the two steps have to be one with respect to removal.
TEST(MemoryCacheTests, AKeyRemovedUnderConcurrentLookUpsNeverComesBack) {
    auto cache = EffectImageMemoryCache::make();
    constexpr int kKeys = 400;
    std::vector<std::shared_ptr<const platform::UIImage>> alive;  // keeps every image alive meanwhile
    for (int i = 0; i < kKeys; ++i) alive.push_back(solidImage(1, 1));
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    // Reader r takes keys r, r + 3, r + 6 and so on, so the three together cover every key.
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&, r] {
            for (int round = 0; !done.load(); ++round)
                for (int i = r; i < kKeys; i += 3) (void)cache->objectForKey(std::to_string(i));
        });
    std::thread warner([&] {
        while (!done.load()) postMemoryWarning();
    });
    for (int i = 0; i < kKeys; ++i) {
        const std::string key = std::to_string(i);
        cache->setObjectForKey(alive[i], key, 1);
        postMemoryWarning();  // leaves the object in the weak tier alone, where look-ups promote it
        cache->removeObjectForKey(key);
    }
    done = true;
    for (auto& reader : readers) reader.join();
    warner.join();
    // Checked after the threads have been joined, while the images are still alive, so a key that
    // survived in either tier would show up.
    for (int i = 0; i < kKeys; ++i) EXPECT_FALSE(cache->objectForKey(std::to_string(i))) << i;
    EXPECT_TRUE(cache->allKeys().empty());
}

// Caches start and stop listening while another thread is posting. There is nothing to assert: the
// test passes if it finishes without a crash or a deadlock.
TEST(MemoryCacheTests, CachesComeAndGoWhileWarningsArePosted) {
    std::atomic<bool> done{false};
    std::thread poster([&] {
        while (!done.load()) postMemoryWarning();
    });
    for (int i = 0; i < 300; ++i) {
        auto cache = EffectImageMemoryCache::make();
        cache->setObjectForKey(solidImage(1, 1), "k", 1);
    }
    // The poster must be stopped and joined before its flag goes out of scope.
    done = true;
    poster.join();
}

}  // namespace
}  // namespace vantrel
