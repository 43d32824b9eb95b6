/*
 * Checks which entries a cache keeps under count and cost limits, and how it behaves when used
 * from several threads or from a value's destructor. The eviction rules are table driven: each
 * case replays a list of steps on a fresh cache, then probes for the keys that should be gone and
 * those that should remain. Separate tests cover shared_ptr values, emptying the cache and release
 * of evicted values. The last one runs four threads against a single cache, with values derived
 * from their keys so that a mix-up can be detected.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/NSCache.h"

using namespace platform;

namespace {

struct Step {
    enum Op { set, get, remove, countLimit, costLimit } op;
    std::string key;
    // Also carries the new limit for countLimit and costLimit steps, which leave the key empty.
    int64_t cost = 0;
};

struct EvictionCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> present;  // probed in this order at the end
    std::vector<std::string> absent;
};

class NSCacheEviction : public ::testing::TestWithParam<EvictionCase> {};

}  // namespace

TEST_P(NSCacheEviction, KeepsExactlyTheExpectedKeys) {
    auto cache = NSCache<std::string, int>::make();
    // Gives each stored object a different value. The cases look only at which keys survive, so
    // the numbers themselves are not checked.
    int next = 0;
    for (const auto& step : GetParam().steps) {
        switch (step.op) {
        case Step::set: cache->setObjectForKey(next++, step.key, step.cost); break;
        // The result is dropped on purpose: the step is there to mark the key as recently used.
        case Step::get: cache->objectForKey(step.key); break;
        case Step::remove: cache->removeObjectForKey(step.key); break;
        case Step::countLimit: cache->setCountLimit(step.cost); break;
        case Step::costLimit: cache->setTotalCostLimit(step.cost); break;
        }
    }
    // Absent keys first: probing a present key counts as a use but never evicts.
    for (const auto& key : GetParam().absent) EXPECT_FALSE(cache->objectForKey(key).has_value()) << key;
    for (const auto& key : GetParam().present) EXPECT_TRUE(cache->objectForKey(key).has_value()) << key;
}

// Eviction starts with the least recently used key and stops once the total fits. In
// CostlyNewcomerEvictsSeveral, 3+3+3 is 9 and adding 8 gives 17, so a, b and c go in turn (14, 11,
// 8). A total equal to the limit is allowed: RemovalReleasesCost ends at 8+2 with a limit of 10.
// In ReplacementReleasesOldCost the 8 for a becomes 1, so b at 8 brings the total to 9 and both
// stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, NSCacheEviction,
    ::testing::Values(
        EvictionCase{"NoLimitsKeepsEverything",
                     {{Step::set, "a", 1000}, {Step::set, "b", 1000}, {Step::set, "c", 1000}},
                     {"a", "b", "c"}, {}},
        EvictionCase{"CountLimitDropsOldest",
                     {{Step::countLimit, "", 2}, {Step::set, "a"}, {Step::set, "b"}, {Step::set, "c"}},
                     {"b", "c"}, {"a"}},
        EvictionCase{"ReadMakesRecent",
                     {{Step::countLimit, "", 2}, {Step::set, "a"}, {Step::set, "b"}, {Step::get, "a"},
                      {Step::set, "c"}},
                     {"a", "c"}, {"b"}},
        EvictionCase{"ReplacingMakesRecent",
                     {{Step::countLimit, "", 2}, {Step::set, "a"}, {Step::set, "b"}, {Step::set, "a"},
                      {Step::set, "c"}},
                     {"a", "c"}, {"b"}},
        EvictionCase{"CostLimitEvictsUntilUnder",
                     {{Step::costLimit, "", 10}, {Step::set, "a", 4}, {Step::set, "b", 4}, {Step::set, "c", 4}},
                     {"b", "c"}, {"a"}},
        EvictionCase{"CostlyNewcomerEvictsSeveral",
                     {{Step::costLimit, "", 10}, {Step::set, "a", 3}, {Step::set, "b", 3}, {Step::set, "c", 3},
                      {Step::set, "d", 8}},
                     {"d"}, {"a", "b", "c"}},
        EvictionCase{"ObjectCostlierThanLimitIsNotKept",
                     {{Step::costLimit, "", 10}, {Step::set, "a", 2}, {Step::set, "huge", 11}},
                     {}, {"a", "huge"}},
        EvictionCase{"ReplacementReleasesOldCost",
                     {{Step::costLimit, "", 10}, {Step::set, "a", 8}, {Step::set, "a", 1}, {Step::set, "b", 8}},
                     {"a", "b"}, {}},
        EvictionCase{"RemovalReleasesCost",
                     {{Step::costLimit, "", 10}, {Step::set, "a", 8}, {Step::remove, "a"}, {Step::set, "b", 8},
                      {Step::set, "c", 2}},
                     {"b", "c"}, {"a"}},
        EvictionCase{"LoweringALimitEvictsAtOnce",
                     {{Step::set, "a"}, {Step::set, "b"}, {Step::set, "c"}, {Step::countLimit, "", 1}},
                     {"c"}, {"a", "b"}},
        EvictionCase{"NegativeCostCountsAsZero",
                     {{Step::costLimit, "", 5}, {Step::set, "a", -100}, {Step::set, "b", 5}},
                     {"a", "b"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NSCache, ReferenceValuesLookUpAsNullWhenMissingAndNullStoreRemoves) {
    auto cache = NSCache<std::string, std::shared_ptr<const std::string>>::make();
    // With a shared_ptr value type a miss comes back as a null pointer, whereas the int caches in
    // this file return an optional.
    EXPECT_EQ(cache->objectForKey("k"), nullptr);
    auto value = std::make_shared<const std::string>("v");
    cache->setObjectForKey(value, "k");
    // Compares pointers, so the cache must return the very object stored, not an equal copy.
    EXPECT_EQ(cache->objectForKey("k"), value);
    cache->setObjectForKey(nullptr, "k");
    EXPECT_EQ(cache->objectForKey("k"), nullptr);
}

TEST(NSCache, RemoveAllObjectsEmptiesAndReleasesCost) {
    auto cache = NSCache<int, int>::make();
    cache->setTotalCostLimit(10);
    cache->setObjectForKey(1, 1, 9);
    cache->removeAllObjects();
    EXPECT_FALSE(cache->objectForKey(1).has_value());
    // If the cost of the removed entry were still counted, the total would be 18 against a limit
    // of 10 and this entry could not stay.
    cache->setObjectForKey(2, 2, 9);
    EXPECT_EQ(cache->objectForKey(2), 2);
}

namespace {
// A value whose destruction reads the cache again, as an owner's clean-up might.
struct Reentrant {
    // A raw pointer, so values do not own the cache that owns them. The cache must outlive every
    // value.
    NSCache<int, std::shared_ptr<Reentrant>>* cache;
    ~Reentrant() { cache->objectForKey(-1); }
};
}  // namespace

// Covers three ways a value can leave: eviction by the count limit, removal by key and removal of
// everything. Each runs the destructor above, which calls back into the cache and would block on a
// non-recursive lock still held by the same thread.
TEST(NSCache, EvictedValuesAreReleasedOutsideTheLock) {
    auto cache = NSCache<int, std::shared_ptr<Reentrant>>::make();
    cache->setCountLimit(1);
    cache->setObjectForKey(std::make_shared<Reentrant>(Reentrant{cache.get()}), 1);
    cache->setObjectForKey(std::make_shared<Reentrant>(Reentrant{cache.get()}), 2);  // evicts 1
    cache->removeObjectForKey(2);
    cache->setObjectForKey(std::make_shared<Reentrant>(Reentrant{cache.get()}), 3);
    // Also empties the cache while it is still alive, so no destructor is left to run during its
    // own destruction.
    cache->removeAllObjects();
    SUCCEED();  // a deadlock or a race would have stopped us before here
}

TEST(NSCache, ConcurrentUseNeverReturnsAnotherKeysValue) {
    auto cache = NSCache<int, int>::make();
    // The loop uses 37 different keys, well over 16, so evictions happen alongside the explicit
    // removals.
    cache->setCountLimit(16);
    cache->setTotalCostLimit(40);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5000; ++i) {
                // The offset t shifts each thread along the same key range, so threads collide on
                // keys without moving in step. For example, i=10 and t=2 give 72 % 37 = 35.
                const int key = (i * 7 + t) % 37;
                switch (i % 4) {
                case 0: cache->setObjectForKey(key * 1000, key, i % 5); break;
                case 1:
                case 2:
                    // A miss is fine, since another thread may have removed the key. Only a value
                    // that is not its own key times 1000 counts as wrong.
                    if (auto value = cache->objectForKey(key); value && *value != key * 1000) ++wrong;
                    break;
                default:
                    // True on every hundredth removal turn (i = 3, 403, 803 and so on), so the
                    // cache has time to fill up between full clears.
                    if (i % 400 == 3) cache->removeAllObjects();
                    else cache->removeObjectForKey(key);
                }
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
