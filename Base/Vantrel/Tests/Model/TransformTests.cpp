// Building tracks from a flat list, removing overlaps, and moving items with their clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Core/Model/EffectModel/VantrelTransformEffectModel.h"
#include "ModelTestSupport.h"

namespace vantrel::testing {
namespace {

using Items = std::vector<std::shared_ptr<VantrelBaseModel>>;
using Model = VantrelTransformEffectModel;

// In and out points are seconds within the clip's source, so clipOf("A", 2, 10) is 8 s long. A
// clip's place on the timeline comes from its order in a clip list and the lengths before it.
std::shared_ptr<VantrelVideoClip> clipOf(const std::string& id, double in, double out) {
    auto clip = VantrelVideoClip::make();
    clip->clipID = id;
    clip->startClipTime = sec(in);
    clip->endClipTime = sec(out);
    return clip;
}

TEST(GenerateSectionListTests, TracksStandAtTheirLayerIndexes) {
    struct Case {
        std::string name;
        std::vector<int64_t> layers;
        std::vector<size_t> itemsPerTrack;
    };
    // An empty track appears where no other track fills the position: {0, 2} needs one at position
    // 1. In {-1, 0, 2} the negative layer takes position 0 and layer 0 moves to 1, so layer 2
    // follows with no gap.
    const std::vector<Case> cases{
        {"empty list", {}, {}},
        {"gap between layers", {0, 2}, {1, 0, 1}},
        {"only layer 3", {3}, {0, 0, 0, 1}},
        {"negative layer first, then shifted", {-1, 0, 2}, {1, 1, 1}},
        {"two negative layers", {-2, -1, 1}, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        Items items;
        for (auto layer : c.layers) items.push_back(itemOver({0, 1}, layer));
        auto tracks = Model::generateSectionListWithModelList(items);
        std::vector<size_t> counts;
        for (const auto& track : tracks) counts.push_back(track->effectList().size());
        EXPECT_EQ(counts, c.itemsPerTrack) << c.name;
    }
    // Indexes -1, 0 and 2: the negative index's track first.
    Items items{itemOver({0, 1}, 2), itemOver({0, 1}, 0), itemOver({0, 1}, -1)};
    auto tracks = Model::generateSectionListWithModelList(items);
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0]->effectList()[0], items[2]);
    EXPECT_EQ(tracks[1]->effectList()[0], items[1]);
    EXPECT_EQ(tracks[2]->effectList()[0], items[0]);
}

TEST(GenerateSectionListTests, TracksBeyondAThousandAreLeftOut) {
    // Index 999 needs exactly 1,000 tracks; larger ones would append as many empty tracks.
    auto last = itemOver({0, 1}, 999);
    Items items{itemOver({0, 1}, 0), last};
    for (int64_t layer : {int64_t{1000}, int64_t{1000000000}, INT64_MAX}) items.push_back(itemOver({0, 1}, layer));
    auto tracks = Model::generateSectionListWithModelList(items);
    ASSERT_EQ(tracks.size(), 1000u);
    EXPECT_EQ(tracks.back()->effectList(), (Items{last}));
    size_t placed = 0;
    for (const auto& track : tracks) placed += track->effectList().size();
    EXPECT_EQ(placed, 2u);
    // An item left out keeps its own index; it is not clamped to 999.
    EXPECT_EQ(items[4]->layerIndex, INT64_MAX);

    // Negative indexes push the later tracks along: the cap counts positions.
    Items shifted;
    // These are 1,001 layers. Layers -999 to -1 take positions 0 to 998, layer 0 takes 999, and
    // layer 1 would need position 1,000, so it is left out although its index is small.
    for (int64_t layer = -999; layer <= 1; ++layer) shifted.push_back(itemOver({0, 1}, layer));
    tracks = Model::generateSectionListWithModelList(shifted);
    ASSERT_EQ(tracks.size(), 1000u);
    EXPECT_EQ(tracks.back()->effectList(), (Items{shifted[999]}));  // index 0, at position 999
}

TEST(GenerateSectionListTests, ItemsAreInStableStartOrderAndTheInputIsUntouched) {
    auto late = itemOver({5, 6});
    auto early = itemOver({1, 2});
    auto tieFirst = itemOver({3, 4});
    // Ends before tieFirst though it comes later in the input, so a sort that also looked at end
    // times would swap the two.
    auto tieSecond = itemOver({3, 3.5});
    Items items{late, early, tieFirst, tieSecond};
    const auto input = items;
    auto tracks = Model::generateSectionListWithModelList(items);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0]->effectList(), (Items{early, tieFirst, tieSecond, late}));
    EXPECT_EQ(items, input);
}

