// The waveform view with a provider the test controls: the counts it asks for, the paths it
// builds command by command, when it renders, loop rendering and the inputs it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Core/CustomView/EffecMusic/EffectAudioWaveformView.h"
#include "Platform/CoreGraphics/CGPathElement.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/UIScreen.h"
#include "WaveformTestSupport.h"

namespace vantrel::testing {
namespace {

using platform::CGPathElement;
using platform::CGPathElementType;
using platform::CGPoint;
using platform::CGRect;
using Style = EffectAudioWaveformStyle;

CGPathElement M(double x, double y) { return {CGPathElementType::moveToPoint, {CGPoint{x, y}}}; }
CGPathElement L(double x, double y) { return {CGPathElementType::addLineToPoint, {CGPoint{x, y}}}; }
CGPathElement Z() { return {CGPathElementType::closeSubpath, {}}; }

class WaveformViewTest : public platform::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        provider->seconds = 5;
        provider->values = std::vector<float>{2, 4, 10, 6, 8};
    }

    // A 4 × 20 view drawing the five values over 10 points (2 points per second).
    std::shared_ptr<EffectAudioWaveformView> viewWith(Style style) {
        auto view = EffectAudioWaveformView::make(CGRect{0, 0, 4, 20});
        view->style = style;
        if (style == Style::fill) view->standardContentWidthPerSeconds = 2;
        view->updateContentWidth(0, 2);
        view->setAudioResource(provider);
        return view;
    }

    // Runs the display pass and returns the drawn path's elements.
    std::vector<CGPathElement> draw(EffectAudioWaveformView& view) {
        view.layer()->displayIfNeeded();
        const auto& shape = view.drawingLayerForTesting();
        if (!shape || !shape->path) return {};
        return shape->path->elements();
    }

    std::shared_ptr<FakeSamplesProvider> provider = platform::make<FakeSamplesProvider>();
};

TEST_F(WaveformViewTest, LineStrokesEachVisibleValueAroundTheCentre) {
    auto view = viewWith(Style::line);
    EXPECT_TRUE(view->isRendering());
    // Peak 10 over half the height 10: one point per unit. Two values fit in 4 points.
    EXPECT_EQ(draw(*view), (std::vector<CGPathElement>{M(2, 8), L(2, 12), M(4, 6), L(4, 14)}));
    EXPECT_FALSE(view->isRendering());

    const auto& shape = view->drawingLayerForTesting();
    EXPECT_EQ(shape->lineWidth, 1);
    EXPECT_EQ(shape->lineCap, platform::CAShapeLayerLineCap::round);
    ASSERT_TRUE(shape->fillColor);
    EXPECT_EQ(shape->fillColor->alpha(), 0);
    ASSERT_TRUE(shape->strokeColor);
    EXPECT_NEAR(shape->strokeColor->red(), 156 / 255.0, 1e-9);
    EXPECT_EQ(shape->contentsScale(), platform::UIScreen::main()->scale());
    EXPECT_EQ(shape->superlayer(), view->layer());

    // Scrolled by 3 points = 1.5 values: the first bar is half out to the left.
    view->setContentOffsetX(3);
    EXPECT_EQ(draw(*view), (std::vector<CGPathElement>{M(1, 6), L(1, 14), M(3, 0), L(3, 20)}));
    EXPECT_EQ(view->drawingLayerForTesting(), shape);  // one layer, reused
}

TEST_F(WaveformViewTest, FillOutlinesWithAndWithoutCarryingTheLastLevel) {
    auto view = viewWith(Style::fill);
    view->setContentOffsetX(3);
    // Top edge over values 1 and 2, on to the right edge, back along the bottom.
    EXPECT_EQ(draw(*view), (std::vector<CGPathElement>{M(-1, 10), L(1, 6), L(3, 0), L(4, 0), L(4, 20), L(3, 20),
                                                        L(1, 14), Z()}));
    const auto& shape = view->drawingLayerForTesting();
    ASSERT_TRUE(shape->fillColor);
    EXPECT_NEAR(shape->fillColor->green(), 215 / 255.0, 1e-9);
    EXPECT_FALSE(shape->strokeColor);

    view->fillEnd = false;
    view->setNeedsDisplay();
    EXPECT_EQ(draw(*view), (std::vector<CGPathElement>{M(-1, 10), L(1, 6), L(3, 0), L(1, 14), Z()}));

    // The level is carried on when the bar before the last starts left of the edge ...
    view->fillEnd = true;
    view->setContentOffsetX(0);
    EXPECT_EQ(draw(*view), (std::vector<CGPathElement>{M(0, 10), L(2, 8), L(4, 6), L(4, 6), L(4, 14), L(4, 14),
                                                        L(2, 12), Z()}));
    // ... and not when wider bars put it at the edge already.
    view->lineWidth = 3;
    view->setNeedsDisplay();
    EXPECT_EQ(draw(*view), (std::vector<CGPathElement>{M(0, 10), L(4, 8), L(8, 6), L(8, 14), L(4, 12), Z()}));
}

