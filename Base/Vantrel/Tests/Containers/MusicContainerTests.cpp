// The music container: its chips (speed, mute and where the mute chip lands), the fades and
// the dimmed tail over a table of cases, a real waveform from a written WAV file, late
// samples of an item it no longer shows, samples after it is gone, and no scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ContainerTestSupport.h"
#include "../Support/ContainerDataSourceStub.h"
#include "../Views/ViewTestSupport.h"
#include "../Waveform/WaveformTestSupport.h"
#include "Core/CustomView/EffecMusic/EffectAudioWaveformResource.h"
#include "Core/CustomView/EffecMusic/EffectMusicResourceCache.h"
#include "Core/CustomView/VantrelMusicContainerView.h"
#include "Core/Extension/CMTimeExtension.h"
#include "Platform/Testing/PixelProbe.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/UIPanGestureRecognizer.h"

namespace vantrel::testing {
namespace {

// The music background under black at 20 %.
constexpr Pixel kDimmed{166, 202, 134, 255};

// A host samples source whose answers wait until the test releases them.
class HeldSamplesProvider : public FakeSamplesProvider {
public:
    // Holds the completion back and calls nothing yet. An empty completion is dropped here, so
    // `release` never has to call one.
    void loadCompletion(LoadCompletion completion) override {
        if (completion) waiting.push_back(std::move(completion));
    }
    // Answers everything that was asked so far, in the order of asking. The list is moved out
    // first, so an answer that asks again adds to `waiting` and not to the list being walked.
    void release() {
        auto answers = std::move(waiting);
        waiting.clear();
        // The answer carries this provider itself, so a test can tell by comparing pointers whose
        // samples the container took.
        for (auto& answer : answers) answer(LoadResult::success(std::static_pointer_cast<AudioWaveformSamplesProvider>(
                                          weakSelf<HeldSamplesProvider>().lock())));
    }
    // Open to the tests, which count the requests still unanswered.
    std::vector<LoadCompletion> waiting;
};

// Sets up the shared state for the music tests: one data source that outlives each container, and
// a sample cache that is empty at both ends of a test.
class MusicContainerTest : public platform::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        EffectAudioWaveformResource::setInnerLoader({});
        // The cache is a shared instance that lives on between tests, so samples left by an
        // earlier one could answer a request that this test expects to wait or to load.
        EffectMusicResourceCache::sharedInstance()->resourceCache = {};
    }
    void TearDown() override {
        EffectMusicResourceCache::sharedInstance()->resourceCache = {};
        UIFixture::TearDown();
    }

    // A container at 48 points per second showing `item`, 40 points high and as wide as the item.
    std::shared_ptr<VantrelMusicContainerView> showing(const std::shared_ptr<VantrelMusicModel>& item) {
        // The order matters: the data source and the frame are in place before the item arrives,
        // because configuring already lays out the fades from them.
        auto container = VantrelMusicContainerView::make(48, CMTimeMake(1, 1));
        container->dataSource = source;
        container->setFrame(CGRect{0, 0, item->duration.seconds() * 48, 40});
        container->configModel(item);
        return container;
    }

    std::shared_ptr<ContainerDataSourceStub> source = std::make_shared<ContainerDataSourceStub>();
};