TEST(CorrectIntersectTests, LaterOverlappingItemsArePlacedAgain) {
    struct Case {
        std::string name;
        std::vector<Span> items;  // all on track 0
        std::vector<std::vector<std::pair<double, double>>> tracks;
        std::set<std::pair<double, double>> replaced;
    };
    // An item that overlaps one already kept leaves the track. In the third case [3, 6) leaves
    // because of [0, 4); [5, 7) is then measured against [0, 4) alone and stays. In the second,
    // [2, 4) opens track 1 and [6, 12) fits behind it.
    const std::vector<Case> cases{
        {"touching items stay", {{0, 5}, {5, 8}}, {{{0, 5}, {5, 8}}}, {}},
        {"a long item displaces two", {{0, 10}, {2, 4}, {6, 12}}, {{{0, 10}}, {{2, 4}, {6, 12}}}, {{2, 4}, {6, 12}}},
        {"overlapping only a displaced item stays",
         {{0, 4}, {3, 6}, {5, 7}},
         {{{0, 4}, {5, 7}}, {{3, 6}}},
         {{3, 6}}},
        {"equal starts: the later input moves", {{1, 3}, {1, 2}}, {{{1, 3}}, {{1, 2}}}, {{1, 2}}},
        {"no overlaps", {{0, 1}, {2, 3}}, {{{0, 1}, {2, 3}}}, {}},
    };
    for (const auto& c : cases) {
        Items items;
        for (const auto& span : c.items) items.push_back(itemOver(span));
        auto [placed, replaced] = Model::correctIntersectEffectWithEffectListWithVideoClipList(items, clipsOf({20}));
        auto tracks = Model::generateSectionListWithModelList(placed);
        std::vector<std::vector<std::pair<double, double>>> spans;
        for (const auto& track : tracks) spans.push_back(spansOf(*track));
        EXPECT_EQ(spans, c.tracks) << c.name;
        expectPlacedConsistently(tracks);
        std::set<std::pair<double, double>> replacedSpans;
        for (const auto& item : replaced) replacedSpans.insert({item->startTime.seconds(), item->endTime().seconds()});
        EXPECT_EQ(replacedSpans, c.replaced) << c.name;
        // The set merges equal spans, so the plain count is compared too and would show an item
        // reported twice.
        EXPECT_EQ(replaced.size(), c.replaced.size()) << c.name;
        EXPECT_EQ(placed.size(), items.size()) << c.name;
    }
    auto [placed, replaced] = Model::correctIntersectEffectWithEffectListWithVideoClipList({}, {});
    EXPECT_TRUE(placed.empty());
    EXPECT_TRUE(replaced.empty());
}

// When [1.5, 4) searches, it meets [0, 10) on track 0, [0, 2) on track 1 and the newly placed [1,
// 3) on track 2, so the order of placement decides its track.
TEST(CorrectIntersectTests, DisplacedItemsSearchFromTrackZeroAmongEarlierPlacements) {
    // Track 0: [0, 10) and [1, 3) displaced; track 1: [0, 2) and [1.5, 4) displaced.
    Items items{itemOver({0, 10}, 0), itemOver({1, 3}, 0), itemOver({0, 2}, 1), itemOver({1.5, 4}, 1)};
    auto [placed, replaced] = Model::correctIntersectEffectWithEffectListWithVideoClipList(items, {});
    auto tracks = Model::generateSectionListWithModelList(placed);
    expectPlacedConsistently(tracks);
    std::vector<std::vector<std::pair<double, double>>> spans;
    for (const auto& track : tracks) spans.push_back(spansOf(*track));
    // [1, 3) finds no room on 0 or 1, goes to a new track 2; [1.5, 4) then fits nowhere
    // before track 3.
    EXPECT_EQ(spans, (std::vector<std::vector<std::pair<double, double>>>{
                         {{0, 10}}, {{0, 2}}, {{1, 3}}, {{1.5, 4}}}));
    EXPECT_EQ(replaced.size(), 2u);
}

