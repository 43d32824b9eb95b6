// Free gaps, adding, copying and the drag test.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "Core/Constants/VantrelConstants.h"
#include "Core/Model/EffectModel/VantrelSectionInterspace.h"
#include "Core/Model/EffectModel/VantrelViewCheckResultModel.h"
#include "ModelTestSupport.h"

namespace vantrel::testing {
namespace {

// Gaps as [start, end) in seconds; the last gap's end (the no-limit end) is written as -1,
// since its exact value is not promised.
std::vector<std::pair<double, double>> gapsOf(const std::shared_ptr<VantrelSectionInterspace>& gaps,
                                              int64_t expectedSection) {
    std::vector<std::pair<double, double>> result;
    for (const auto& gap : gaps->interspaceList) {
        // The section is checked here for each gap, so callers compare times alone.
        EXPECT_EQ(gap->section, expectedSection);
        // An end beyond 1e12 seconds is taken as the no-limit end, far above the times used in
        // these tests.
        const bool last = gap->endTime() > sec(1e12);
        result.emplace_back(gap->startTime.seconds(), last ? -1.0 : gap->endTime().seconds());
    }
    return result;
}

TEST(SectionInterspaceTests, GapsAreTheFreeTimeBetweenTheUnionOfItems) {
    struct Case {
        std::string name;
        std::vector<Span> items;
        std::vector<std::pair<double, double>> gaps;
    };
    // A span in the model tests is a start and an end, not a start and a length. In the "nested
    // then later item" row the occupied time first reaches 10, stays there through 2-4, grows to
    // 12 with 6-12, and leaves 12-14 free before the last item. An item starting before zero
    // leaves no gap in front of it, so the free time begins at its end, 1.
    const std::vector<Case> cases{
        {"empty track", {}, {{0, -1}}},
        {"two items apart", {{2, 4}, {6, 7}}, {{0, 2}, {4, 6}, {7, -1}}},
        {"touching items leave no zero gap", {{0, 2}, {2, 5}}, {{5, -1}}},
        {"overlap", {{0, 4}, {3, 6}}, {{6, -1}}},
        {"unsorted input", {{6, 7}, {2, 4}}, {{0, 2}, {4, 6}, {7, -1}}},
        // An item inside a longer one does not open the rest of the longer one.
        {"nested item", {{0, 10}, {2, 4}}, {{10, -1}}},
        {"nested then later item", {{0, 10}, {2, 4}, {6, 12}, {14, 15}}, {{12, 14}, {15, -1}}},
        {"item before zero", {{-2, 1}, {3, 4}}, {{1, 3}, {4, -1}}},
    };
    for (const auto& c : cases) {
        auto track = VantrelSectionModel::make();
        // Passing false keeps the items in the order given, which the unsorted row depends on. The
        // gaps must come out right without a sorted list.
        for (const auto& span : c.items) track->addItem(itemOver(span), false);
        auto request = requestFor(VantrelBaseModel::make(), {track});
        EXPECT_EQ(gapsOf(VantrelBaseModel::sectionInterspaceWithCheckModel(request, 0, nullptr), 0), c.gaps) << c.name;
    }
}

TEST(SectionInterspaceTests, IndexesWithoutATrackAreOneFullGap) {
    auto request = requestFor(VantrelBaseModel::make(), tracksOf({{{0, 5}}}));
    // Index 1 is the first one past the single track. The two extreme values would expose an index
    // that is narrowed or used in arithmetic before its range is checked.
    for (int64_t index : {int64_t{1}, int64_t{7}, int64_t{-1}, INT64_MIN, INT64_MAX}) {
        auto gaps = VantrelBaseModel::sectionInterspaceWithCheckModel(request, index, nullptr);
        // The index comes back as it was asked for, even when negative; it is not clamped to a
        // real track.
        EXPECT_EQ(gaps->section, index);
        EXPECT_EQ(gapsOf(gaps, index), (std::vector<std::pair<double, double>>{{0, -1}})) << index;
    }
}

TEST(SectionInterspaceTests, IgnoresTheVeryObjectNotAnEqualOne) {
    auto tracks = tracksOf({{{0, 2}, {3, 5}, {6, 8}}});
    auto middle = tracks[0]->effectList()[1];
    auto request = requestFor(middle, tracks);
    // With the item at 3-5 left out, the gaps 2-3 and 5-6 on its two sides join into 2-6.
    EXPECT_EQ(gapsOf(VantrelBaseModel::sectionInterspaceWithCheckModel(request, 0, middle), 0),
              (std::vector<std::pair<double, double>>{{2, 6}, {8, -1}}));

    auto twin = std::dynamic_pointer_cast<VantrelBaseModel>(middle->copyWith());
    // This must hold for the next check to mean anything: the twin is equal by value, so if all
    // three items still block, the item to ignore is matched by object.
    ASSERT_TRUE(*twin == *middle);
    EXPECT_EQ(gapsOf(VantrelBaseModel::sectionInterspaceWithCheckModel(request, 0, twin), 0),
              (std::vector<std::pair<double, double>>{{2, 3}, {5, 6}, {8, -1}}));
}

// The layer is the track index the item asks for, and the start goes into the request, not the
// item. The expected count includes tracks that the placement has to append.
struct AddCase {
    std::string name;
    std::vector<std::vector<Span>> tracks;
    int64_t layer;
    double start;
    double length;
    int64_t expectedTrack;
    double expectedLength;
    size_t expectedTrackCount;
};

TEST(AddEffectTests, ChoosesTheFirstTrackWithRoomFromTheItemsOwn) {
    // The search goes upwards from the item's own index and takes the first gap that covers the
    // whole item, edges included. In the first row 2-5 collides with 0-4 on track 0 and lands on
    // track 1; in the second it fits the gap 0-5 exactly. Index 5 over two tracks appends tracks 2
    // to 5, which makes six. A negative start fits no gap, since gaps begin at zero, so the item
    // goes to its own index, or to 0 when that is negative.
    const std::vector<AddCase> cases{
        {"own track is full, next is empty", {{{0, 4}}, {}}, 0, 2, 3, 1, 3, 2},
        {"gap ends exactly at the item's end", {{{5, 8}}, {}}, 0, 2, 3, 0, 3, 2},
        {"gap starts exactly at the item's start", {{{0, 2}}}, 0, 2, 3, 0, 3, 1},
        {"lower tracks are never considered", {{}, {}, {{0, 10}}}, 2, 1, 1, 3, 1, 4},
        {"two full tracks append one", {{{0, 10}}, {{0, 10}}}, 0, 1, 2, 2, 2, 3},
        {"index past the end appends empty tracks", {{{0, 10}}, {{0, 10}}}, 5, 1, 2, 5, 2, 6},
        {"negative index searches from track 0", {{{0, 10}}, {}}, -3, 1, 2, 1, 2, 2},
        {"negative index, free track 0", {{{5, 10}}}, -1, 1, 2, 0, 2, 1},
        {"negative start fits nowhere: own track", {{{5, 10}}, {}}, 1, -1, 2, 1, 2, 2},
        {"negative start and negative index fall back to 0", {{{5, 10}}}, -2, -1, 0.5, 0, 0.5, 1},
    };
    for (const auto& c : cases) {
        Tracks tracks;
        for (size_t t = 0; t < c.tracks.size(); ++t) {
            auto track = VantrelSectionModel::make();
            for (const auto& span : c.tracks[t]) track->addItem(itemOver(span, static_cast<int64_t>(t)), false);
            tracks.push_back(track);
        }
        // The item is built at zero on purpose: the start checked below can then come only from
        // the request's addStartTime, except in cases that start at zero.
        auto item = itemOver({0, c.length}, c.layer);
        auto request = requestFor(item, tracks);
        request->addStartTime = sec(c.start);
        auto result = VantrelBaseModel::addEffectWithCheckModel(request);

        ASSERT_EQ(result->state, VantrelAddState::success) << c.name;
        EXPECT_EQ(result->checkModel, item) << c.name;
        // Adding places the item that was passed in, so the checked model and the result are one
        // object. Copying differs here and returns a new one.
        EXPECT_EQ(result->resultModel, item) << c.name;
        EXPECT_EQ(item->layerIndex, c.expectedTrack) << c.name;
        EXPECT_EQ(item->startTime, sec(c.start)) << c.name;
        EXPECT_EQ(item->duration, sec(c.expectedLength)) << c.name;
        ASSERT_TRUE(result->resultlist) << c.name;
        const auto& list = *result->resultlist;
        ASSERT_EQ(list.size(), c.expectedTrackCount) << c.name;
        // The old track objects keep their places; the request's own list is not extended.
        for (size_t t = 0; t < tracks.size(); ++t) EXPECT_EQ(list[t], tracks[t]) << c.name;
        EXPECT_EQ(request->effectSectionList.size(), tracks.size()) << c.name;
        const auto& holder = list[static_cast<size_t>(c.expectedTrack)]->effectList();
        EXPECT_NE(std::find(holder.begin(), holder.end(), item), holder.end()) << c.name;
        expectSorted(list);
        // The fallback for a negative start is used although no gap fits, so the stricter
        // placement check is kept for starts from zero on.
        if (c.start >= 0) expectPlacedConsistently(list);
    }
}

TEST(AddEffectTests, LengthIsCappedByTheEndBoundAndTheRoomTestRefuses) {
    auto item = itemOver({0, 3});
    // maxDuration works as the latest end on the timeline here, not as a length: starting at 9
    // with a bound of 10 leaves 1 of the 3 seconds.
    item->maxDuration = sec(10);
    auto tracks = tracksOf({{}});
    auto request = requestFor(item, tracks);
    request->addStartTime = sec(9);
    auto result = VantrelBaseModel::addEffectWithCheckModel(request);
    ASSERT_EQ(result->state, VantrelAddState::success);
    EXPECT_EQ(item->duration, sec(1));
    EXPECT_EQ(item->startTime, sec(9));
    expectPlacedConsistently(*result->resultlist);

    // The search used the uncapped length: a gap of [9, 10.5) on track 0 is not enough for 3 s.
    auto capped = itemOver({0, 3});
    capped->maxDuration = sec(10);
    auto blocked = tracksOf({{{10.5, 12}}});
    auto cappedRequest = requestFor(capped, blocked);
    cappedRequest->addStartTime = sec(9);
    result = VantrelBaseModel::addEffectWithCheckModel(cappedRequest);
    // Track 0 would have had room for the capped second, so landing on track 1 shows that the
    // track is chosen before the length is cut.
    EXPECT_EQ(capped->layerIndex, 1);
    EXPECT_EQ(capped->duration, sec(1));

    struct Refusal {
        double start;
        double minDuration;
    };
    // The time left before the bound at 10 is 0.05, 0, -2 and 2 seconds in turn, each below the
    // minimum beside it. The last row shows that a larger minimum refuses even when plenty of time
    // is left.
    for (const auto& refusal : {Refusal{9.95, 0.1}, Refusal{10, 0.1}, Refusal{12, 0.1}, Refusal{8, 2.5}}) {
        auto refused = itemOver({0, 3}, 0);
        refused->maxDuration = sec(10);
        refused->minDuration = sec(refusal.minDuration);
        auto refusedTracks = tracksOf({{{0, 1}}});
        // The item is not on a track yet, so it is passed as an extra. A refusal must leave its
        // start, length and layer alone as well as the tracks.
        const auto before = snapshotOf(refusedTracks, {refused});
        auto refusedRequest = requestFor(refused, refusedTracks);
        refusedRequest->addStartTime = sec(refusal.start);
        auto answer = VantrelBaseModel::addEffectWithCheckModel(refusedRequest);
        EXPECT_EQ(answer->state, VantrelAddState::minLimitDuration) << refusal.start;
        EXPECT_EQ(answer->checkModel, refused);
        EXPECT_FALSE(answer->resultlist);
        EXPECT_EQ(snapshotOf(refusedTracks, {refused}), before) << refusal.start;
    }

    // At 9.9 s exactly 0.1 s is left: that is enough.
    auto edge = itemOver({0, 3});
    edge->maxDuration = sec(10);
    auto edgeRequest = requestFor(edge, tracksOf({{}}));
    // The times are exact at a timescale of 1e9. In plain doubles 10 - 9.9 comes out slightly
    // below 0.1, and this edge would be refused.
    edgeRequest->addStartTime = sec(9.9);
    EXPECT_EQ(VantrelBaseModel::addEffectWithCheckModel(edgeRequest)->state, VantrelAddState::success);
    EXPECT_EQ(edge->duration, sec(0.1));
}

TEST(AddEffectTests, DefaultLengthAndTheCallersTrackChangesAtOnce) {
    auto tracks = tracksOf({{{0, 1}}});
    auto item = itemOver({0, 0.5});
    // With isAddDefaultTime set, this length replaces the item's own 0.5 seconds.
    item->addDefaultDuration = sec(4);
    auto request = requestFor(item, tracks);
    request->addStartTime = sec(2);
    request->isAddDefaultTime = true;
    auto result = VantrelBaseModel::addEffectWithCheckModel(request);
    ASSERT_EQ(result->state, VantrelAddState::success);
    EXPECT_EQ(item->duration, sec(4));
    // The request shares its track objects with the caller, so the new item shows up in the
    // caller's track without taking over the result list. It comes last because it starts after
    // the item at 0-1.
    EXPECT_EQ(tracks[0]->effectList().size(), 2u);
    EXPECT_EQ(tracks[0]->effectList().back(), item);
}

TEST(AddEffectTests, AHugeIndexOnAnotherItemCostsNoExtraWork) {
    // An item claiming a far-away track makes every index up to it a candidate; the empty
    // ones are one case, so this answers at once with the same placement as before.
    auto tracks = tracksOf({{{0, 10}}});
    // The item sits on track 0 but claims an index of about 1.1e12. A search that visited each
    // index up to that would not finish in reasonable time.
    tracks[0]->effectList()[0]->layerIndex = int64_t{1} << 40;
    auto item = itemOver({0, 2});
    auto request = requestFor(item, tracks);
    request->addStartTime = sec(1);
    auto result = VantrelBaseModel::addEffectWithCheckModel(request);
    ASSERT_EQ(result->state, VantrelAddState::success);
    // Track 0 is occupied over 0-10, so the item at 1-3 goes to the next index, and a single track
    // is appended in spite of the huge claim.
    EXPECT_EQ(item->layerIndex, 1);
    EXPECT_EQ(result->resultlist->size(), 2u);

    auto copyRequest = requestFor(item, *result->resultlist);
    auto copied = VantrelBaseModel::copyEffectWithCheckModel(copyRequest);
    ASSERT_EQ(copied->state, VantrelAddState::success);
    // Track 0 is still full and track 1 now holds the original over the same time, so the copy
    // needs a third track.
    EXPECT_EQ(copied->resultModel->layerIndex, 2);
}

// The limit is a thousand tracks, so 999 is the highest index an item can be placed on.
TEST(AddEffectTests, APlacementNeedingMoreThanAThousandTracksFailsAndChangesNothing) {
    struct Case {
        std::string name;
        bool copy;
        size_t fullTracks;  // tracks holding one item over [0, 10)
        int64_t layer;      // of an added item over [1, 3)
        std::optional<int64_t> placedOn;
    };
    // With 999 full tracks the indexes 0 to 998 are taken and 999 is still allowed; with 1000 the
    // next index would be over the limit. INT64_MAX is included because the track count it calls
    // for, index plus one, does not fit the type.
    const std::vector<Case> cases{
        {"own index 999: the last track allowed", false, 1, 999, 999},
        {"own index 1000", false, 1, 1000, std::nullopt},
        {"own index 1e9", false, 1, 1000000000, std::nullopt},
        {"own index INT64_MAX", false, 1, INT64_MAX, std::nullopt},
        {"999 full tracks: a new one at 999", false, 999, 0, 999},
        {"1000 full tracks: no room below the cap", false, 1000, 0, std::nullopt},
        {"copy over 999 full tracks", true, 999, 0, 999},
        {"copy over 1000 full tracks", true, 1000, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        Tracks tracks;
        for (size_t t = 0; t < c.fullTracks; ++t) {
            auto track = VantrelSectionModel::make();
            track->addItem(itemOver({0, 10}, static_cast<int64_t>(t)), false);
            tracks.push_back(track);
        }
        // A copy row uses the item already on track 0, so its layer column plays no part. An add
        // row makes a new item that is on no track yet.
        auto item = c.copy ? tracks[0]->effectList()[0] : itemOver({0, 2}, c.layer);
        auto request = requestFor(item, tracks);
        request->addStartTime = sec(1);
        const auto before = snapshotOf(tracks, {item});
        auto result = c.copy ? VantrelBaseModel::copyEffectWithCheckModel(request)
                             : VantrelBaseModel::addEffectWithCheckModel(request);
        EXPECT_EQ(result->checkModel, item) << c.name;
        if (!c.placedOn) {
            EXPECT_EQ(result->state, VantrelAddState::fail) << c.name;
            EXPECT_FALSE(result->resultlist) << c.name;
            EXPECT_EQ(snapshotOf(tracks, {item}), before) << c.name;
            // A failed placement must not leave the request's list padded with empty tracks that
            // were meant to lead up to the wanted index.
            EXPECT_EQ(request->effectSectionList.size(), c.fullTracks) << c.name;
            continue;
        }
        ASSERT_EQ(result->state, VantrelAddState::success) << c.name;
        ASSERT_TRUE(result->resultlist && result->resultModel) << c.name;
        EXPECT_EQ(result->resultModel->layerIndex, *c.placedOn) << c.name;
        // The placed rows all land on index 999, so the list is exactly at the limit, whether it
        // was filled with empty tracks or was nearly full before.
        EXPECT_EQ(result->resultlist->size(), 1000u) << c.name;
        expectPlacedConsistently(*result->resultlist);
    }
}

TEST(CopyEffectTests, CopyNeedsAGapEndingStrictlyAfterIt) {
    struct Case {
        std::string name;
        std::vector<std::vector<Span>> others;  // tracks after the item's own track 0
        int64_t expectedTrack;
    };
    // The item and its copy cover 2-5. A gap 0-5 on track 1 ends with the copy and is turned down,
    // so a track 2 is appended, while a gap 0-5.5 is accepted. Adding is more lenient and takes a
    // gap that ends exactly with the item. The start has no such rule: a gap opening at 2 will do.
    const std::vector<Case> cases{
        {"only track", {}, 1},
        {"gap ends exactly at the copy's end", {{{5, 6}}}, 2},
        {"gap ends after the copy's end", {{{5.5, 6}}}, 1},
        {"gap starts exactly at the copy's start", {{{0, 2}}}, 1},
    };
    for (const auto& c : cases) {
        auto item = itemOver({2, 5}, 0);
        // The original is locked so that the check on the copy further down shows that the lock is
        // not carried over.
        item->isLocked = true;
        auto own = VantrelSectionModel::make();
        own->addItem(item, false);
        Tracks tracks{own};
        for (size_t t = 0; t < c.others.size(); ++t) {
            auto track = VantrelSectionModel::make();
            for (const auto& span : c.others[t]) track->addItem(itemOver(span, static_cast<int64_t>(t + 1)), false);
            tracks.push_back(track);
        }
        // The track list is left empty because the tracks may gain the copy; just the original's
        // own values must stay the same.
        const auto itemBefore = snapshotOf({}, {item});
        auto request = requestFor(item, tracks);
        auto result = VantrelBaseModel::copyEffectWithCheckModel(request);
        ASSERT_EQ(result->state, VantrelAddState::success) << c.name;
        EXPECT_EQ(result->checkModel, item) << c.name;
        auto copy = result->resultModel;
        ASSERT_TRUE(copy) << c.name;
        EXPECT_NE(copy, item) << c.name;
        // The copy needs its own modelID, or the two items could not be told apart by it.
        EXPECT_NE(copy->modelID, item->modelID) << c.name;
        EXPECT_EQ(copy->layerIndex, c.expectedTrack) << c.name;
        EXPECT_EQ(copy->startTime, sec(2)) << c.name;
        EXPECT_EQ(copy->endTime(), sec(5)) << c.name;
        EXPECT_FALSE(copy->isLocked) << c.name;
        EXPECT_EQ(snapshotOf({}, {item}), itemBefore) << c.name;
        expectPlacedConsistently(*result->resultlist);
    }
}

TEST(CopyEffectTests, SearchStartsAtTrackZeroAndRefusesWithoutRoom) {
    auto tracks = tracksOf({{}, {{2, 5}}});
    auto item = tracks[1]->effectList()[0];
    auto result = VantrelBaseModel::copyEffectWithCheckModel(requestFor(item, tracks));
    ASSERT_EQ(result->state, VantrelAddState::success);
    // The item is on track 1, yet the copy goes to the free track 0 below it. An add would have
    // started at the item's own index and never looked there.
    EXPECT_EQ(result->resultModel->layerIndex, 0);
    expectPlacedConsistently(*result->resultlist);

    item->maxDuration = sec(10);
    auto request = requestFor(item, tracks);
    // With the end bound at 10, a start of 9.95 leaves 0.05 seconds, which the room test refuses
    // for a copy as it does for an add.
    request->addStartTime = sec(9.95);
    // Taken after the first copy has been made, so it isolates what the refused call does.
    const auto before = snapshotOf(tracks);
    auto refused = VantrelBaseModel::copyEffectWithCheckModel(request);
    EXPECT_EQ(refused->state, VantrelAddState::minLimitDuration);
    EXPECT_EQ(snapshotOf(tracks), before);
}

// An item whose copy is not an item: copying and splitting it are refused.
class UncopyableModel : public VantrelBaseModel {
public:
    // The result is a real object of another class, not null, so the callers have to test the type
    // of the copy and not merely that there is one.
    std::shared_ptr<platform::NSObject> copyWith() const override { return EffectMediaDecorateItem::make(); }
};

TEST(CopyEffectTests, ACopyThatIsNotAnItemFails) {
    auto item = platform::make<UncopyableModel>();
    item->startTime = sec(1);
    item->duration = sec(4);
    auto tracks = tracksOf({{{6, 7}}});
    // Passing true has the track put the item at 1-5 ahead of the one at 6-7, so the test starts
    // from an ordered track.
    tracks[0]->addItem(item, true);
    const auto before = snapshotOf(tracks);
    auto request = requestFor(item, tracks);
    // The time 2 lies inside the item's 1-5, so the split has a usable point and fails because of
    // the copy alone.
    request->addStartTime = sec(2);
    // Both calls run, copy first, before the loop body starts. A change made by either one would
    // therefore show up in the first pass already.
    for (const auto& result : {VantrelBaseModel::copyEffectWithCheckModel(request), item->splitEffectOfClass(request)}) {
        EXPECT_EQ(result->state, VantrelAddState::fail);
        EXPECT_EQ(result->checkModel, item);
        EXPECT_FALSE(result->resultlist);
        EXPECT_EQ(snapshotOf(tracks), before);
    }
}

TEST(CheckMovableTests, BoundsAreInclusiveAndTheItemsOwnPlaceIsFree) {
    auto tracks = tracksOf({{{0, 2}, {3, 5}, {6, 8}}});
    auto dragged = tracks[0]->effectList()[1];
    struct Case {
        std::string name;
        double start;
        double end;
        int64_t section;
        bool movable;
    };
    // With the dragged item left out, the free time around it is 2-6, so a move to exactly 2-6 is
    // allowed while 6.001 or 1.999 is one millisecond too far. Indexes without a track, negative
    // ones included, count as wholly free.
    const std::vector<Case> cases{
        {"its own place", 3, 5, 0, true},
        {"touching both neighbours", 2, 6, 0, true},
        {"overlapping the next item", 4, 6.001, 0, false},
        {"overlapping the previous item", 1.999, 4, 0, false},
        {"after the last item", 8, 20, 0, true},
        {"a track that does not exist", 0, 3, 4, true},
        {"a negative track", 0, 3, -1, true},
    };
    for (const auto& c : cases) {
        auto request = requestFor(dragged, tracks);
        request->moveToInterspace = VantrelInterspace::make(sec(c.start), sec(c.end - c.start), c.section);
        const auto before = snapshotOf(tracks);
        EXPECT_EQ(VantrelBaseModel::checkMovableWithCheckModel(request), c.movable) << c.name;
        // Asking whether a move is possible must not carry it out, whatever the answer.
        EXPECT_EQ(snapshotOf(tracks), before) << c.name;
    }
    // A request with no target gap set is answered with false.
    EXPECT_FALSE(VantrelBaseModel::checkMovableWithCheckModel(requestFor(dragged, tracks)));

    // An equal item that is a different object does not free the dragged item's place.
    auto twin = std::dynamic_pointer_cast<VantrelBaseModel>(dragged->copyWith());
    auto request = requestFor(twin, tracks);
    request->moveToInterspace = VantrelInterspace::make(sec(3), sec(2), 0);
    EXPECT_FALSE(VantrelBaseModel::checkMovableWithCheckModel(request));
}

TEST(CheckMovableTests, AnOutOfOrderTrackIsJudgedByItsSortedGaps) {
    // In list order the walk meets 4-6 first and would see 0-4 free before finding the order
    // broken; the sorted gaps are 2-4 and from 6 on.
    auto track = VantrelSectionModel::make();
    for (const Span& span : {Span{4, 6}, Span{0, 2}}) track->addItem(itemOver(span), false);
    // The first range, 1-3, is the telling one: it looks free to a walk in list order but overlaps
    // the item at 0-2. The second fills the gap 2-4 exactly, and the third starts right where the
    // last item ends.
    for (const auto& [start, end, movable] : {std::tuple{1.0, 3.0, false}, std::tuple{2.0, 4.0, true},
                                              std::tuple{6.0, 9.0, true}}) {
        // The request is about a new item that is on no track, so neither item on the track is
        // left out of the gaps.
        auto request = requestFor(VantrelBaseModel::make(), {track});
        request->moveToInterspace = VantrelInterspace::make(sec(start), sec(end - start), 0);
        EXPECT_EQ(VantrelBaseModel::checkMovableWithCheckModel(request), movable) << start << "-" << end;
    }
}

}  // namespace
}  // namespace vantrel::testing