TEST_F(WaveformViewTest, FillComputesAmplitudesOnceAtTheStandardScaleAndLineAtEveryZoom) {
    // A ten-second clip in the music container: 46 × 10 ÷ 2 = 230 amplitudes.
    provider->seconds = 10;
    provider->values = std::vector<float>(230, 1.0f);
    auto fill = EffectAudioWaveformView::make(CGRect{0, 0, 100, 30});
    fill->style = Style::fill;
    fill->standardContentWidthPerSeconds = 46;
    fill->setAudioResource(provider);
    fill->updateContentWidth(460, 46);
    fill->updateContentWidth(920, 92);
    ASSERT_EQ(provider->requests.size(), 1u);
    EXPECT_EQ(provider->requests[0].count, 230);
    EXPECT_EQ(provider->requests[0].type, EffectAudioWaveformType::linear);
    // Zoomed to 92 points per second the bars are 2 wide with 2-point gaps.
    draw(*fill);
    const auto& elements = fill->drawingLayerForTesting()->path->elements();
    ASSERT_GT(elements.size(), 2u);
    EXPECT_EQ(elements[1].points[0].x - elements[0].points[0].x, 4);

    provider->requests.clear();
    auto line = EffectAudioWaveformView::make(CGRect{0, 0, 100, 30});
    line->setAudioResource(provider);        // 0 points per second: count 0
    line->updateContentWidth(460, 46);
    line->updateContentWidth(920, 92);
    line->updateContentWidth(920, 92);       // unchanged: nothing
    std::vector<int64_t> counts;
    for (const auto& request : provider->requests) counts.push_back(request.count);
    EXPECT_EQ(counts, (std::vector<int64_t>{0, 230, 460}));
}

TEST_F(WaveformViewTest, RendersOnlyWhenOffsetOrSizeChange) {
    auto view = viewWith(Style::fill);
    draw(*view);
    view->setContentOffsetX(3);
    EXPECT_TRUE(view->layer()->needsDisplay());
    EXPECT_TRUE(view->isRendering());
    draw(*view);
    view->setContentOffsetX(3);
    EXPECT_FALSE(view->layer()->needsDisplay());
    EXPECT_FALSE(view->isRendering());
    view->updateContentWidth(0, 2);
    EXPECT_FALSE(view->layer()->needsDisplay());
    view->updateContentWidth(1, 2);
    EXPECT_TRUE(view->layer()->needsDisplay());
    EXPECT_EQ(provider->requests.size(), 1u);  // fill: never re-sampled
}

TEST_F(WaveformViewTest, LoopRenderingRepeatsTheAmplitudesOverTheContent) {
    provider->values = std::vector<float>{1, 2, 3, 4};
    auto view = EffectAudioWaveformView::make(CGRect{0, 0, 100, 8});
    view->isLoopRender = true;
    view->updateContentWidth(25, 2);  // the audio is 10 points wide: R = 2.5
    view->setAudioResource(provider);
    const auto elements = draw(*view);
    // Twice the list, then its first half; the last of the ten values is not drawn.
    std::vector<double> halfHeights;
    for (size_t i = 0; i + 1 < elements.size(); i += 2) halfHeights.push_back(4 - elements[i].points[0].y);
    EXPECT_EQ(halfHeights, (std::vector<double>{1, 2, 3, 4, 1, 2, 3, 4, 1}));

    // A fixed content width never repeats.
    view->isFixedContentWidth = true;
    view->setNeedsDisplay();
    EXPECT_EQ(draw(*view).size(), 2u * 3);

    // A repeat factor past any count, over an empty list: nothing is drawn.
    view->isFixedContentWidth = false;
    provider->values = std::vector<float>{};
    view->setAudioResource(provider);
    view->updateContentWidth(1e300, 2);
    EXPECT_TRUE(draw(*view).empty());
    EXPECT_FALSE(view->isRendering());
}

