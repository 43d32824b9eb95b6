#pragma once
// Draws the waveform of one music clip: the part of the provider's amplitude list that falls
// into the view's frame, shifted by the clip's offset into the audio, as mirrored bars
// around the centre line, on one reused shape layer. The view is its layer's delegate and
// builds the path in the display pass. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Core/CustomView/EffecMusic/EffectAudioWaveformStyle.h"
#include "Core/Model/EffectModel/AudioWaveformSamplesProvider.h"
#include "Core/Model/EffectModel/EffectAudioWaveformType.h"
#include "Platform/QuartzCore/CAShapeLayer.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIView.h"

namespace vantrel {

class EffectAudioWaveformView : public platform::UIView {
public:
    static std::shared_ptr<EffectAudioWaveformView> make(const platform::CGRect& frame = platform::CGRectZero);
    explicit EffectAudioWaveformView(const platform::CGRect& frame = platform::CGRectZero);

    std::string className() const override { return "EffectAudioWaveformView"; }

    // Settings of the view.
    EffectAudioWaveformType type = EffectAudioWaveformType::linear;  // its noise floor is the zero line
    EffectAudioWaveformStyle style = EffectAudioWaveformStyle::line;
    std::shared_ptr<const platform::UIColor> color;  // rgba(156, 215, 118, 1)
    platform::CGFloat lineWidth = 1;                 // bar width at scale 1
    platform::CGFloat lineSpace = 1;                 // gap after a bar at scale 1
    platform::CGFloat minHeight = 1;                 // fill: smallest half-height
    bool fillEnd = true;                             // fill: carry the last level to the right edge
    platform::CGFloat standardContentWidthPerSeconds = 0;  // fill: points per second of the amplitudes
    platform::CGFloat contentLeftInset = 0;
    bool isLoopRender = false;
    bool isFixedContentWidth = false;

    platform::CGFloat contentWidthPerSeconds() const { return contentWidthPerSeconds_; }
    platform::CGFloat contentWidth() const { return contentWidth_; }
    bool isRendering() const { return isRendering_; }

    // The x of the view's left edge within the whole waveform; a new value re-renders
    // without down-sampling, the same value does nothing.
    platform::CGFloat contentOffsetX() const { return contentOffsetX_; }
    void setContentOffsetX(platform::CGFloat offset);

    // Setting a provider renders with down-sampling; setting none clears the amplitudes and
    // the drawn path.
    const std::shared_ptr<AudioWaveformSamplesProvider>& audioResource() const { return audioResource_; }
    void setAudioResource(std::shared_ptr<AudioWaveformSamplesProvider> resource);

    // Stores both and re-renders when either changed: with down-sampling in line style,
    // without in fill style.
    void updateContentWidth(platform::CGFloat contentWidth, platform::CGFloat contentWidthPerSeconds);

    // Drops the shape layer; the next display pass makes a new one.
    void clearDrawingLayer();

    // Builds the path; paints nothing into the context.
    void drawIn(platform::CALayer& layer, platform::CGContext& ctx) override;

    // For tests: the amplitudes kept and the shape layer (null before the first pass).
    const std::optional<std::vector<float>>& samplesForTesting() const { return samples_; }
    const std::shared_ptr<platform::CAShapeLayer>& drawingLayerForTesting() const { return drawingLayer_; }

private:
    void renderWaveformDownsample(bool downsample);
    // Nothing to draw: no path, not rendering.
    void drawNothing();
    void plot(platform::CALayer& layer, const std::vector<float>& list);
    double providerDuration() const;

    platform::CGFloat contentWidthPerSeconds_ = 0;
    platform::CGFloat contentWidth_ = 0;
    platform::CGFloat contentOffsetX_ = 0;
    std::shared_ptr<AudioWaveformSamplesProvider> audioResource_;
    bool isRendering_ = false;
    std::optional<std::vector<float>> samples_;
    std::shared_ptr<platform::CAShapeLayer> drawingLayer_;
};

}  // namespace vantrel