// Speeds within a small distance of 1 count as unchanged: 1.00005 hides the chip and 1.0002 shows
// it, though both read "1.0x". Mute goes by a volume of exactly 0, so 0.01 does not show it.
TEST_F(MusicContainerTest, SpeedAndMuteChips) {
    struct Case {
        double speed;
        CGFloat volume;
        bool speedShown;
        std::string speedText;
        bool muteShown;
    };
    for (const auto& c : {Case{1.00005, 1, false, "1.0x", false}, Case{1.0002, 1, true, "1.0x", false},
                          Case{0.5, 0, true, "0.5x", true}, Case{2, 0.01, true, "2.0x", false},
                          Case{1, 0, false, "1.0x", true}}) {
        SCOPED_TRACE(c.speed);
        auto item = musicAt(2, 10);
        item->musicName = "Song";
        item->speedValue = c.speed;
        item->volume = c.volume;
        auto container = showing(item);
        container->layoutIfNeeded();
        EXPECT_EQ(container->speedContainerView()->isHidden(), !c.speedShown);
        EXPECT_EQ(container->speedLabel()->text(), c.speedText);
        EXPECT_EQ(container->muteIconContainerView()->isHidden(), !c.muteShown);
        EXPECT_EQ(container->durationLabel()->text(), formattedString(item->duration));

        // Chips along the bottom, as wide as their content.
        const auto name = container->nameContainerView()->frame();
        const auto duration = container->durationContainerView()->frame();
        const auto speed = container->speedContainerView()->frame();
        // The width is padding 4, icon 10, gap 2, the text and padding 4, so 20 points plus the
        // text. The chip ends at 24 + 13 = 37, three points above the bottom.
        expectRectNear(name, {4, 24, 4 + 10 + 2 + container->nameLabel()->intrinsicContentSize().width + 4, 13});
        EXPECT_DOUBLE_EQ(duration.minX(), name.maxX() + 3);
        EXPECT_DOUBLE_EQ(duration.width(), container->durationLabel()->intrinsicContentSize().width + 8);
        // A hidden speed chip also gives up its gap, so it starts right at the end of the duration
        // chip.
        EXPECT_DOUBLE_EQ(speed.minX(), duration.maxX() + (c.speedShown ? 3 : 0));
        // The mute chip follows the last chip shown, at the first pass.
        const auto mute = container->muteIconContainerView()->frame();
        expectRectNear(mute, {(c.speedShown ? speed.maxX() : duration.maxX()) + 3, 24, 13, 13});
        EXPECT_EQ(container->muteImageView()->frame(), (CGRect{1.5, 1.5, 10, 10}));
    }
}

TEST_F(MusicContainerTest, MuteChipFollowsTheChipsContentAfterTheTextChanged) {
    auto item = musicAt(0, 10);
    item->volume = 0;
    item->speedValue = 1.5;
    auto container = showing(item);
    container->layoutIfNeeded();
    // Kept for the end of the loop, which returns to 1.5 and must find the same width again.
    const CGFloat shortSpeed = container->speedContainerView()->frame().width();

    // A longer speed text widens its chip; the mute chip moves with it at the next pass.
    for (const double speed : {12.5, 1.0, 123.5, 1.5}) {
        SCOPED_TRACE(speed);
        item->speedValue = speed;
        container->configModel(item);
        container->layoutIfNeeded();
        // At speed 1.0 the speed chip is hidden and the duration chip is the last one shown. The
        // casts give both branches the same type.
        const auto& leader = speed == 1.0 ? std::static_pointer_cast<platform::UIView>(container->durationContainerView())
                                          : std::static_pointer_cast<platform::UIView>(container->speedContainerView());
        EXPECT_DOUBLE_EQ(container->muteIconContainerView()->frame().minX(), leader->frame().maxX() + 3);
    }
    EXPECT_DOUBLE_EQ(container->speedContainerView()->frame().width(), shortSpeed);

    // Long names stop at 100 points of text.
    item->musicName = std::string(200, 'w');
    container->configModel(item);
    container->layoutIfNeeded();
    EXPECT_EQ(container->nameLabel()->frame().width(), 100);
    // The 100 points of text plus the 20 points around it.
    EXPECT_EQ(container->nameContainerView()->frame().width(), 120);
}

