/*
 * Turns a list of amplitudes into a path on one shape layer. The offset, provider and width
 * setters lead to renderWaveformDownsample, which fetches a new list when asked and schedules a
 * display pass. In that pass drawIn takes the kept list, repeated when looping, and plot draws the
 * part in view. isRendering_ goes up with a render request and comes down in plot or drawNothing,
 * so an early exit in between has to pass through drawNothing. The public settings are plain
 * fields: changing one shows at the next render, not at once.
 */
#include "Core/CustomView/EffecMusic/EffectAudioWaveformView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/CustomView/EffecMusic/EffectAudioWaveformDownsampler.h"
#include "Core/Extension/UIColorExtension.h"
#include "Platform/CoreGraphics/CGMutablePath.h"
#include "Platform/UIKit/UIScreen.h"

namespace vantrel {

using platform::CGFloat;
using platform::CGPoint;

namespace {

// A double that converts to int64_t without leaving its range.
bool fitsInt64(double value) {
    // The upper bound is strict because 2^63 is a valid double but one more than the largest
    // int64_t, while -2^63 fits exactly. Converting a value outside this range is undefined
    // behaviour.
    return std::isfinite(value) && value >= -9223372036854775808.0 && value < 9223372036854775808.0;
}

}  // namespace

std::shared_ptr<EffectAudioWaveformView> EffectAudioWaveformView::make(const platform::CGRect& frame) {
    return platform::make<EffectAudioWaveformView>(frame);
}

EffectAudioWaveformView::EffectAudioWaveformView(const platform::CGRect& frame)
    : UIView(frame), color(rgba(156, 215, 118, 1)) {}

void EffectAudioWaveformView::setContentOffsetX(CGFloat offset) {
    if (offset == contentOffsetX_) return;
    contentOffsetX_ = offset;
    renderWaveformDownsample(false);
}

void EffectAudioWaveformView::setAudioResource(std::shared_ptr<AudioWaveformSamplesProvider> resource) {
    audioResource_ = std::move(resource);
    if (!audioResource_) {
        // The previous clip must not show again at the next pass.
        samples_.reset();
        drawNothing();
        return;
    }
    renderWaveformDownsample(true);
}

void EffectAudioWaveformView::updateContentWidth(CGFloat contentWidth, CGFloat contentWidthPerSeconds) {
    if (contentWidth == contentWidth_ && contentWidthPerSeconds == contentWidthPerSeconds_) return;
    contentWidth_ = contentWidth;
    contentWidthPerSeconds_ = contentWidthPerSeconds;
    // In line style the number of amplitudes follows contentWidthPerSeconds_, so a new scale needs
    // a new list. In fill style it follows standardContentWidthPerSeconds, and plot stretches the
    // same list instead.
    renderWaveformDownsample(style == EffectAudioWaveformStyle::line);
}

void EffectAudioWaveformView::clearDrawingLayer() {
    if (!drawingLayer_) return;
    // Detached before the pointer is dropped; otherwise the old shape would stay in the layer tree
    // beside the one the next pass adds.
    drawingLayer_->removeFromSuperlayer();
    drawingLayer_.reset();
}

double EffectAudioWaveformView::providerDuration() const {
    return audioResource_ ? audioResource_->duration() : 0.0;
}

void EffectAudioWaveformView::drawNothing() {
    if (drawingLayer_) drawingLayer_->path.reset();
    isRendering_ = false;
}

void EffectAudioWaveformView::renderWaveformDownsample(bool downsample) {
    if (!audioResource_) return;
    isRendering_ = true;
    if (downsample) {
        const CGFloat pointsPerSecond =
            style == EffectAudioWaveformStyle::fill ? standardContentWidthPerSeconds : contentWidthPerSeconds_;
        const double duration = audioResource_->duration();
        const CGFloat step = lineWidth + lineSpace;
        // One amplitude per bar and gap: 50 points per second over 10 seconds with a step of 2
        // gives 250. The cast below drops a fractional rest.
        const double count = pointsPerSecond * duration / step;
        // Written as !(step > 0) so that a NaN step is refused as well as a zero or negative one.
        if (!std::isfinite(duration) || duration <= 0 || !(step > 0) || !fitsInt64(count)) {
            samples_.reset();
            drawNothing();
            setNeedsDisplay();
            return;
        }
        samples_ = audioResource_->downsampleTo(static_cast<int64_t>(count), type);
    }
    setNeedsDisplay();
}

void EffectAudioWaveformView::drawIn(platform::CALayer& layer, platform::CGContext&) {
    // Nothing to draw leaves the view empty, not showing an earlier path.
    if (!samples_ || !(contentWidthPerSeconds_ > 0)) {
        drawNothing();
        return;
    }
    if (!isLoopRender || isFixedContentWidth) {
        plot(layer, *samples_);
        return;
    }
    // Loop rendering: the amplitudes repeated to cover the content.
    const double repeat =
        std::max(1.0, (contentWidth_ + contentLeftInset) / (contentWidthPerSeconds_ * providerDuration()));
    const double whole = std::floor(repeat);
    const double fraction = repeat - whole;
    const auto count = static_cast<double>(samples_->size());
    // Tested before anything is copied, so very wide content over a very short clip ends in an
    // empty view and not in a huge allocation.
    if (!fitsInt64(repeat) || whole * count > static_cast<double>(kMaxStretchedWaveformValues)) {
        drawNothing();
        return;
    }
    std::vector<float> list = *samples_;
    // The list already holds one copy, hence repeat - 1 more. The source is samples_, since a
    // vector must not insert a range of itself.
    for (int64_t k = static_cast<int64_t>(repeat) - 1; k > 0; --k) list.insert(list.end(), samples_->begin(), samples_->end());
    if (fraction > DBL_MIN) {
        const auto head = std::min(static_cast<size_t>(count * fraction), samples_->size());
        list.insert(list.end(), samples_->begin(), samples_->begin() + static_cast<std::ptrdiff_t>(head));
    }
    plot(layer, list);
}

void EffectAudioWaveformView::plot(platform::CALayer& layer, const std::vector<float>& list) {
    const auto n = static_cast<int64_t>(list.size());
    if (n == 0) {
        drawNothing();
        return;
    }
    const CGFloat W = bounds().width();
    const CGFloat H = bounds().height();
    const bool isFill = style == EffectAudioWaveformStyle::fill;
    // Fill amplitudes were counted at the standard scale, so bars and gaps stretch to the current
    // one: standard 50 and current 100 give scale 2. A zero standard makes the scale infinite, and
    // the finite test on step below then draws nothing.
    const CGFloat scale = isFill ? contentWidthPerSeconds_ / standardContentWidthPerSeconds : 1;
    const double audioWidth = contentWidthPerSeconds_ * providerDuration();
    const double total = isFixedContentWidth ? audioWidth : std::max(audioWidth, contentWidth_ + contentLeftInset);
    const CGFloat spacing = scale * lineSpace;
    const CGFloat barWidth = scale * lineWidth;
    const CGFloat step = spacing + barWidth;
    if (!std::isfinite(total) || !(total > 0) || !std::isfinite(step) || !(step > 0)) {
        drawNothing();
        return;
    }

    // The visible slice [a, b); the last value of the list is never drawn.
    const double last = static_cast<double>(n - 1);
    // Maps points to list positions. With 125 values over a total of 250, offset 31 gives 15.5:
    // start 15, fraction 0.5. A view 50 wide adds 25 values, so the slice is [15, 40).
    double position = contentOffsetX_ * static_cast<double>(n) / total;
    // NaN is tested apart because clamp would pass it on to the integer casts below. A negative
    // offset starts at the first value.
    position = std::isnan(position) ? 0.0 : std::clamp(position, 0.0, last);
    const double start = std::floor(position);
    const double fraction = position - start;
    double end = start + std::ceil(W * static_cast<double>(n) / total);
    end = std::isnan(end) ? 0.0 : std::clamp(end, 0.0, last);
    const auto a = static_cast<int64_t>(start);
    const auto b = static_cast<int64_t>(end);

    const float zero = noiseFloor(type);
    const float peak = *std::max_element(list.begin(), list.end());
    // Scales the peak to half the height; H 40, zero 0 and peak 0.5 give 40, so a value of 0.25
    // reaches 10 points each way. The peak is that of the whole list, so heights stay put while
    // scrolling. A flat list at the floor would divide by zero and gets factor 0.
    const double factor = peak == zero ? 0.0 : (H * 0.5) / (static_cast<double>(peak) - zero);
    const CGFloat centre = H * 0.5;
    // Starts left of the edge by the part of a step already scrolled past. Both loops add a step
    // before placing a point, so fraction 0.5 and step 2 put the first one at x = 1.
    CGFloat x = -fraction * step;

    auto shape = drawingLayer_ ? drawingLayer_ : platform::CAShapeLayer::make();
    shape->setContentsScale(platform::UIScreen::main()->scale());
    platform::CGMutablePath path;
    if (!isFill) {
        for (int64_t i = a; i < b; ++i) {
            x += step;
            const CGFloat h = factor * (static_cast<double>(list[static_cast<size_t>(i)]) - zero);
            path.moveTo(CGPoint{x, centre - h});
            path.addLineTo(CGPoint{x, centre + h});
        }
        shape->path = path;
        shape->lineWidth = barWidth;
        shape->lineCap = platform::CAShapeLayerLineCap::round;
        shape->fillColor = platform::CGColor(0, 0, 0, 0);
        shape->strokeColor = color ? std::optional(color->cgColor()) : std::nullopt;
    } else {
        auto heightAt = [&](int64_t i) {
            return std::max<CGFloat>(factor * (static_cast<double>(list[static_cast<size_t>(i)]) - zero), minHeight);
        };
        // The outline runs from the centre line along the upper edge to the right, then back along
        // the mirrored lower edge, and closes at its start.
        path.moveTo(CGPoint{x, centre});
        for (int64_t i = a; i < b; ++i) {
            const CGFloat h = heightAt(i);
            const CGFloat previousX = x;
            x += step;
            path.addLineTo(CGPoint{x, centre - h});
            if (i == b - 1 && fillEnd) {
                if (previousX < W) {
                    path.addLineTo(CGPoint{W, centre - h});
                    path.addLineTo(CGPoint{W, centre + h});
                }
                path.addLineTo(CGPoint{x, centre + h});
            }
        }
        // x still stands at value b - 1, so stepping back first lands on b - 2, at the same x its
        // upper point had.
        for (int64_t i = b - 2; i >= a; --i) {
            x -= step;
            path.addLineTo(CGPoint{x, centre + heightAt(i)});
        }
        path.closeSubpath();
        shape->path = path;
        shape->fillColor = color ? std::optional(color->cgColor()) : std::nullopt;
    }
    if (!drawingLayer_) {
        drawingLayer_ = shape;
        layer.addSublayer(shape);
    }
    isRendering_ = false;
}

}  // namespace vantrel
