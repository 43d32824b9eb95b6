// Tracks, video clips and requests.
#include <gtest/gtest.h>

#include "Core/Model/EffectModel/VantrelPIPModel.h"
#include "ModelTestSupport.h"

namespace vantrel::testing {
namespace {

// A plain item counts as 25 high and a picture-in-picture item as 36, and the track takes the
// larger. An empty track has no height at all, which callers must tell apart from a height of 0.
// Adding, removing, replacing and assigning the list must each refresh the value.
TEST(VantrelSectionModelTests, HeightFollowsTheHighestItem) {
    auto track = VantrelSectionModel::make();
    EXPECT_FALSE(track->sectionHeight());
    track->addItem(itemOver({0, 1}), false);
    track->addItem(itemOver<VantrelPIPModel>({2, 3}), false);
    EXPECT_EQ(track->sectionHeight(), 36.0);
    // Removing the tallest item has to lower the height again, so keeping a running maximum would
    // not be enough.
    track->removeSafe(1);
    EXPECT_EQ(track->sectionHeight(), 25.0);
    track->removeSafe(0);
    EXPECT_FALSE(track->sectionHeight());

    // Direct assignment of the list recomputes the height as well.
    track->setEffectList({itemOver<VantrelPIPModel>({0, 1})});
    EXPECT_EQ(track->sectionHeight(), 36.0);
    track->replaceWithItem(itemOver({0, 1}), 0);
    EXPECT_EQ(track->sectionHeight(), 25.0);
}

// With false an item is appended wherever it belongs in time; with true the whole list is sorted
// by start. The sort must be stable: atFive and late both start at 5, and the one added first
// stays in front.
TEST(VantrelSectionModelTests, SortedAddPutsEqualStartsAfterExistingOnes) {
    auto track = VantrelSectionModel::make();
    auto atTwo = itemOver({2, 3});
    auto atFive = itemOver({5, 6});
    auto late = itemOver({5, 7});
    track->addItem(atFive, false);
    track->addItem(atTwo, false);
    track->addItem(late, true);
    EXPECT_EQ(track->effectList(), (VantrelSectionModel::EffectList{atTwo, atFive, late}));

    // An item starting at 0 still ends up last, so code that needs time order must not rely on
    // unsorted adds.
    auto early = itemOver({0, 1});
    track->addItem(early, false);
    EXPECT_EQ(track->lastItem(), early);
}

// Reading, removing and replacing accept 0 to count - 1, while inserting also accepts count itself
// and then appends. That is why the second loop starts its refusals at 3 for a list of two.
TEST(VantrelSectionModelTests, IndexOperationsOutsideTheListChangeNothing) {
    auto a = itemOver({0, 1});
    auto b = itemOver({1, 2});
    auto track = VantrelSectionModel::make();
    track->setEffectList({a, b});
    const auto before = track->effectList();

    for (int64_t index : {int64_t{-1}, int64_t{2}, INT64_MIN, INT64_MAX}) {
        EXPECT_FALSE(track->itemSafe(index)) << index;
        EXPECT_FALSE(track->removeSafe(index)) << index;
        // Replacing reports nothing back, so comparing the list is the way to see that it was
        // ignored.
        track->replaceWithItem(itemOver({9, 10}), index);
        EXPECT_EQ(track->effectList(), before) << index;
    }
    for (int64_t index : {int64_t{-1}, int64_t{3}, INT64_MIN, INT64_MAX}) {
        track->insertItem(itemOver({9, 10}), index);
        EXPECT_EQ(track->effectList(), before) << index;
    }
    EXPECT_EQ(track->itemSafe(1), b);

    auto appended = itemOver({4, 5});
    track->insertItem(appended, 2);
    EXPECT_EQ(track->lastItem(), appended);
    EXPECT_EQ(track->removeSafe(0), a);
    EXPECT_EQ(track->itemCount(), 2);
    EXPECT_FALSE(VantrelSectionModel::make()->lastItem());
}

// Times are compared by value and not field by field: 1/2 equals 500/1000. The identifier must
// match too, and since new clips get different ones, it is copied across before equality can hold.
TEST(VantrelVideoClipTests, EqualityComparesIdentifierAndTimesAsTimes) {
    auto a = VantrelVideoClip::make();
    a->startClipTime = platform::CMTimeMake(1, 2);
    a->endClipTime = platform::CMTimeMake(3, 1);
    auto b = VantrelVideoClip::make();
    b->startClipTime = platform::CMTimeMake(500, 1000);
    b->endClipTime = platform::CMTimeMake(3000000000, 1000000000);
    EXPECT_NE(a->clipID, b->clipID);
    EXPECT_FALSE(a->isEqualOtherClip(b));
    b->clipID = a->clipID;
    EXPECT_TRUE(a->isEqualOtherClip(b));
    b->endClipTime = sec(3.001);
    EXPECT_FALSE(a->isEqualOtherClip(b));
    EXPECT_FALSE(a->isEqualOtherClip(nullptr));
}

// A new request already carries a check model, so its fields can be set without a null test. The
// total adds up clip lengths and ignores where each clip lies in its source: 2 + (13 - 10) = 5,
// not 13.
TEST(VantrelViewCheckModelTests, DefaultsAndVideoTotalTime) {
    auto request = VantrelViewCheckModel::make();
    EXPECT_EQ(request->checkIndexPath, (platform::IndexPath{0, 0}));
    ASSERT_TRUE(request->checkModel);
    EXPECT_TRUE(request->effectSectionList.empty());
    EXPECT_EQ(request->addStartTime, CMTime::zero());
    EXPECT_FALSE(request->moveToInterspace);
    EXPECT_FALSE(request->isAddDefaultTime);
    EXPECT_FALSE(request->isTransformAdd);
    EXPECT_EQ(request->videoTotalTime(), CMTime::zero());

    auto first = VantrelVideoClip::make();
    first->endClipTime = sec(2);
    auto second = VantrelVideoClip::make();
    second->startClipTime = sec(10);
    second->endClipTime = sec(13);
    request->videoClipList = {first, second};
    EXPECT_EQ(request->videoTotalTime(), sec(5));
}

}  // namespace
}  // namespace vantrel::testing
