// View animations complete on the manual clock; impact feedback is recorded.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/UIImpactFeedbackGenerator.h"
#include "Platform/UIKit/UIView.h"

namespace platform {
namespace {

class AnimationTest : public UIFixture {};

TEST_F(AnimationTest, ChangesApplyAtOnceAndCompletionsFireExactlyAtTheirTime) {
    auto view = UIView::make({0, 0, 10, 10});
    std::vector<std::pair<std::string, double>> completions;
    // Started at clock time 0 with no delay, so this completion falls due at 0.3.
    UIView::animateWithDuration(0.3, [&] { view->setAlpha(0); },
                                [&](bool finished) {
                                    EXPECT_TRUE(finished);
                                    completions.emplace_back("plain", clock->now());
                                });
    EXPECT_EQ(view->alpha(), 0);  // the animations ran inside the call
    // The delay is added to the duration: 0.5 + 0.2 makes this completion due at 0.7.
    UIView::animateWithDuration(0.2, 0.5, UIViewAnimationOptions::curveEaseOut, [&] { view->setAlpha(1); },
                                [&](bool) { completions.emplace_back("delayed", clock->now()); });
    // A zero duration still defers the completion until the clock is advanced, which is why the
    // list is expected to be empty right after this call.
    UIView::animateWithDuration(0, [] {}, [&](bool) { completions.emplace_back("instant", clock->now()); });
    EXPECT_TRUE(completions.empty());  // never inside the call

    // Stops just short of 0.3, so the zero-duration completion is the one that can have run; the
    // next 0.01 lands on the boundary itself.
    advance(0.29);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].first, "instant");
    advance(0.01);
    ASSERT_EQ(completions.size(), 2u);
    EXPECT_EQ(completions[1], (std::pair<std::string, double>{"plain", 0.3}));
    // The clock is now at 0.3 + 0.39 = 0.69, still short of 0.7.
    advance(0.39);
    EXPECT_EQ(completions.size(), 2u);
    advance(0.01);
    ASSERT_EQ(completions.size(), 3u);
    EXPECT_EQ(completions[2].first, "delayed");
    // The clock got here by adding 0.29, 0.01, 0.39 and 0.01, which need not sum to exactly 0.7 in
    // floating point, hence the tolerance.
    EXPECT_NEAR(completions[2].second, 0.7, 1e-12);
}

TEST_F(AnimationTest, ImpactsAreRecordedWithStyleAndClockTime) {
    auto light = UIImpactFeedbackGenerator::make(UIImpactFeedbackStyle::light);
    auto heavy = UIImpactFeedbackGenerator::make(UIImpactFeedbackStyle::heavy);
    light->prepare();
    EXPECT_TRUE(UIImpactFeedbackGenerator::recordedImpacts().empty());
    light->impactOccurred();
    advance(1.5);
    heavy->impactOccurred();
    using Impact = UIImpactFeedbackGenerator::Impact;
    // Both generators write to one static list in call order. The clock starts at 0 and moves
    // once, by 1.5.
    EXPECT_EQ(UIImpactFeedbackGenerator::recordedImpacts(),
              (std::vector<Impact>{{UIImpactFeedbackStyle::light, 0}, {UIImpactFeedbackStyle::heavy, 1.5}}));
}

}  // namespace
}  // namespace platform
