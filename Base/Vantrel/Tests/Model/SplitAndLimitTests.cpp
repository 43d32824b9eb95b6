// Splitting, trim limits, media edges and snap times of every item class.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/Model/EffectModel/VantrelMusicBoxModel.h"
#include "Core/Model/EffectModel/VantrelMusicModel.h"
#include "Core/Model/EffectModel/VantrelPIPModel.h"
#include "Core/Model/EffectModel/VantrelViewCheckResultModel.h"
#include "ModelTestSupport.h"

namespace vantrel::testing {
namespace {

// A track holding `item` (on its own layer) between optional neighbours.
Tracks trackWith(const std::shared_ptr<VantrelBaseModel>& item, std::vector<std::shared_ptr<VantrelBaseModel>> others = {}) {
    // The neighbours are appended in the order given, and the final add with true sorts the whole
    // list by start time. A test can therefore name neighbours on either side of the item without
    // ordering them, but must set every start time before calling this. The track is returned as
    // the only one, so it stands for layer 0.
    auto track = VantrelSectionModel::make();
    for (auto& other : others) track->addItem(other, false);
    track->addItem(item, true);
    return {track};
}

// Comparing one pair of doubles checks both limits in a single expectation and prints both numbers
// when it fails.
std::pair<double, double> secondsOf(const VantrelTimeLimitPair& limits) {
    return {limits.leftLimitTime.seconds(), limits.rightLimitTime.seconds()};
}

// Splitting goes through the virtual splitEffectOfClass, so the right half must come back as the
// class of the item it was cut from. The item covers [2, 6) and is cut at 4: the original object
// shrinks to [2, 4) and keeps its identifier, and a new object takes [4, 6). Pointers to the item
// held elsewhere thus stay valid and now mean the left half.
TEST(SplitTests, EveryClassSplitsIntoTwoOfItsOwnClass) {
    std::vector<std::shared_ptr<VantrelBaseModel>> items{VantrelBaseModel::make(), VantrelMediaModel::make(),
                                                         VantrelMusicModel::make(), VantrelMusicBoxModel::make(),
                                                         VantrelPIPModel::make()};
    for (const auto& item : items) {
        item->startTime = sec(2);
        item->duration = sec(4);
        item->isLocked = true;
        // The neighbour at [7, 8) lies after the item, so the list check below can tell an insert
        // directly behind the item from an append at the end of the track.
        auto tracks = trackWith(item, {itemOver({7, 8})});
        auto request = requestFor(item, tracks);
        request->addStartTime = sec(4);
        // The identifier is copied before the split because the left half is the same object, and
        // reading it afterwards would compare the value with itself.
        const auto id = item->modelID;
        auto result = item->splitEffectOfClass(request);
        ASSERT_EQ(result->state, VantrelAddState::success) << item->className();
        ASSERT_TRUE(result->splitResultModel);
        auto [left, right] = *result->splitResultModel;
        EXPECT_EQ(left, item);
        EXPECT_EQ(item->modelID, id);
        EXPECT_EQ(item->endTime(), sec(4));
        EXPECT_EQ(right->className(), item->className());
        EXPECT_NE(right->modelID, id);
        EXPECT_EQ(right->startTime, sec(4));
        EXPECT_EQ(right->endTime(), sec(6));
        // The lock set on the original is not carried over to the new half.
        EXPECT_FALSE(right->isLocked);
        EXPECT_EQ(right->layerIndex, 0);
        ASSERT_TRUE(result->resultlist);
        // The result hands back the very track object that was passed in, so the split edits the
        // caller's track in place and does not work on a copy.
        EXPECT_EQ(result->resultlist->front(), tracks[0]);
        EXPECT_EQ(tracks[0]->effectList(), (VantrelSectionModel::EffectList{item, right, tracks[0]->effectList()[2]}));
        expectPlacedConsistently(tracks);
    }
}

// Both halves must be longer than the 0.1 s minimum, and exactly 0.1 s is refused. For an item
// over [2, 6) the cut must lie strictly between 2.1 and 5.9. One nanosecond inside either bound
// already splits, so the comparison has to be made on exact times; rounding to double seconds
// could blur the two sides. Plain and media items share these bounds.
TEST(SplitTests, BoundsAreStrictByOneTimeUnit) {
    struct Case {
        std::string name;
        CMTime at;
        bool splits;
    };
    const auto unit = platform::CMTimeMake(1, 1000000000);
    const std::vector<Case> cases{
        {"start + minimum", sec(2.1), false},
        {"one unit inside the left bound", sec(2.1) + unit, true},
        {"end - minimum", sec(5.9), false},
        {"one unit inside the right bound", sec(5.9) - unit, true},
        {"at the start", sec(2), false},
        {"before the item", sec(1), false},
        {"after the item", sec(7), false},
        {"left part of 0.1001 s", sec(2.1001), true},
    };
    for (bool media : {false, true}) {
        for (const auto& c : cases) {
            std::shared_ptr<VantrelBaseModel> item = media ? std::shared_ptr<VantrelBaseModel>(VantrelMediaModel::make())
                                                           : VantrelBaseModel::make();
            item->startTime = sec(2);
            item->duration = sec(4);
            auto tracks = trackWith(item);
            auto request = requestFor(item, tracks);
            request->addStartTime = c.at;
            // Taken after the request is built and just before the split, so a refused split can
            // be shown to leave the tracks exactly as they were.
            const auto before = snapshotOf(tracks);
            auto result = item->splitEffectOfClass(request);
            EXPECT_EQ(result->state == VantrelAddState::success, c.splits) << c.name << " media " << media;
            // The checked item is reported on refusal as well as on success, so callers can read
            // it without looking at the state first.
            EXPECT_EQ(result->checkModel, item);
            if (c.splits) {
                EXPECT_EQ(item->duration, c.at - sec(2)) << c.name;
                expectPlacedConsistently(tracks);
            } else {
                EXPECT_EQ(snapshotOf(tracks), before) << c.name;
                EXPECT_FALSE(result->resultlist);
            }
        }
    }
}

// The cut at 4 s moves the right half's file position on by the timeline length of the left half:
// 2 + 4 = 6. If the speed of 2 were counted, it would be 10. The usable part, from 1 s for 20 s,
// is copied unchanged to the right half because it describes the source and not the piece being
// played.
TEST(SplitTests, MediaRightHalfPlaysOnWhereTheLeftStops) {
    auto item = VantrelMusicModel::make();
    item->duration = sec(10);
    item->mediaFileStartTime = sec(2);
    item->mediaClipStartTime = sec(1);
    item->mediaClipDuration = sec(20);
    item->speedValue = 2;  // speed plays no part
    auto tracks = trackWith(item);
    auto request = requestFor(item, tracks);
    request->addStartTime = sec(4);
    // Called through the media class on a music item: the right half must still be a music item,
    // which the cast below proves.
    auto result = VantrelMediaModel::splitEffectWithCheckModel(request);
    ASSERT_EQ(result->state, VantrelAddState::success);
    auto right = std::dynamic_pointer_cast<VantrelMusicModel>(result->splitResultModel->second);
    ASSERT_TRUE(right);
    EXPECT_EQ(item->duration, sec(4));
    EXPECT_EQ(item->mediaFileStartTime, sec(2));
    EXPECT_EQ(right->startTime, sec(4));
    EXPECT_EQ(right->duration, sec(6));
    EXPECT_EQ(right->mediaFileStartTime, sec(6));
    EXPECT_EQ(right->mediaClipStartTime, sec(1));
    EXPECT_EQ(right->mediaClipDuration, sec(20));
    EXPECT_TRUE(right->canLoop);
}

// A refused split reports fail, returns the checked item, gives no pair of halves and leaves both
// track and item alone. Each cut is at 2 s in a [0, 4) item, well inside the time bounds, so only
// the layer index or the item's class can be the cause.
TEST(SplitTests, RefusalsChangeNothing) {
    struct Case {
        std::string name;
        std::function<std::shared_ptr<VantrelBaseModel>()> item;
        int64_t layer;
        bool viaMediaRule;
    };
    const std::vector<Case> cases{
        {"track index past the end", [] { return VantrelBaseModel::make(); }, 3, false},
        {"negative track index", [] { return VantrelBaseModel::make(); }, -1, false},
        {"media item, index past the end", [] { return VantrelMediaModel::make(); }, 1, true},
        {"media item, negative index", [] { return VantrelPIPModel::make(); }, -5, true},
        {"media rule on a plain item", [] { return VantrelBaseModel::make(); }, 0, true},
    };
    for (const auto& c : cases) {
        auto item = c.item();
        item->startTime = sec(0);
        item->duration = sec(4);
        auto tracks = tracksOf({{{5, 6}}});
        tracks[0]->addItem(item, true);
        // The index is overwritten after the item has joined track 0, so the item really is in a
        // track while its own index points elsewhere. Setting it earlier would leave the result
        // open to whatever adding does to the index.
        item->layerIndex = c.layer;
        auto request = requestFor(item, tracks);
        request->addStartTime = sec(2);
        // The item is passed to the snapshot as well as the tracks, so a change to its own fields
        // is caught even though its index names no track.
        const auto before = snapshotOf(tracks, {item});
        // The static rules are called directly here, which is how a plain item can reach the media
        // rule at all.
        auto result = c.viaMediaRule ? VantrelMediaModel::splitEffectWithCheckModel(request)
                                     : VantrelBaseModel::splitEffectWithCheckModel(request);
        EXPECT_EQ(result->state, VantrelAddState::fail) << c.name;
        EXPECT_EQ(result->checkModel, item) << c.name;
        EXPECT_FALSE(result->splitResultModel) << c.name;
        EXPECT_EQ(snapshotOf(tracks, {item}), before) << c.name;
    }
}

// One row for the trim limit tests. The position is given separately from the item's real place in
// the list, because the rules look for neighbours around the position in the request and do not
// search for the item. An empty limits value means that no limits are expected.
struct LimitCase {
    std::string name;
    std::function<std::shared_ptr<VantrelBaseModel>()> item;
    std::vector<Span> before;  // neighbours on the item's track, before it
    std::vector<Span> after;
    int64_t position;          // the index path's item number
    std::optional<std::pair<double, double>> limits;
};

// Fills in two separate stretches of source time: clipStart and clipLength give the usable part,
// while fileStart is where playback begins and fileLength is the length of the whole file. The
// same object is returned with its own type, so callers can go on to set fields such as canLoop or
// type.
template <typename T>
std::shared_ptr<T> mediaAt(std::shared_ptr<T> item, double start, double length, double clipStart, double clipLength,
                           double fileStart, double fileLength) {
    item->startTime = sec(start);
    item->duration = sec(length);
    item->mediaClipStartTime = sec(clipStart);
    item->mediaClipDuration = sec(clipLength);
    item->mediaFileStartTime = sec(fileStart);
    item->mediaDuration = sec(fileLength);
    return item;
}

// Video of 10 s, allowance 2 s.
void runLimitCases(const std::vector<LimitCase>& cases) {
    // Items are appended unsorted as before, item, after, so the item's true position equals the
    // number of spans in before. The clips of 4 s and 6 s plus the allowance put the latest right
    // limit at 12, the number that recurs in the tables.
    for (const auto& c : cases) {
        auto item = c.item();
        auto track = VantrelSectionModel::make();
        for (const auto& span : c.before) track->addItem(itemOver(span), false);
        track->addItem(item, false);
        for (const auto& span : c.after) track->addItem(itemOver(span), false);
        auto request = requestFor(item, {track});
        request->videoClipList = clipsOf({4, 6});
        request->checkIndexPath.item = c.position;
        auto limits = item->timeEdgeLimitOfClass(request, sec(2));
        // Whether limits exist is asserted before they are read, so a missing value ends the run
        // and is never dereferenced.
        ASSERT_EQ(limits.has_value(), c.limits.has_value()) << c.name;
        if (limits) {
            EXPECT_EQ(secondsOf(*limits), *c.limits) << c.name;
        }
    }
}

// The left limit is the end of the item at position - 1, or 0 without one; the right limit is the
// start of the item at position + 1, or the video end plus allowance. With [1, 3) and [4, 6) in
// the track, position 2 finds the item itself on its left and gives 6, while position 0 finds it
// on its right and gives 4. A neighbour at 15 counts although the video limit is 12.
TEST(TimeEdgeLimitTests, BaseTakesTheNeighboursAsTheyAre) {
    auto plain = [](double start, double end) {
        return [=] { return std::shared_ptr<VantrelBaseModel>(itemOver({start, end})); };
    };
    // The two extreme positions guard the index arithmetic: INT64_MAX + 1 and INT64_MIN - 1 would
    // overflow a signed integer. Both must behave as having no neighbours.
    runLimitCases({
        {"alone", plain(4, 6), {}, {}, 0, std::pair{0.0, 12.0}},
        {"between neighbours", plain(4, 6), {{1, 3}}, {{8, 9}}, 1, std::pair{3.0, 8.0}},
        {"a far neighbour beyond the video", plain(4, 6), {}, {{15, 16}}, 0, std::pair{0.0, 15.0}},
        {"position 0 has no left neighbour", plain(4, 6), {{1, 3}}, {}, 0, std::pair{0.0, 4.0}},
        {"position past the end", plain(4, 6), {{1, 3}}, {}, 2, std::pair{6.0, 12.0}},
        {"position far past the end", plain(4, 6), {{1, 3}}, {}, INT64_MAX, std::pair{0.0, 12.0}},
        {"most negative position", plain(4, 6), {{1, 3}}, {}, INT64_MIN, std::pair{0.0, 12.0}},
        {"position -1 sees item 0 as next", plain(4, 6), {{1, 3}}, {}, -1, std::pair{0.0, 1.0}},
    });
    // One empty track and an item on layer 1: the index is just past the end, so there are no
    // limits. The same holds for -1 below.
    auto request = requestFor(itemOver({0, 1}, 1), tracksOf({{}}));
    EXPECT_FALSE(VantrelBaseModel::timeEdgeLimitWithCheckModel(request, sec(0)));
    request->checkModel->layerIndex = -1;
    EXPECT_FALSE(VantrelBaseModel::timeEdgeLimitWithCheckModel(request, sec(0)));
    // With an empty clip list the video end is the allowance.
    request->checkModel->layerIndex = 0;
    auto limits = VantrelBaseModel::timeEdgeLimitWithCheckModel(request, sec(2));
    ASSERT_TRUE(limits);
    EXPECT_EQ(limits->rightLimitTime, sec(2));
}

// The left limit is start - (file start - clip start), and the right limit is start + (clip start
// + clip length - file start). Neighbours, zero and the video end can then only narrow that range.
// For the item at 1 s with file start 3 this gives 1 - 3 = -2, raised to 0, and 1 + 8 - 3 = 6. The
// 30 s file length never enters.
TEST(TimeEdgeLimitTests, MediaAndBoxStopAtTheUsableRangeUnlessTheFirstItemLoops) {
    auto media = [](double start, double length, double clipStart, double clipLength, double fileStart, bool loops) {
        return [=] {
            auto item = mediaAt(VantrelMediaModel::make(), start, length, clipStart, clipLength, fileStart, 30);
            item->canLoop = loops;
            return std::shared_ptr<VantrelBaseModel>(item);
        };
    };
    // The box item starts at 5 with file start 1 and a usable 3 s: 5 - 1 = 4 and 5 + 3 - 1 = 7.
    auto box = [] {
        return std::shared_ptr<VantrelBaseModel>(mediaAt(VantrelMusicBoxModel::make(), 5, 2, 0, 3, 1, 30));
    };
    runLimitCases({
        // Usable part [0, 8) of the source, playing from 2 s at timeline 5 s: [3, 11).
        {"usable range", media(5, 2, 0, 8, 2, false), {}, {}, 0, std::pair{3.0, 11.0}},
        {"clamped to zero", media(1, 2, 0, 8, 3, false), {}, {}, 0, std::pair{0.0, 6.0}},
        {"clamped to the video end", media(5, 2, 0, 20, 2, false), {}, {}, 0, std::pair{3.0, 12.0}},
        {"own loop flag is not read", media(5, 2, 0, 8, 2, true), {{0, 1}}, {}, 1, std::pair{3.0, 11.0}},
        {"tighter neighbours", media(5, 2, 0, 8, 2, false), {{0, 4}}, {{10, 11}}, 1, std::pair{4.0, 10.0}},
        {"looser neighbours", media(5, 2, 0, 8, 2, false), {{0, 1}}, {{11.5, 12}}, 1, std::pair{3.0, 11.0}},
        {"box", box, {}, {}, 0, std::pair{4.0, 7.0}},
    });
    // A looping first item lets every item of the track run to the video end.
    auto first = mediaAt(VantrelMediaModel::make(), 0, 1, 0, 1, 0, 1);
    // Looping lifts only the right limit. The usable part would end at 11, but the result is the
    // video limit of 10 + 2 = 12, while the left limit stays at 3 because nothing precedes the
    // start of the source.
    first->canLoop = true;
    auto item = mediaAt(VantrelMediaModel::make(), 5, 2, 0, 8, 2, 30);
    auto tracks = trackWith(item, {first});
    auto request = requestFor(item, tracks);
    request->videoClipList = clipsOf({10});
    request->checkIndexPath.item = 1;
    auto limits = VantrelMediaModel::timeEdgeLimitWithCheckModel(request, sec(2));
    ASSERT_TRUE(limits);
    EXPECT_EQ(secondsOf(*limits), (std::pair{3.0, 12.0}));
    // Not a media item: none.
    EXPECT_FALSE(VantrelMediaModel::timeEdgeLimitWithCheckModel(requestFor(itemOver({0, 1}), tracksOf({{}})), sec(0)));
}

// Music takes its right limit from the file length where the media rule takes the usable part.
// With start 5, file start 2 and a 4 s file the limit is 5 + 4 - 2 = 7; the 1 s usable part would
// have given 4. When the track's first item loops, only the next item or the video limit of 12
// holds the right side.
TEST(TimeEdgeLimitTests, MusicIsBoundedByTheWholeFile) {
    auto music = [](double start, double fileStart, double fileLength) {
        return [=] {
            auto item = mediaAt(VantrelMusicModel::make(), start, 1, 0, 1, fileStart, fileLength);
            return std::shared_ptr<VantrelBaseModel>(item);
        };
    };
    // The music item is the track's first item, and music loops by default.
    runLimitCases({
        {"first item loops", music(5, 2, 4), {}, {}, 0, std::pair{3.0, 12.0}},
        {"next item bounds a loop", music(5, 2, 4), {}, {{9, 10}}, 0, std::pair{3.0, 9.0}},
    });
    // A plain first item: bounded by start + file length − offset, not by the usable part.
    auto item = mediaAt(VantrelMusicModel::make(), 5, 1, 0, 1, 2, 4);
    // The plain item at [0, 1) sorts to the front, so the track's first item is not a looping one
    // and the file length applies.
    auto tracks = trackWith(item, {itemOver({0, 1})});
    auto request = requestFor(item, tracks);
    request->videoClipList = clipsOf({10});
    request->checkIndexPath.item = 1;
    auto limits = item->timeEdgeLimitOfClass(request, sec(2));
    ASSERT_TRUE(limits);
    EXPECT_EQ(secondsOf(*limits), (std::pair{3.0, 7.0}));

    // A left limit past the video end plus allowance is pulled back to it.
    auto late = mediaAt(VantrelMusicModel::make(), 20, 1, 0, 1, 0, 30);
    // The item starts at 20 with file start 0, so its own left limit is 20, and the neighbour ends
    // at 15. Both lie beyond 10 + 2 = 12, which wins.
    auto lateRequest = requestFor(late, trackWith(late, {itemOver({0, 15})}));
    lateRequest->videoClipList = clipsOf({10});
    lateRequest->checkIndexPath.item = 1;
    limits = late->timeEdgeLimitOfClass(lateRequest, sec(2));
    ASSERT_TRUE(limits);
    EXPECT_EQ(limits->leftLimitTime, sec(12));
    EXPECT_FALSE(VantrelMusicModel::timeEdgeLimitWithCheckModel(requestFor(VantrelMediaModel::make(), tracksOf({{}})),
                                                                sec(0)));
}

// An image has no source time to run out of, so just its neighbours, zero and the video limit
// bound it. Video and gif follow the usable range: 5 - 2 = 3 and 5 + 8 - 2 = 11.
TEST(TimeEdgeLimitTests, PictureInPictureImagesAreFreeAndNoLoopFlagIsRead) {
    auto pip = [](EffectSourceType type) {
        return [=] {
            auto item = mediaAt(VantrelPIPModel::make(), 5, 2, 0, 8, 2, 30);
            item->type = type;
            return std::shared_ptr<VantrelBaseModel>(item);
        };
    };
    runLimitCases({
        {"image", pip(EffectSourceType::image), {}, {}, 0, std::pair{0.0, 12.0}},
        {"video", pip(EffectSourceType::video), {}, {}, 0, std::pair{3.0, 11.0}},
        {"gif", pip(EffectSourceType::gif), {}, {}, 0, std::pair{3.0, 11.0}},
        {"image between neighbours", pip(EffectSourceType::image), {{0, 2}}, {{9, 10}}, 1, std::pair{2.0, 9.0}},
    });
    // Music loops by default and starts before the gif, so it becomes the track's first item. For
    // a media item that would open the right side up to 20; the gif must still stop at 11.
    auto loopingFirst = VantrelMusicModel::make();
    auto gif = mediaAt(VantrelPIPModel::make(), 5, 2, 0, 8, 2, 30);
    gif->type = EffectSourceType::gif;
    auto request = requestFor(gif, trackWith(gif, {loopingFirst}));
    request->videoClipList = clipsOf({20});
    request->checkIndexPath.item = 1;
    auto limits = gif->timeEdgeLimitOfClass(request, sec(0));
    ASSERT_TRUE(limits);
    EXPECT_EQ(secondsOf(*limits), (std::pair{3.0, 11.0}));
}

// The edges are where the whole file would begin and end on the timeline: 1 - 4 = -3 and 1 + 30 -
// 4 = 27. Unlike trim limits they may be negative or lie past the video, so callers must not take
// them for valid item times.
TEST(TimeReachEndTests, OnlyMusicHasMediaEdgesAndTheyAreUnclamped) {
    auto music = mediaAt(VantrelMusicModel::make(), 1, 2, 0, 2, 4, 30);
    auto request = requestFor(music, trackWith(music));
    auto edges = music->timeReachEndOfClass(request);
    ASSERT_TRUE(edges);
    EXPECT_EQ(secondsOf(*edges), (std::pair{-3.0, 27.0}));

    for (const auto& other : std::vector<std::shared_ptr<VantrelBaseModel>>{
             VantrelBaseModel::make(), VantrelMediaModel::make(), VantrelPIPModel::make(), VantrelMusicBoxModel::make()}) {
        EXPECT_FALSE(other->timeReachEndOfClass(requestFor(other, trackWith(other)))) << other->className();
        EXPECT_FALSE(other->adsorbTimeList()) << other->className();
    }
    // The request holds this same item, so changing the index here is enough to make the lookup
    // fail.
    music->layerIndex = 2;
    EXPECT_FALSE(music->timeReachEndOfClass(request));
}

// One step is start + file length - file start, counted from 0 and not from the item's start. With
// start 5 and a 10 s file that is 15, giving 0, 15, 30, 45. The number of steps follows the full
// file length instead: with file start 4 a 25 s item holds two whole 10 s files, hence two steps
// of 6. An item that does not outlast its file yields no list.
TEST(AdsorbTimeListTests, WholeStepsFromZero) {
    struct Case {
        std::string name;
        double start;
        double fileStart;
        double fileLength;
        double length;
        std::optional<std::vector<double>> times;
    };
    const std::vector<Case> cases{
        {"from zero", 0, 0, 10, 25, std::vector<double>{0, 10, 20}},
        {"with a start", 5, 0, 10, 30, std::vector<double>{0, 15, 30, 45}},
        {"with a file start", 0, 4, 10, 25, std::vector<double>{0, 6, 12}},
        {"end exactly at the file length", 0, 0, 10, 10, std::nullopt},
        {"end within the file", 2, 0, 10, 5, std::nullopt},
        {"no file length", 0, 0, 0, 5, std::nullopt},
    };
    for (const auto& c : cases) {
        // The usable part is left at zero length here, which shows that snap times depend on the
        // file length alone.
        auto item = mediaAt(VantrelMusicModel::make(), c.start, c.length, 0, 0, c.fileStart, c.fileLength);
        auto times = item->adsorbTimeList();
        ASSERT_EQ(times.has_value(), c.times.has_value()) << c.name;
        if (!times) continue;
        std::vector<double> seconds;
        for (const auto& t : *times) seconds.push_back(t.seconds());
        EXPECT_EQ(seconds, *c.times) << c.name;
    }
}

// The number of repeats is a length divided by a file length, so a tiny file must be capped and a
// length that is not a finite number must give no list.
TEST(AdsorbTimeListTests, TinyAndUnknownLengthsStayBounded) {
    // A one-unit file under an hour-long item would ask for trillions of points.
    auto tiny = mediaAt(VantrelMusicModel::make(), 0, 3600, 0, 0, 0, 0);
    tiny->mediaDuration = platform::CMTimeMake(1, 1000000000);
    auto times = tiny->adsorbTimeList();
    ASSERT_TRUE(times);
    // One more than the repeat limit, since the list also holds the zero point.
    EXPECT_EQ(times->size(), static_cast<size_t>(VantrelMusicModel::kMaxAdsorbRepeatCount + 1));
    EXPECT_EQ(times->front(), CMTime::zero());
    EXPECT_EQ(times->back(), platform::CMTimeMake(VantrelMusicModel::kMaxAdsorbRepeatCount, 1000000000));

    // A huge step times many repeats overflows 64 bits: the multiply stays defined.
    auto huge = mediaAt(VantrelMusicModel::make(), 0, 0, 0, 0, 0, 0);
    huge->mediaDuration = platform::CMTimeMake(1, 1000000000);
    // Each step is about half the 64-bit range, so the third multiple is already too large. The
    // test asks only that the points are valid times and leaves their values open.
    huge->startTime = platform::CMTimeMake(INT64_MAX / 2, 1000000000);
    huge->duration = sec(1);
    times = huge->adsorbTimeList();
    ASSERT_TRUE(times);
    EXPECT_EQ(times->size(), static_cast<size_t>(VantrelMusicModel::kMaxAdsorbRepeatCount + 1));
    for (const auto& t : *times) EXPECT_FALSE(t.isInvalid());

    // Each row spoils one of the two lengths and keeps the other usable, so each has to be checked
    // on its own.
    struct Special {
        std::string name;
        CMTime duration;
        CMTime mediaDuration;
    };
    const std::vector<Special> specials{
        {"unknown file length", sec(5), CMTime::invalid()},
        {"infinite item", CMTime::positiveInfinity(), sec(10)},
        {"unknown item length", CMTime::invalid(), sec(10)},
        {"indefinite item length", CMTime::indefinite(), sec(10)},
        {"infinite file length", sec(5), CMTime::positiveInfinity()},
    };
    for (const auto& s : specials) {
        auto item = VantrelMusicModel::make();
        item->duration = s.duration;
        item->mediaDuration = s.mediaDuration;
        EXPECT_FALSE(item->adsorbTimeList()) << s.name;
    }
}

}  // namespace
}  // namespace vantrel::testing