// A dropped item is in neither returned list and keeps its layer index, so a caller can find it
// only by comparing the result with the input.
TEST(CorrectIntersectTests, AnItemThatCannotBePlacedAgainIsDropped) {
    auto keeper = itemOver({0, 10});
    auto stuck = itemOver({2, 4});
    stuck->layerIndex = 0;
    stuck->maxDuration = sec(2.05);  // no room at its own start: refused
    auto [placed, replaced] = Model::correctIntersectEffectWithEffectListWithVideoClipList({keeper, stuck}, {});
    EXPECT_EQ(placed, (Items{keeper}));
    EXPECT_TRUE(replaced.empty());
    EXPECT_EQ(stuck->layerIndex, 0);
}

TEST(CorrectIntersectTests, AnItemBeyondTheTrackCapIsDropped) {
    auto kept = itemOver({0, 1}, 1);
    auto far = itemOver({0, 1}, 1000000000);
    auto [placed, replaced] = Model::correctIntersectEffectWithEffectListWithVideoClipList({kept, far}, {});
    EXPECT_EQ(placed, (Items{kept}));
    EXPECT_TRUE(replaced.empty());
    EXPECT_EQ(far->layerIndex, 1000000000);
}

// The clip lists before and after an edit. Clips are paired by clipID, not by pointer: the trim
// tests pass a new object with the ID "A".
struct Edit {
    std::vector<std::shared_ptr<VantrelVideoClip>> from;
    std::vector<std::shared_ptr<VantrelVideoClip>> to;
};

// The items are changed in place, so the tests read new times from their own pointers; the
// returned list tells which items are left.
Items transform(const Items& items, const Edit& edit) {
    return Model::transformEffectListFromVideoClipList(items, edit.from, edit.to);
}

