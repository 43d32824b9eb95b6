// The music-box container: the merged lines of its music items (on the path and in the
// picture), lines past its width, no list versus an empty one, its name chip in both
// states, and scales that are no scale.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ContainerTestSupport.h"
#include "../Support/ContainerDataSourceStub.h"
#include "../Views/ViewTestSupport.h"
#include "Core/CustomView/VantrelMusicBoxContainerView.h"
#include "Core/Extension/UIColorExtension.h"
#include "Core/Extension/UIImageExtension.h"
#include "Core/Model/EffectModel/VantrelMusicBoxModel.h"
#include "Platform/Testing/PixelProbe.h"
#include "Platform/Testing/UIFixture.h"

namespace vantrel::testing {
namespace {

using MusicBoxContainerTest = platform::UIFixture;


// One music item's place on the timeline, in seconds.
struct Span {
    double start;
    double duration;
};

// Builds a box whose music items follow `spans` in the given order, unsorted and unmerged, so that
// ordering and merging are left to the code under test.
std::shared_ptr<VantrelMusicBoxModel> boxOf(const std::vector<Span>& spans) {
    auto box = VantrelMusicBoxModel::make();
    box->startTime = seconds(2);  // the lines do not start at the box
    box->duration = seconds(10);
    box->emptytitle = "";
    box->normalTitle = "";
    std::vector<std::shared_ptr<VantrelMusicModel>> music;
    for (const auto& span : spans) music.push_back(musicAt(span.start, span.duration));
    box->musicModels = music;
    return box;
}

// A container at 48 points per second. The width is chosen by the caller and need not match the
// box's duration, which lets a test put lines beyond the edge.
std::shared_ptr<VantrelMusicBoxContainerView> boxContainer(const std::shared_ptr<VantrelMusicBoxModel>& box,
                                                           CGFloat width) {
    auto container = VantrelMusicBoxContainerView::make(48, CMTimeMake(1, 1));
    container->setFrame(CGRect{0, 0, width, 30});
    container->configModel(box);
    return container;
}

// Seconds turn into points at 48 each. Spans 0–4 and 3–6 overlap and give one line of 6 × 48 =
// 288; spans that only touch also merge. A pause of half a second keeps two lines: 0 to 192, and
// from 4.5 × 48 = 216 for 72 points. The result is sorted by start, and of two spans with the same
// start the longer one sets the end.
TEST_F(MusicBoxContainerTest, SpansMergeIntoLinesFromTheTimelinesStart) {
    using Segment = CollectionWaveformView::Segment;
    struct Case {
        const char* name;
        std::vector<Span> spans;
        // Start and width of each expected line, in points.
        std::vector<Segment> merged;
    };
    const std::vector<Case> cases = {
        {"overlapping", {{0, 4}, {3, 3}}, {{0, 288}}},
        {"touching", {{0, 4}, {4, 2}}, {{0, 288}}},
        {"apart", {{0, 4}, {4.5, 1.5}}, {{0, 192}, {216, 72}}},
        {"inside", {{0, 10}, {2, 1}}, {{0, 480}}},
        {"out of order", {{5, 1}, {1, 1}}, {{48, 48}, {240, 48}}},
        {"same start", {{3, 1}, {3, 0.5}, {1, 0.5}}, {{48, 24}, {144, 48}}},
        {"one", {{3, 1}}, {{144, 48}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = boxOf(c.spans);
        // The longest case ends at 480 points, so at a width of 500 no line is cut.
        auto container = boxContainer(box, 500);
        // Checks the merging on its own first; the path and the picture below must then agree with
        // the same segments.
        EXPECT_EQ(container->waveformView()->mergeOverlappingSegments(*box->musicModels), c.merged);

        auto picture = renderAtScale1(container);
        // The layer is read after rendering because drawing is what fills it. A failed assertion
        // here ends the test before the null layer is used.
        ASSERT_TRUE(container->waveformView()->drawingLayerForTesting());
        const auto lines = linesOf(*container->waveformView()->drawingLayerForTesting());
        // Must hold before the loop, which uses one index for both lists.
        ASSERT_EQ(lines.size(), c.merged.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].from, (platform::CGPoint{c.merged[i].x, 14}));
            EXPECT_EQ(lines[i].to, (platform::CGPoint{c.merged[i].x + c.merged[i].width, 14}));
            platform::expectPixelNear(picture, {c.merged[i].x + c.merged[i].width / 2, 14}, kLineGreen);
            // The stroke is two points thick, centred on y = 14.
            platform::expectPixelNear(picture, {c.merged[i].x + c.merged[i].width / 2, 11}, kBoxGrey);
            if (i + 1 < lines.size()) {
                // The middle of the pause between two lines, for example (192 + 216) / 2 = 204.
                // That is 12 points from either end, well clear of the round caps, which reach one
                // point past each end.
                const CGFloat gap = (c.merged[i].x + c.merged[i].width + c.merged[i + 1].x) / 2;
                platform::expectPixelNear(picture, {gap, 14}, kBoxGrey);
            }
        }
        if (std::string(c.name) == "apart") platform::writePNG(picture, "Containers/music_box_lines");
    }
}

// At a width of 200 the third span starts at 5.5 × 48 = 264 and gets no line at all, while the
// second keeps its full length on the path.
TEST_F(MusicBoxContainerTest, LinesPastTheWidthAndNoListVersusAnEmptyOne) {
    // 0–48 is drawn, 168–240 starts inside and is cut at the edge, 264 starts outside.
    auto box = boxOf({{0, 1}, {3.5, 1.5}, {5.5, 0.5}});
    auto container = boxContainer(box, 200);
    auto picture = renderAtScale1(container);
    const auto& shape = container->waveformView()->drawingLayerForTesting();
    ASSERT_TRUE(shape);
    ASSERT_EQ(linesOf(*shape).size(), 2u);
    // The path runs on to 240 although the view ends at 200, so the cut happens when the layer is
    // shown and not in the path.
    EXPECT_EQ(linesOf(*shape)[1].to.x, 240);
    EXPECT_EQ(shape->lineCap, platform::CAShapeLayerLineCap::round);
    EXPECT_EQ(shape->lineWidth, 2);
    platform::expectPixelNear(picture, {198, 14}, kLineGreen);
    platform::expectPixelNear(picture, {30, 14}, kLineGreen);

    // No list: the lines drawn before stay, on the same layer.
    box->musicModels.reset();
    // The box was changed in place, so the container has to be told to read it again.
    container->didUpdateModel();
    picture = renderAtScale1(container);
    EXPECT_EQ(container->waveformView()->drawingLayerForTesting(), shape);
    EXPECT_EQ(linesOf(*shape).size(), 2u);
    platform::expectPixelNear(picture, {30, 14}, kLineGreen);

    // An empty list clears them.
    box->musicModels = std::vector<std::shared_ptr<VantrelMusicModel>>{};
    container->didUpdateModel();
    picture = renderAtScale1(container);
    EXPECT_EQ(container->waveformView()->drawingLayerForTesting(), shape);
    // The layer itself stays; only its path loses the lines.
    EXPECT_TRUE(linesOf(*shape).empty());
    // The same point was green before the list was emptied.
    platform::expectPixelNear(picture, {30, 14}, kBoxGrey);
}

// The chip starts 6 points in and fills the height of 30. The icon is centred in it at (30 - 15) /
// 2 = 7.5, and the label takes the remaining 120 - 19 = 101 points.
TEST_F(MusicBoxContainerTest, NameChipShowsTheEmptyAndTheNormalBox) {
    auto box = boxOf({{0, 1}});
    box->emptytitle = "No music";
    box->normalTitle = "Box of songs";
    auto container = boxContainer(box, 300);
    container->layoutIfNeeded();
    EXPECT_EQ(container->nameContainerView()->frame(), (CGRect{6, 0, 120, 30}));
    EXPECT_EQ(container->musicIcon()->frame(), (CGRect{0, 7.5, 15, 15}));
    EXPECT_EQ(container->nameLabel()->frame(), (CGRect{19, 2, 101, 26}));
    EXPECT_EQ(container->layer()->borderWidth(), 0);

    struct State {
        bool empty;
        std::string title;
        std::shared_ptr<const platform::UIColor> colour;
        const char* icon;
    };
    for (const auto& state : {State{true, "No music", rgba(153, 153, 153, 1), "icon_effect_music_box_empty"},
                              State{false, "Box of songs", platform::UIColor::black(), "icon_effect_music_box_normal"}}) {
        SCOPED_TRACE(state.title);
        // The flag alone selects title, colour and icon: the box holds one music item in both
        // rounds.
        box->isMusicEmety = state.empty;
        container->didUpdateModel();
        EXPECT_EQ(container->nameLabel()->text(), state.title);
        EXPECT_TRUE(platform::isEqual(container->nameLabel()->textColor(), state.colour));
        EXPECT_TRUE(samePixels(container->musicIcon()->image(), imageNamed(state.icon)));
    }
    // Guards the icon checks above: if both images were equal, the wrong icon would pass
    // unnoticed.
    EXPECT_FALSE(samePixels(imageNamed("icon_effect_music_box_empty"), imageNamed("icon_effect_music_box_normal")));

    // Another kind of item: only the base configuration runs; the chip keeps its name.
    container->configModel(itemOfType(VantrelType::music));
    // The loop ended with the normal state, so its title is the one that must remain.
    EXPECT_EQ(container->nameLabel()->text(), "Box of songs");
}

// A scale that cannot be used must clear the path and not place lines at zero or at a value that
// is not a number, and a later valid scale must bring them back without a new configuration.
TEST_F(MusicBoxContainerTest, NoScaleDrawsNoLinesUntilAValidOne) {
    for (const auto& scale : noScales()) {
        SCOPED_TRACE(scale.name);
        auto container = boxContainer(boxOf({{0, 2}, {4, 1}}), 300);
        container->updatePerThumbWidth(scale.width, scale.duration, false);
        auto picture = renderAtScale1(container);
        // The layer must exist even with nothing to draw, because the next line dereferences it.
        ASSERT_TRUE(container->waveformView()->drawingLayerForTesting());
        EXPECT_TRUE(linesOf(*container->waveformView()->drawingLayerForTesting()).empty());
        // A zero-length line with round caps would still leave a dot at the start.
        platform::expectPixelNear(picture, {1, 14}, kBoxGrey);

        // At 24 points per second the spans become 0 to 48 and 96 to 120, so the probe at 30 falls
        // on the first line.
        container->updatePerThumbWidth(24, CMTimeMake(1, 1), false);
        picture = renderAtScale1(container);
        EXPECT_EQ(linesOf(*container->waveformView()->drawingLayerForTesting()).size(), 2u);
        platform::expectPixelNear(picture, {30, 14}, kLineGreen);
    }
}

}  // namespace
}  // namespace vantrel::testing
