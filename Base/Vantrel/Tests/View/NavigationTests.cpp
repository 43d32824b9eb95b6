// Putting a time, an item's start or its end under the playhead: the exact end time reported,
// the 1-point stop inside the track, the player's own time deciding whether a seek is needed,
// completions run at once or after the scroll's end, a replaced completion never run, and the
// choice of start or end for an item the playhead is inside of.
#include <gtest/gtest.h>

#include "../Support/VantrelViewFixture.h"
#include "Core/Constants/VantrelConstants.h"

namespace vantrel::testing {
namespace {

using platform::CMTime;
using platform::CMTimeMake;
using State = VantrelViewDraggingState;

class NavigationTest : public VantrelViewFixture {
protected:
    // A 10 s video 1000 points wide (one point is 10 ms): a [2, 4) inside the track, z [8, 10)
    // at its end.
    void showItems() {
        makeView();
        view->setPerThumbWidth(100);
        show({10}, {makeItem("a", 2, 2), makeItem("z", 8, 2)});
        recorder->clear();
    }
    // Puts the playhead at a content x quietly.
    void playheadAt(double x) {
        view->updateWithContentOffsetX(x - collection().contentInset().left, false, true, true);
        runUntilIdle();
        recorder->clear();
    }
};

TEST_F(NavigationTest, StartAndEndScrolls) {
    struct Case {
        const char* what;
        std::string id;
        bool toEnd;
        double playheadFrom;            // content x
        std::optional<CMTime> player;   // the host's playback time
        double playheadTo;              // content x of the playhead afterwards
        std::optional<CMTime> endSeek;  // none: nothing sent
        bool completionAtOnce;
    };
    const CMTime lastFrame = ms(10000) - CMTimeMake(1, 600);
    // As the view computes it from a's own times.
    const CMTime beforeEnd = platform::CMTimeMakeWithSeconds(4, 600) - VantrelPrecision();
    for (const Case& c : {
             Case{"start, playhead and player there", "a", false, 200, ms(2000), 200, std::nullopt, true},
             Case{"start, playhead there, no player time", "a", false, 200, std::nullopt, 200, std::nullopt, true},
             Case{"start, playhead there, player elsewhere", "a", false, 200, ms(7000), 200, ms(2000), false},
             Case{"start from elsewhere", "a", false, 600, std::nullopt, 200, ms(2000), false},
             Case{"start from elsewhere, player at the start", "a", false, 600, ms(2000), 200, std::nullopt, false},
             Case{"end inside the track: 1 point and 1 ms before", "a", true, 0, ms(0), 399, beforeEnd, false},
             Case{"end inside, already there with the player", "a", true, 399, beforeEnd, 399, std::nullopt, true},
             Case{"end at the track end: the exact end", "z", true, 0, std::nullopt, 1000, lastFrame, false},
         }) {
        showItems();
        playheadAt(c.playheadFrom);
        source->playbackTime = c.player;
        int completions = 0;
        auto completion = [&] { ++completions; };
        if (c.toEnd) {
            view->scrollToEffectEndPositionWithModelID(c.id, false, false, false, completion);
        } else {
            view->scrollToEffectStartPositionWithModelID(c.id, false, false, false, completion);
        }
        EXPECT_EQ(completions, c.completionAtOnce ? 1 : 0) << c.what;
        runUntilIdle();
        EXPECT_EQ(completions, 1) << c.what;
        EXPECT_DOUBLE_EQ(playheadX(), c.playheadTo) << c.what;
        const auto seeks = takeSeeks();
        if (c.endSeek) {
            ASSERT_FALSE(seeks.empty()) << c.what;
            EXPECT_EQ(seeks.back().state, State::end) << c.what;
            EXPECT_NEAR(seeks.back().time.seconds(), c.endSeek->seconds(), 1e-9) << c.what;
        } else {
            EXPECT_TRUE(seeks.empty()) << c.what;
        }
        // The target is used up: a later finger-free set reports the playhead itself.
        view->updateWithContentOffsetX(collection().contentOffset().x - 50, false, false, false);
        const auto later = takeSeeks();
        ASSERT_FALSE(later.empty()) << c.what;
        EXPECT_NE(later.back().time, c.endSeek.value_or(CMTime::invalid())) << c.what;
        view->removeFromSuperview();
    }
}

TEST_F(NavigationTest, AnimatedScrollRunsOnlyTheNewestCompletionAfterItsEnd) {
    showItems();
    std::vector<std::string> order;
    view->scrollToEffectStartPositionWithModelID("z", true, false, false, [&] { order.push_back("z"); });
    advance(0.1);
    view->scrollToEffectStartPositionWithModelID("a", true, false, false, [&] { order.push_back("a"); });
    EXPECT_TRUE(order.empty());
    advance(1);
    runUntilIdle();
    EXPECT_EQ(order, std::vector<std::string>{"a"});
    EXPECT_DOUBLE_EQ(playheadX(), 200);
    const auto seeks = takeSeeks();
    ASSERT_FALSE(seeks.empty());
    EXPECT_EQ(seeks.back().state, State::end);
    EXPECT_EQ(seeks.back().time, ms(2000));
}

TEST_F(NavigationTest, MissingItemsRunTheCompletionAtOnce) {
    showItems();
    int completions = 0;
    view->scrollToEffectStartPositionWithModelID("nope", true, false, false, [&] { ++completions; });
    view->scrollToEffectEndPositionWithModelID("nope", true, false, false, [&] { ++completions; });
    view->scrollToEffectInsideWithModelID("nope", true, false, [&] { ++completions; });
    EXPECT_EQ(completions, 3);
    view->scrollToEffectInsideWithModelID("nope", true, false, nullptr);
    view->scrollToEffectStartPositionWithModelID("nope", true, false, false, nullptr);
    EXPECT_FALSE(view->isScrolling());
    runUntilIdle();
    EXPECT_TRUE(recorder->log.empty());
}

TEST_F(NavigationTest, InsideChoosesTheEndTheStartOrNothing) {
    struct Case {
        const char* what;
        double playheadFrom;  // content x
        double playheadTo;    // content x
        bool completionAtOnce;
    };
    for (const Case& c : {
             Case{"after the item", 600, 399, false},
             Case{"within 1 point of its end", 399.5, 399, false},
             Case{"before the item", 50, 200, false},
             Case{"within 1 point of its start", 200.5, 200, false},
             Case{"in the middle", 300, 300, true},
         }) {
        showItems();
        playheadAt(c.playheadFrom);
        int completions = 0;
        view->scrollToEffectInsideWithModelID("a", false, false, [&] { ++completions; });
        EXPECT_EQ(completions, c.completionAtOnce ? 1 : 0) << c.what;
        runUntilIdle();
        EXPECT_EQ(completions, 1) << c.what;
        EXPECT_NEAR(playheadX(), c.playheadTo, 1e-9) << c.what;
        if (c.completionAtOnce) {
            EXPECT_TRUE(recorder->seeks.empty()) << c.what;
        }
        view->removeFromSuperview();
    }
}

TEST_F(NavigationTest, TimeUnderThePlayhead) {
    showItems();
    view->scrollToMillisecondAnimated(ms(5000), false, true);
    EXPECT_DOUBLE_EQ(playheadX(), 500);
    EXPECT_TRUE(recorder->seeks.empty());
    view->scrollToMillisecondAnimated(ms(7500), true, false);
    advance(1);
    runUntilIdle();
    EXPECT_DOUBLE_EQ(playheadX(), 750);
    const auto seeks = takeSeeks();
    ASSERT_FALSE(seeks.empty());
    EXPECT_EQ(seeks.back().state, State::end);
    EXPECT_EQ(seeks.back().time, ms(7500));
    // Times that are no number move nothing.
    for (const CMTime& bad : {CMTime::invalid(), CMTime::positiveInfinity(), CMTime::indefinite()}) {
        view->scrollToMillisecondAnimated(bad, false, false);
        EXPECT_DOUBLE_EQ(playheadX(), 750);
    }
}

}  // namespace
}  // namespace vantrel::testing
