#pragma once
// A ring-shaped progress indicator: a full circular track and, over it, an arc from the top
// of the circle clockwise over the progress fraction, with an optional image at the centre.
// The ring is rebuilt from shape layers at every layout, so it always fits the bounds; a
// progress write moves the arc at once, without animation. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CAShapeLayer.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIView.h"

namespace brisquel {

class CircleProgressView : public platform::UIView {
public:
    // The key of the rotation that startAnimation() adds and stopAnimation() removes.
    static constexpr const char* kRotationAnimationKey = "RotationAnimation";

    static std::shared_ptr<CircleProgressView> make(const platform::CGRect& frame = platform::CGRectZero);
    explicit CircleProgressView(const platform::CGRect& frame = platform::CGRectZero);

    std::string className() const override { return "CircleProgressView"; }

    // Drawn at the centre from the next layout on.
    std::shared_ptr<const platform::UIImage> imgIcon;

    // The fraction of the circle to draw, kept as written; the arc shows it clamped to 0...1
    // (not a number shows an empty arc).
    platform::CGFloat progressValue() const { return progressValue_; }
    void setProgressValue(platform::CGFloat value);
    // Line width of the track and the arc.
    platform::CGFloat progressWidth() const { return progressWidth_; }
    void setProgressWidth(platform::CGFloat width);
    // Colour of the arc.
    const std::shared_ptr<const platform::UIColor>& progressColor() const { return progressColor_; }
    void setProgressColor(std::shared_ptr<const platform::UIColor> color);
    // Colour of the track; a write also shows the track.
    const std::shared_ptr<const platform::UIColor>& backgroundLineColor() const { return backgroundLineColor_; }
    void setBackgroundLineColor(std::shared_ptr<const platform::UIColor> color);

    void layoutSubviews() override;

    // A turning arc under kRotationAnimationKey; nothing in the picker starts it.
    void startAnimation();
    // Removes that rotation, if any.
    void stopAnimation();

private:
    void setupLayers();
    void setImgIcon(const std::shared_ptr<const platform::UIImage>& image);

    platform::CGFloat progressValue_ = 0;
    platform::CGFloat progressWidth_ = 2;
    std::shared_ptr<const platform::UIColor> progressColor_ = platform::UIColor::systemBlue();
    std::shared_ptr<const platform::UIColor> backgroundLineColor_ = platform::UIColor::clear();
    std::optional<platform::CGPath> circlePath_;
    std::shared_ptr<platform::CAShapeLayer> shapeBGLayer_;
    std::shared_ptr<platform::CAShapeLayer> shapeLayer_;
    std::shared_ptr<platform::CALayer> imgLayer_;
};

}  // namespace brisquel