// Fades share the part of the item that lies before the video's end. An item from 5 to 15 s in a
// video of 12 s has 7 s, or 336 points. A fade-in of 5 s takes 240 and leaves 2 s, or 96 points,
// to the fade-out. Dragging the right handle reverses the priority: the fade-out keeps its 4 s,
// and the fade-in gets the remaining 3 s.
TEST_F(MusicContainerTest, FadesFitTheItemBeforeTheVideosEnd) {
    enum class Pan { none, left, right };
    struct Case {
        const char* name;
        double start, duration, video, fadeIn, fadeOut;
        Pan pan;
        // In the case of the shortest item both fades last 0.1 s, the same as the item's minimum
        // duration, and are hidden.
        CGFloat inWidth, outWidth;  // 0: hidden
        CGFloat fillLeft;           // where the dimmed tail starts (with a fade-out)
    };
    const std::vector<Case> cases = {
        {"past the end", 5, 10, 12, 3, 4, Pan::none, 144, 192, 336},
        {"fade-in first", 5, 10, 12, 5, 4, Pan::none, 240, 96, 336},
        {"left handle keeps the fade-in", 5, 10, 12, 5, 4, Pan::left, 240, 96, 336},
        {"right handle keeps the fade-out", 5, 10, 12, 5, 4, Pan::right, 144, 192, 336},
        {"ends before the video", 0, 10, 20, 1, 2, Pan::none, 48, 96, 480},
        {"starts at the end", 12, 4, 12, 1, 1, Pan::none, 0, 0, 0},
        {"no fade-out, no dimming", 5, 10, 12, 2, 0, Pan::none, 96, 0, 0},
        {"exactly the shortest item", 0, 10, 20, 0.1, 0.1, Pan::none, 0, 0, 0},
        {"fades longer than the item", 0, 4, 20, 3, 3, Pan::none, 144, 48, 192},
    };
    // Made once outside the loop, while the left handle is the data source's own. The two pan
    // cases differ only in the handle that carries the gesture.
    auto rightHandler = EffectHandlerView::make(EffectHandlerType::right);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source->videoDuration = seconds(c.video);
        // The data source is shared by all cases, so a gesture from the case before would still
        // set the priority.
        source->adjustingPanGesture.reset();
        if (c.pan != Pan::none) {
            auto pan = platform::UIPanGestureRecognizer::make();
            (c.pan == Pan::left ? source->leftHandler : rightHandler)->addGestureRecognizer(pan);
            source->adjustingPanGesture = pan;
        }
        auto item = musicAt(c.start, c.duration);
        item->minDuration = seconds(0.1);
        item->fadeInDuration = seconds(c.fadeIn);
        item->fadeOutDuration = seconds(c.fadeOut);
        auto container = showing(item);
        // The item's own fades never change.
        EXPECT_EQ(item->fadeInDuration, seconds(c.fadeIn));

        const auto& in = container->fadeInView();
        const auto& out = container->fadeOutView();
        const auto& fill = container->fadeOutFillView();
        EXPECT_EQ(in->isHidden(), c.inWidth == 0);
        EXPECT_EQ(out->isHidden(), c.outWidth == 0);
        // The dimmed tail follows the fade-out and not its own width. An item that ends before the
        // video has a visible tail view of width 0.
        EXPECT_EQ(fill->isHidden(), c.outWidth == 0);
        if (c.inWidth > 0) {
            EXPECT_EQ(in->frame(), (CGRect{0, 0, c.inWidth, 40}));
        }
        if (c.outWidth > 0) {
            // The fade-out ends where the tail begins: with a tail from 336 and a width of 192 it
            // starts at 144.
            EXPECT_EQ(out->frame(), (CGRect{c.fillLeft - c.outWidth, 0, c.outWidth, 40}));
            EXPECT_EQ(fill->frame(), (CGRect{c.fillLeft, 0, c.duration * 48 - c.fillLeft, 40}));
        }

        // In the picture: ramps over their extents, the dimmed tail only with a fade-out.
        auto picture = renderAtScale1(container);
        const CGFloat width = c.duration * 48;
        if (c.outWidth > 0 && c.fillLeft < width) {
            // Probes the middle of the tail at y = 6, above both the waveform and the chips. Black
            // at 20 % leaves 80 % of the green, for example 207 × 0.8 = 165.6, rounded to 166.
            platform::expectPixelNear(picture, {(c.fillLeft + width) / 2, 6}, kDimmed);
        }
        // Three outcomes are possible at the right edge: a dimmed tail, plain green without a
        // fade-out, or the fade-out's ramp reaching the edge, which must not be plain green.
        const bool dimmed = c.outWidth > 0 && c.fillLeft < width;
        if (dimmed || c.outWidth == 0) {
            platform::expectPixelNear(picture, {width - 2, 6}, dimmed ? kDimmed : kMusicGreen);
        } else {
            // The ramp ends at the item's right edge.
            EXPECT_FALSE(platform::pixelNear(picture, {width - 2, 6}, kMusicGreen));
        }
        if (c.inWidth > 0) {
            EXPECT_FALSE(platform::pixelNear(picture, {c.inWidth / 2, 20}, kMusicGreen));
        }
        if (c.outWidth > 0) {
            EXPECT_FALSE(platform::pixelNear(picture, {c.fillLeft - c.outWidth / 2, 20}, kMusicGreen));
        }
        // The undimmed stretch between the fades is probed only where there is one. With fades of
        // 48 and 96 in 480 points, 50 lies well before 382; when the fades meet at 144, the check
        // is left out.
        const CGFloat plain = c.inWidth + 2;
        if (plain < (c.outWidth > 0 ? c.fillLeft - c.outWidth : width) - 2) {
            platform::expectPixelNear(picture, {plain, 6}, kMusicGreen);
        }
        if (std::string(c.name) == "past the end") platform::writePNG(picture, "Containers/music_fades");
    }
}

