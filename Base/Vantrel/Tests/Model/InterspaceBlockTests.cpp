// Gaps made in one shared block stay whole objects: they outlive their maker, may go past
// the block's room, and can be let go on any thread.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Core/Model/EffectModel/VantrelInterspaceBlock.h"
#include "ModelTestSupport.h"

namespace vantrel::testing {
namespace {

TEST(InterspaceBlockTests, GapsOutliveTheBlockAndKeepTheirValuesAndSelf) {
    std::vector<std::shared_ptr<VantrelInterspace>> gaps;
    {
        VantrelInterspaceBlock block(3);
        // Five gaps in room for three: the last two come from the heap.
        for (int i = 0; i < 5; ++i) gaps.push_back(block.make(sec(2 * i), sec(1), i));
    }
    // Half let go on another thread, half here, each checked first.
    auto check = [](const std::shared_ptr<VantrelInterspace>& gap, int i) {
        EXPECT_EQ(gap->startTime, sec(2 * i));
        EXPECT_EQ(gap->endTime(), sec(2 * i + 1));
        EXPECT_EQ(gap->section, i);
        EXPECT_EQ(gap->strongSelf<VantrelInterspace>(), gap);
    };
    std::vector<std::shared_ptr<VantrelInterspace>> elsewhere{gaps[0], gaps[3]};
    gaps[0].reset();
    gaps[3].reset();
    std::thread other([&] {
        check(elsewhere[0], 0);
        check(elsewhere[1], 3);
        elsewhere.clear();
    });
    for (int i : {1, 2, 4}) check(gaps[static_cast<size_t>(i)], i);
    gaps.clear();
    other.join();
}

}  // namespace
}  // namespace vantrel::testing