bool contains(const Items& items, const std::shared_ptr<VantrelBaseModel>& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Before the swap A covers [0, 5) and B [5, 8); after it B covers [0, 3) and A [3, 8). Items in A
// move by +3 and items in B by -5, so 6 becomes 1. The item at exactly 5 belongs to B, since a
// clip's range leaves out its end, and lands on 0.
TEST(TransformEffectListTests, SwappedClipsCarryTheirItems) {
    auto a = clipOf("A", 0, 5);
    auto b = clipOf("B", 0, 3);
    auto inB = itemOver({6, 7});
    auto inA = itemOver({2, 3}, 1);
    auto atBoundary = itemOver({5, 5.5}, 2);
    auto result = transform({inB, inA, atBoundary}, {{a, b}, {b, a}});
    EXPECT_EQ(inB->startTime, sec(1));
    EXPECT_EQ(inA->startTime, sec(5));
    EXPECT_EQ(atBoundary->startTime, sec(0));
    EXPECT_EQ(result.size(), 3u);
    EXPECT_EQ(inB->duration, sec(1));
}

// The same list on both sides moves nothing, yet the overlap correction still runs: [3, 6) meets
// [0, 4) and goes to layer 1 with its times intact.
TEST(TransformEffectListTests, UnchangedClipsStillSeparateOverlaps) {
    auto clips = std::vector{clipOf("A", 0, 10)};
    auto first = itemOver({0, 4});
    auto second = itemOver({3, 6});
    auto result = transform({first, second}, {clips, clips});
    EXPECT_EQ(first->startTime, sec(0));
    EXPECT_EQ(second->startTime, sec(3));
    EXPECT_EQ(second->duration, sec(3));
    EXPECT_EQ(second->layerIndex, 1);
    EXPECT_EQ(result, (Items{first, second}));
}

// The old clips cover [0, 4), [4, 7) and [7, 9). Without B, C starts at 4 and the video ends at 6,
// so inC goes from 7.5 to 4.5 and pastEnd from 3 s after 9 to 3 s after 6.
TEST(TransformEffectListTests, DeletedAndInsertedClips) {
    auto a = clipOf("A", 0, 4);
    auto b = clipOf("B", 0, 3);
    auto c = clipOf("C", 0, 2);
    auto inA = itemOver({1, 2});
    auto inB = itemOver({5, 6});
    auto inC = itemOver({7.5, 8.5});
    auto pastEnd = itemOver({12, 13});
    auto result = transform({inA, inB, inC, pastEnd}, {{a, b, c}, {a, c}});
    EXPECT_FALSE(contains(result, inB));
    EXPECT_TRUE(contains(result, inA));
    EXPECT_EQ(inA->startTime, sec(1));
    EXPECT_EQ(inC->startTime, sec(4.5));
    EXPECT_EQ(pastEnd->startTime, sec(9));  // keeps its distance from the video's end

    auto inserted = clipOf("N", 0, 2);
    auto first = itemOver({1, 2});
    auto beyond = itemOver({20, 21});
    auto before = itemOver({-1, -0.5});
    // The 2 s clip goes in ahead of A, so the item inside A and the two outside the video all
    // shift by 2.
    transform({first, beyond, before}, {{a}, {inserted, a}});
    EXPECT_EQ(first->startTime, sec(3));
    EXPECT_EQ(beyond->startTime, sec(22));
    EXPECT_EQ(before->startTime, sec(1));  // items before zero move with the video's end
    EXPECT_TRUE(transform({}, {{a}, {}}).empty());
}

// A starts at zero in both source and timeline, so old item times equal source times. The item is
// cut to the new source range, then shifted back by the new in point: [1, 9) cut to [2, 8) becomes
// [0, 6). The part past an unchanged tail is not cut, so [8, 12) becomes [6, 10). [7.95, 8.1)
// would keep just 0.05 s and is dropped.
TEST(TransformEffectListTests, TrimmedClipsCutOrDropTheirItems) {
    struct Case {
        std::string name;
        double newIn;
        double newOut;
        Span item;
        std::optional<Span> result;  // none: dropped
    };
    // Clip A covers source [0, 10) and sits at timeline 0; a 5 s clip B follows it.
    const std::vector<Case> cases{
        {"head cut into the item", 2, 10, {1, 4}, Span{0, 2}},
        {"item wholly in the cut head", 2, 10, {0.5, 1.5}, std::nullopt},
        {"item after the cut head moves earlier", 2, 10, {3, 4}, Span{1, 2}},
        {"tail cut into the item", 0, 8, {6, 9}, Span{6, 8}},
        {"tail cut below the minimum", 0, 8, {7.95, 8.1}, std::nullopt},
        {"item ending before the new tail", 0, 8, {5, 7}, Span{5, 7}},
        {"item past the clip's end, tail unchanged", 2, 10, {8, 12}, Span{6, 10}},
        {"head and tail cut", 2, 8, {1, 9}, Span{0, 6}},
    };
    for (const auto& c : cases) {
        auto oldA = clipOf("A", 0, 10);
        auto b = clipOf("B", 0, 5);
        auto newA = clipOf("A", c.newIn, c.newOut);
        auto item = itemOver(c.item);
        auto result = transform({item}, {{oldA, b}, {newA, b}});
        if (!c.result) {
            EXPECT_TRUE(result.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(result.size(), 1u) << c.name;
        EXPECT_EQ(item->startTime, sec(c.result->start)) << c.name;
        EXPECT_EQ(item->endTime(), sec(c.result->end)) << c.name;
    }
}

// The end moves from 10 to 8, so items outside the video shift by -2. A start below zero is not
// clamped: -1 becomes -3.
TEST(TransformEffectListTests, ShorterVideoMovesItemsPastTheEnd) {
    auto a = clipOf("A", 0, 10);
    auto shorter = clipOf("A", 0, 8);
    auto late = itemOver({12, 13});
    auto early = itemOver({-1, -0.5});
    transform({late, early}, {{a}, {shorter}});
    EXPECT_EQ(late->startTime, sec(10));
    EXPECT_EQ(early->startTime, sec(-3));
}

// The steps build on one holder, so their order matters: no clips at all, an old clip alone, then
// both.
TEST(TransformEffectClipTests, NeedsWorkUnlessNothingMoved) {
    auto holder = VantrelTransformEffectClip::make();
    EXPECT_TRUE(holder->needTransformClip());  // the holder past the end
    EXPECT_TRUE(holder->isBeyondVieo());
    holder->fromVideoClip = clipOf("A", 0, 1);
    EXPECT_TRUE(holder->isDeleted());
    // A separate object with equal times counts as unmoved, so the clips are compared by value.
    holder->toVideoClip = clipOf("A", 0, 1);
    EXPECT_FALSE(holder->needTransformClip());
    holder->toVideoClip->endClipTime = sec(2);
    EXPECT_TRUE(holder->needTransformClip());
    // Puts the equal lengths back, so that the invalid time below is the one difference left.
    holder->toVideoClip->endClipTime = sec(1);
    holder->toStimeTime = CMTime::invalid();  // a difference that is not a number differs
    EXPECT_TRUE(holder->needTransformClip());
}

}  // namespace
}  // namespace vantrel::testing