// New content with the same `modelID` redraws the fades at once, but the chips wait for the next
// full configuration.
TEST_F(MusicContainerTest, FadesAreRedrawnByReplacementSettingsOnly) {
    source->videoDuration = seconds(20);
    auto item = musicAt(0, 10);
    item->musicName = "Old";
    auto container = showing(item);
    EXPECT_TRUE(container->fadeInView()->isHidden());

    auto replacement = musicAt(0, 10);
    replacement->modelID = item->modelID;
    replacement->musicName = "New";
    replacement->fadeInDuration = seconds(2);
    container->updateContentModel(replacement);
    // Two seconds at 48 points each; before the replacement the fade was hidden.
    EXPECT_EQ(container->fadeInView()->frame().width(), 96);
    EXPECT_FALSE(container->fadeInView()->isHidden());
    EXPECT_EQ(container->nameLabel()->text(), "Old");
    // Configures with the first item, not the replacement. The new name appears all the same, so
    // the first item has taken over the replacement's settings.
    container->configModel(item);
    EXPECT_EQ(container->nameLabel()->text(), "New");

    // Without a data source the fades stay as they are.
    container->dataSource.reset();
    // Would give 192 points if it were applied. The fades depend on the video's end, which only
    // the data source knows, so the old 96 stays.
    item->fadeInDuration = seconds(4);
    container->didUpdateModel();
    EXPECT_EQ(container->fadeInView()->frame().width(), 96);
}

// A WAV of two seconds: a loud first second, then silence.
std::string loudThenSilent(const std::string& folder, const std::string& name) {
    const int rate = 8000;
    std::vector<int16_t> samples(2 * rate, 0);
    // The sign flips every 4 samples, which makes a square wave with a period of 8 samples, or
    // 1000 Hz at this rate. The second half keeps the zeros it was created with.
    for (int i = 0; i < rate; ++i) samples[static_cast<size_t>(i)] = (i / 4) % 2 ? 30000 : -30000;
    const std::string path = folder + "/" + name;
    writeWav(path, 1, rate, samples);
    return path;
}

// The loud part ends one second into the file. Starting half a second in moves that border to (1 -
// 0.5) × 48 = 24 points.
TEST_F(MusicContainerTest, RealWaveformShowsOnlyOverTheLoudPart) {
    const auto path = loudThenSilent(rootFolder(), "loud_then_silent.wav");
    struct Case {
        double fileStart;  // seconds into the audio at the item's left edge
        CGFloat border;    // where the loud part ends in the container
    };
    for (const auto& c : {Case{0, 48}, Case{0.5, 24}}) {
        SCOPED_TRACE(c.fileStart);
        // Both cases use the same file, so without this the second could be served from the cache
        // and not wait for a load.
        EffectMusicResourceCache::sharedInstance()->resourceCache = {};
        auto item = musicAt(0, 2);
        item->mediaFileStartTime = seconds(c.fileStart);
        item->setAudioURL(platform::URL::fileURLWithPath(path, false));
        auto container = showing(item);
        // The view stays transparent until its samples arrive, which here needs the run loop to
        // turn.
        EXPECT_EQ(container->waveformView()->alpha(), 0);
        ASSERT_TRUE(runUntil([&] { return container->waveformView()->audioResource() != nullptr; }));
        EXPECT_EQ(container->waveformView()->alpha(), 1);

        auto picture = renderAtScale1(container);
        if (c.fileStart == 0) platform::writePNG(picture, "Containers/music_waveform");
        // Above the centre band (the waveform is 20 high around y = 20).
        for (CGFloat x = 2; x < 94; x += 2) {
            // Leaves out the points next to the border, where a part of the drawing may cover both
            // loud and silent samples.
            if (std::fabs(x - c.border) < 4) continue;
            const bool loud = x < c.border;
            // Works both ways: green is required over the loud part and forbidden over the silent
            // one.
            EXPECT_EQ(platform::pixelNear(picture, {x, 13}, kLineGreen, 12), loud) << "x = " << x;
        }
    }
}

