/*
 * Exercises the caching layer in front of a thumbnail source, first through its two static key
 * rules and then through whole fetches. Cached times are answered inside the call. Misses go to a
 * hand-operated leaf, and a nearby cached image may stand in until the real one arrives.
 * Placeholders pass through the fixture's queue and then the main loop, while real images need
 * main alone, so either can arrive first. The tests drain queue and main loop in a chosen order to
 * fix which one wins, then look at the recorder and the shared cache.
 */
#include <gtest/gtest.h>

#include <future>
#include <limits>

#include "Core/Tool/ThumbnailProvider/EffectCacheThumbnailProvider.h"
#include "ThumbnailTestSupport.h"

namespace vantrel {
namespace {

using platform::CMTime;
using platform::NSValue;

using platform::CMTimeIdentical;
using platform::CMTimeMake;
using platform::CMTimeMakeWithSeconds;
using platform::DispatchQueue;
using testing::boxed;
using testing::ManualLeafProvider;
using testing::Recorder;
using testing::solidImage;

// A key is the time in whole milliseconds as decimal text, cut toward zero: 1.2345 s is 1234.5 ms
// and gives "1234", and -0.1 ms gives "0". Times that are not numeric, or whose milliseconds do
// not fit in 64 bits, get no key.
TEST(CacheKeyTests, MillisecondsTowardZeroAndNoKeyOutOfRange) {
    struct Row {
        CMTime time;
        std::optional<std::string> key;
    };
    const std::vector<Row> rows = {
        {CMTimeMakeWithSeconds(1.2345, 10000), "1234"}, {CMTimeMake(3, 1), "3000"},
        {CMTimeMake(1001, 1000), "1000"},  // 1.001 × 1000 is just below 1001 in doubles
        {CMTimeMake(-15, 10), "-1500"},    {CMTimeMake(-1, 10000), "0"},
        {CMTime::invalid(), std::nullopt}, {CMTime::indefinite(), std::nullopt},
        {CMTime::positiveInfinity(), std::nullopt}, {CMTime::negativeInfinity(), std::nullopt},
        {CMTimeMake(std::numeric_limits<int64_t>::max(), 1), std::nullopt},
        {CMTimeMake(std::numeric_limits<int64_t>::min(), 1), std::nullopt},
        {CMTimeMake(9'000'000'000'000'000, 1000), "9000000000000000"},
    };
    for (const auto& row : rows) EXPECT_EQ(EffectCacheThumbnailProvider::keyForTime(row.time), row.key) << row.time;
}

// The distance must be strictly below the tolerance, so 1100 is no match for 1000 at tolerance
// 100, and zero or negative tolerances match nothing. Order in the list matters just for ties.
TEST(CacheKeyTests, ClosestKeyIsStrictlyNearerThanTheTolerance) {
    const int64_t max = std::numeric_limits<int64_t>::max();
    // The two extremes lie 2^64 − 1 apart, which a signed 64-bit difference cannot hold. From the
    // minimum, "-5" is 2^63 − 5 away and still under the largest tolerance of 2^63 − 1.
    const std::string maxKey = std::to_string(max), minKey = std::to_string(std::numeric_limits<int64_t>::min());
    struct Row {
        std::string time;
        std::vector<std::string> keys;
        int64_t tolerance;
        std::optional<std::string> result;
    };
    const std::vector<Row> rows = {
        {"1000", {"900", "1100", "1050"}, max, "1050"},
        {"1000", {"900", "1100"}, max, "900"},           // a tie goes to the first
        {"1000", {"1100", "900"}, max, "1100"},
        {"1000", {"1000"}, 0, std::nullopt},              // tolerance 0: nothing
        {"1000", {"1000", "1001"}, 1, "1000"},            // tolerance 1: exact only
        {"1000", {"1001"}, 1, std::nullopt},
        {"1000", {"1100"}, 100, std::nullopt},            // exactly at the tolerance
        {maxKey, {minKey}, max, std::nullopt},            // 2^64 − 1 apart, no overflow
        {minKey, {maxKey, "0", "-5"}, max, "-5"},  // "0" lies 2^63 away: beyond any tolerance
        {"5", {"x", "", "7"}, max, "7"},                  // unreadable keys are skipped
        {"abc", {"7"}, max, std::nullopt},
        {"5", {}, max, std::nullopt},
        {"5", {"6"}, -3, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(EffectCacheThumbnailProvider::closestTimeTime(row.time, row.keys, row.tolerance), row.result) << row.time;
}

class CacheProviderTests : public testing::ThumbnailFixture {
protected:
    void SetUp() override {
        ThumbnailFixture::SetUp();
        leaf = ManualLeafProvider::make();
        cache = EffectImageMemoryCache::make();
        provider = EffectCacheThumbnailProvider::make(leaf, queue, cache);
    }
    // An empty synchronous block returns once the blocks queued before it have run.
    void flushQueue() { queue->sync([] {}); }
    // Two rounds, because work hops from the queue to main and may be sent on again. One round
    // could stop with a delivery still pending, and a check that nothing arrived would then prove
    // nothing.
    void settle() {
        flushQueue();
        runUntilIdle();
        flushQueue();
        runUntilIdle();
    }

    std::shared_ptr<DispatchQueue> queue = DispatchQueue::make("test.cacheProviderQueue");
    std::shared_ptr<ManualLeafProvider> leaf;
    std::shared_ptr<EffectImageMemoryCache> cache;
    std::shared_ptr<EffectCacheThumbnailProvider> provider;
    Recorder recorder;
};

// Both times truncate to 1234 ms, so a single cache entry answers the two of them.
TEST_F(CacheProviderTests, CachedTimesAreAnsweredInsideTheCallWithoutTheLeaf) {
    auto image = solidImage(2, 2);
    cache->setObjectForKey(image, "1234", 4);
    provider->fetchThumbnailsFor(boxed({CMTimeMakeWithSeconds(1.2341, 10000), CMTimeMakeWithSeconds(1.2349, 10000)}),
                                 {10, 10}, recorder.completion());
    // Checked before anything is drained, which shows that the hits were delivered synchronously.
    ASSERT_EQ(recorder.deliveries.size(), 2u);
    EXPECT_EQ(recorder.deliveries[0].image, image);
    EXPECT_TRUE(leaf->fetches.empty());
    // An empty request reaches neither the completion nor the leaf, so both counts stay as they
    // were.
    provider->fetchThumbnailsFor({}, {10, 10}, recorder.completion());
    settle();
    EXPECT_EQ(recorder.deliveries.size(), 2u);
    EXPECT_TRUE(leaf->fetches.empty());
    // The asset URL and cancellation are forwarded to the wrapped provider.
    EXPECT_EQ(provider->assetURL(), leaf->assetURL());
    provider->cancelAllFetchRequests();
    EXPECT_EQ(leaf->cancelCount, 1);
}

TEST_F(CacheProviderTests, APlaceholderComesFirstThenTheRealImageWhichIsStored) {
    auto placeholder = solidImage(2, 2);
    cache->setObjectForKey(placeholder, "1000", 4);
    const CMTime five = CMTimeMake(5, 1);
    provider->fetchThumbnailsFor(boxed({five}), {10, 10}, recorder.completion());
    // The leaf is asked within the call itself, while the placeholder waits for the queue.
    ASSERT_EQ(leaf->fetches.size(), 1u);
    EXPECT_EQ(leaf->fetches[0].times, boxed({five}));
    EXPECT_TRUE(recorder.deliveries.empty());
    settle();
    ASSERT_EQ(recorder.deliveries.size(), 1u);
    // The one cached entry, at 1000 ms, is 4000 ms from the request and still serves, since this
    // overload sets no limit on distance.
    EXPECT_EQ(recorder.deliveries[0].image, placeholder);
    EXPECT_TRUE(CMTimeIdentical(recorder.deliveries[0].time, five));  // the miss's own time

    auto real = solidImage(3, 3);
    leaf->fetches[0].completion(five, real);
    leaf->fetches[0].completion(CMTimeMake(6, 1), real);  // not asked for: neither passed on nor stored
    EXPECT_EQ(recorder.deliveries.size(), 1u);          // the second hop goes through main
    settle();
    ASSERT_EQ(recorder.deliveries.size(), 2u);
    EXPECT_EQ(recorder.deliveries[1].image, real);
    EXPECT_TRUE(recorder.deliveries[1].onMain);
    EXPECT_EQ(cache->objectForKey("5000"), real);
    EXPECT_FALSE(cache->objectForKey("6000"));

    // A tolerance limits the placeholders; through the protocol any distance counts.
    Recorder near;
    // The nearest key to 9000 is now "5000", 4000 ms away and far over the tolerance of 100, so no
    // placeholder is sent. The leaf is left unanswered, so the recorder stays empty.
    provider->fetchThumbnailsFor(boxed({CMTimeMake(9, 1)}), {10, 10}, 100, near.completion());
    settle();
    EXPECT_TRUE(near.deliveries.empty());
}

TEST_F(CacheProviderTests, APlaceholderArrivingAfterTheRealImageIsDropped) {
    cache->setObjectForKey(solidImage(2, 2), "1000", 4);
    std::promise<void> release;
    // A shared future can be copied into the block, which waits on its own copy.
    auto released = release.get_future().share();
    queue->async([released] { released.wait(); });  // holds the placeholder step back
    auto real = solidImage(3, 3);
    leaf->answerAtOnce = real;
    provider->fetchThumbnailsFor(boxed({CMTimeMake(5, 1)}), {10, 10}, recorder.completion());
    // Running main is enough to deliver the real image while the queue is still blocked.
    runUntilIdle();
    ASSERT_EQ(recorder.deliveries.size(), 1u);
    EXPECT_EQ(recorder.deliveries[0].image, real);
    // Must come before settle(), whose synchronous flush would otherwise wait forever behind the
    // held block. The late placeholder step then runs and finds its time already answered, so the
    // count stays at one.
    release.set_value();
    settle();
    ASSERT_EQ(recorder.deliveries.size(), 1u);

    // A real answer without image does not hold placeholders back.
    leaf->answerAtOnce = nullptr;
    Recorder other;
    provider->fetchThumbnailsFor(boxed({CMTimeMake(7, 1)}), {10, 10}, other.completion());
    // The empty answer and the placeholder are both delivered, which makes two.
    leaf->fetches.back().completion(CMTimeMake(7, 1), nullptr);
    settle();
    EXPECT_EQ(other.deliveries.size(), 2u);
}

TEST_F(CacheProviderTests, ResultsAfterTheProviderIsGoneArePassedOnButNotStored) {
    const CMTime two = CMTimeMake(2, 1);
    provider->fetchThumbnailsFor(boxed({two, CMTime::invalid()}), {10, 10}, recorder.completion());
    // A copy of the recorded fetch, so its completion can still be called once the provider is
    // released.
    auto fetch = leaf->fetches.at(0);
    // Handing a result on must not depend on the provider being alive, but storing it does. The
    // cache is also held by the fixture and can therefore be inspected afterwards.
    provider.reset();
    fetch.completion(two, solidImage(1, 1));
    // An invalid time has no key, yet it was requested, so its answer is passed on like the other.
    fetch.completion(CMTime::invalid(), solidImage(1, 1));
    settle();
    EXPECT_EQ(recorder.deliveries.size(), 2u);
    EXPECT_FALSE(cache->objectForKey("2000"));
    EXPECT_TRUE(cache->allKeys().empty());
}

}  // namespace
}  // namespace vantrel