TEST_F(WaveformViewTest, DegenerateListsDrawNothingOrFlatBars) {
    provider->values = std::vector<float>{7};
    auto line = viewWith(Style::line);
    EXPECT_TRUE(draw(*line).empty());  // one value: start and end index are both 0
    EXPECT_FALSE(line->isRendering());

    // Every value on the zero line: factor 0.
    provider->values = std::vector<float>{0, 0, 0, 0, 0};
    line->setAudioResource(provider);
    EXPECT_EQ(draw(*line), (std::vector<CGPathElement>{M(2, 10), L(2, 10), M(4, 10), L(4, 10)}));
    auto fill = viewWith(Style::fill);
    EXPECT_EQ(draw(*fill), (std::vector<CGPathElement>{M(0, 10), L(2, 9), L(4, 9), L(4, 9), L(4, 11), L(4, 11),
                                                        L(2, 11), Z()}));  // 2 × minHeight high

    // The logarithmic zero line is the noise floor.
    provider->values = std::vector<float>{-50, -25, 0, -50, -50};
    auto decibels = EffectAudioWaveformView::make(CGRect{0, 0, 6, 20});
    decibels->type = EffectAudioWaveformType::logarithmic;
    decibels->updateContentWidth(0, 3);  // T = 15: 2 of the 5 values fit
    decibels->setAudioResource(provider);
    EXPECT_EQ(provider->requests.back().type, EffectAudioWaveformType::logarithmic);
    EXPECT_EQ(draw(*decibels), (std::vector<CGPathElement>{M(2, 10), L(2, 10), M(4, 5), L(4, 15)}));
}

TEST_F(WaveformViewTest, BadDurationsGiveNoSamplesAndNoPath) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double seconds : {std::nan(""), 0.0, -3.0, inf, 1e300}) {
        SCOPED_TRACE(seconds);
        provider->seconds = 5;
        provider->values = std::vector<float>{2, 4, 10, 6, 8};
        auto view = viewWith(Style::line);
        ASSERT_FALSE(draw(*view).empty());
        provider->requests.clear();
        provider->seconds = seconds;
        view->setAudioResource(provider);
        EXPECT_TRUE(provider->requests.empty());
        EXPECT_FALSE(view->samplesForTesting());
        EXPECT_FALSE(view->isRendering());
        EXPECT_TRUE(draw(*view).empty());
    }

    // A zero bar step, and a fill view without its standard scale.
    provider->seconds = 5;
    auto stepless = viewWith(Style::line);
    stepless->lineWidth = 0;
    stepless->lineSpace = 0;
    provider->requests.clear();
    stepless->setAudioResource(provider);
    EXPECT_TRUE(provider->requests.empty());
    EXPECT_TRUE(draw(*stepless).empty());
    auto unscaled = viewWith(Style::fill);
    unscaled->standardContentWidthPerSeconds = 0;
    unscaled->setNeedsDisplay();
    EXPECT_TRUE(draw(*unscaled).empty());
    EXPECT_FALSE(unscaled->isRendering());
}

TEST_F(WaveformViewTest, NoProviderClearsTheDrawing) {
    auto view = viewWith(Style::line);
    ASSERT_FALSE(draw(*view).empty());
    view->setAudioResource(nullptr);
    EXPECT_FALSE(view->samplesForTesting());
    EXPECT_FALSE(view->isRendering());
    EXPECT_TRUE(draw(*view).empty());
    view->setContentOffsetX(1);  // nothing to render without a provider
    EXPECT_TRUE(draw(*view).empty());

    // A provider without samples, or with an empty list, leaves the view empty, also right
    // after another clip was drawn.
    provider->values.reset();
    view->setAudioResource(provider);
    EXPECT_TRUE(draw(*view).empty());
    for (auto values : {std::optional<std::vector<float>>{}, std::optional(std::vector<float>{})}) {
        auto other = platform::make<FakeSamplesProvider>();
        other->seconds = 5;
        other->values = values;
        provider->values = std::vector<float>{2, 4, 10, 6, 8};
        view->setAudioResource(provider);
        ASSERT_FALSE(draw(*view).empty());
        view->setAudioResource(other);
        EXPECT_TRUE(draw(*view).empty());
        EXPECT_FALSE(view->isRendering());
    }
}

TEST_F(WaveformViewTest, ClearingTheLayerMakesANewOneAtTheNextPass) {
    auto view = viewWith(Style::line);
    draw(*view);
    auto first = view->drawingLayerForTesting();
    view->clearDrawingLayer();
    EXPECT_FALSE(view->drawingLayerForTesting());
    EXPECT_FALSE(first->superlayer());
    view->setNeedsDisplay();
    draw(*view);
    ASSERT_TRUE(view->drawingLayerForTesting());
    EXPECT_NE(view->drawingLayerForTesting(), first);
    EXPECT_EQ(view->layer()->sublayers().size(), 1u);
}

}  // namespace
}  // namespace vantrel::testing