// Uses two held sources to choose the order of the answers. What counts is the item shown when an
// answer arrives, not which answer comes last.
TEST_F(MusicContainerTest, LateSamplesOfAnotherItemAreDropped) {
    auto first = musicAt(0, 4);
    auto second = musicAt(0, 4);
    auto firstSource = platform::make<HeldSamplesProvider>();
    auto secondSource = platform::make<HeldSamplesProvider>();
    first->setSamplesProvider(firstSource);
    second->setSamplesProvider(secondSource);

    auto container = showing(first);
    // Both requests are now waiting, and only the second belongs to the item shown.
    container->configModel(second);
    EXPECT_EQ(container->waveformView()->alpha(), 0);

    // The first item's answer comes last but is not the item shown.
    secondSource->release();
    EXPECT_EQ(container->waveformView()->audioResource(), secondSource);
    EXPECT_EQ(container->waveformView()->alpha(), 1);
    firstSource->release();
    // The late answer was delivered, but the resource must still be the second source.
    EXPECT_EQ(container->waveformView()->audioResource(), secondSource);

    // The first item's answer arriving while the second still waits leaves the view hidden.
    container->configModel(first);
    // Showing the first item and then the second again leaves one new request waiting with each
    // source.
    container->configModel(second);
    firstSource->release();
    EXPECT_EQ(container->waveformView()->alpha(), 0);
    secondSource->release();
    EXPECT_EQ(container->waveformView()->audioResource(), secondSource);

    // The same item, reconfigured: its drawing is cleared, the view stays shown, and either
    // answer applies.
    renderAtScale1(container);
    container->configModel(second);
    EXPECT_EQ(container->waveformView()->alpha(), 1);
    // The drawing made just before must be gone, so that no old waveform stands in while the
    // samples are asked for again.
    EXPECT_EQ(container->waveformView()->drawingLayerForTesting(), nullptr);
    container->configModel(second);
    // Each of the two configurations asked once, and both answers are still held.
    ASSERT_EQ(secondSource->waiting.size(), 2u);
    secondSource->release();
    EXPECT_EQ(container->waveformView()->audioResource(), secondSource);
    EXPECT_EQ(container->waveformView()->alpha(), 1);
}

TEST_F(MusicContainerTest, SamplesAfterTheContainerIsGoneDoNothing) {
    auto item = musicAt(0, 4);
    auto samples = platform::make<HeldSamplesProvider>();
    item->setSamplesProvider(samples);
    auto container = showing(item);
    // Lets the test see whether anything else still holds the container once the local pointer is
    // dropped.
    std::weak_ptr<VantrelMusicContainerView> weak = container;
    container.reset();
    // The request is still pending here, so this proves that a waiting completion does not keep
    // the container alive.
    EXPECT_TRUE(weak.expired());
    samples->release();
    // Runs work that the answers may have queued, so that a late use of the container would happen
    // inside this test.
    runUntilIdle();
    // Confirms that the answers were really given out and the test did not pass for lack of a
    // request.
    EXPECT_TRUE(samples->waiting.empty());
}

// The container first shows its fades at a valid scale, so the unusable one has to take them away.
// Rate and offset of the waveform must become 0 and not infinite or undefined.
TEST_F(MusicContainerTest, NoScaleDrawsNoFadesNorWaveformUntilAValidOne) {
    source->videoDuration = seconds(20);
    for (const auto& scale : noScales()) {
        SCOPED_TRACE(scale.name);
        auto item = musicAt(0, 10);
        item->fadeInDuration = seconds(2);
        item->fadeOutDuration = seconds(2);
        item->mediaFileStartTime = seconds(1);
        auto container = showing(item);
        container->updatePerThumbWidth(scale.width, scale.duration, false);
        container->layoutIfNeeded();
        EXPECT_TRUE(container->fadeInView()->isHidden());
        EXPECT_TRUE(container->fadeOutView()->isHidden());
        EXPECT_EQ(container->fadeInView()->frame().width(), 0);
        EXPECT_EQ(container->waveformView()->contentWidthPerSeconds(), 0);
        EXPECT_EQ(container->waveformView()->contentOffsetX(), 0);

        container->updatePerThumbWidth(48, CMTimeMake(1, 1), false);
        container->layoutIfNeeded();
        EXPECT_EQ(container->fadeInView()->frame().width(), 96);
        // The item is 480 points wide and ends before the video does, so the fade-out of 2 s takes
        // the last 96 points, from 384.
        EXPECT_EQ(container->fadeOutView()->frame(), (CGRect{384, 0, 96, 40}));
        EXPECT_EQ(container->waveformView()->contentWidthPerSeconds(), 48);
        // The audio starts one second into its file, which is one second of width at this scale.
        EXPECT_EQ(container->waveformView()->contentOffsetX(), 48);
    }
}

}  // namespace
}  // namespace vantrel::testing
