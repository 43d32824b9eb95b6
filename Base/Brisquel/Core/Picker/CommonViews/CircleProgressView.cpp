/*
 * Draws the ring with two shape layers that share one circular path: the track strokes all of it,
 * and the arc is cut short by strokeEnd. setupLayers discards the layers and builds new ones from
 * the stored fields, at construction and at each layout. A setter therefore writes the field,
 * which survives the rebuild, and also the current layer, which shows the change without waiting
 * for a layout. A rotation is attached to the arc layer and goes with it when that layer is
 * replaced.
 */
#include "Core/Picker/CommonViews/CircleProgressView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Platform/CoreGraphics/CGMutablePath.h"
#include "Platform/QuartzCore/CABasicAnimation.h"
#include "Platform/QuartzCore/CATransaction.h"

namespace brisquel {

using platform::CAShapeLayer;
using platform::CGFloat;
using platform::CGPoint;
using platform::CGRect;
using platform::UIColor;

namespace {

// A null colour becomes no stroke colour, and a shape layer without one strokes nothing.
std::optional<platform::CGColor> cgColorOf(const std::shared_ptr<const UIColor>& color) {
    if (!color) return std::nullopt;
    return color->cgColor();
}

CGFloat clampedFraction(CGFloat value) {
    // Comparisons with NaN are false, so min and max would pass it through unchanged. Other values
    // are limited: 1.4 gives 1 and -0.2 gives 0.
    if (std::isnan(value)) return 0;
    return std::max<CGFloat>(std::min<CGFloat>(value, 1), 0);
}

}  // namespace

std::shared_ptr<CircleProgressView> CircleProgressView::make(const CGRect& frame) {
    return platform::make<CircleProgressView>(frame);
}

// Building the layers here lets the setters use them without a null check before the first layout.
CircleProgressView::CircleProgressView(const CGRect& frame) : UIView(frame) { setupLayers(); }

void CircleProgressView::setProgressValue(CGFloat value) {
    progressValue_ = value;
    // A definite value ends the turning state, so the arc starts at the top again.
    stopAnimation();
    // Core Animation would otherwise animate a strokeEnd change; actions are disabled only inside
    // this transaction.
    platform::CATransaction::begin();
    platform::CATransaction::setDisableActions(true);
    shapeLayer_->strokeEnd = clampedFraction(value);
    platform::CATransaction::commit();
}

// The circle's radius stays as it is, so a wider line grows equally inwards and outwards from the
// same path.
void CircleProgressView::setProgressWidth(CGFloat width) {
    progressWidth_ = width;
    shapeBGLayer_->lineWidth = width;
    shapeLayer_->lineWidth = width;
}

void CircleProgressView::setProgressColor(std::shared_ptr<const UIColor> color) {
    progressColor_ = std::move(color);
    shapeLayer_->strokeColor = cgColorOf(progressColor_);
}

void CircleProgressView::setBackgroundLineColor(std::shared_ptr<const UIColor> color) {
    backgroundLineColor_ = std::move(color);
    shapeBGLayer_->setHidden(false);
    shapeBGLayer_->strokeColor = cgColorOf(backgroundLineColor_);
}

void CircleProgressView::layoutSubviews() {
    UIView::layoutSubviews();
    setupLayers();
}

void CircleProgressView::startAnimation() {
    auto rotation = platform::CABasicAnimation::make("transform.rotation.z");
    rotation->fromValue = 0;
    // One full turn per second, repeated without end; 0 and 2π are the same angle, so there is no
    // jump between turns.
    rotation->toValue = 2 * std::numbers::pi;
    rotation->duration = 1;
    rotation->repeatCount = HUGE_VALF;
    rotation->isRemovedOnCompletion = false;
    shapeLayer_->addAnimation(rotation, kRotationAnimationKey);
}

void CircleProgressView::stopAnimation() {
    if (shapeLayer_ && shapeLayer_->animationForKey(kRotationAnimationKey)) {
        shapeLayer_->removeAnimationForKey(kRotationAnimationKey);
    }
}

void CircleProgressView::setupLayers() {
    // Without this removal each layout would stack another ring and image on top of the earlier
    // ones.
    for (const auto& old : {std::static_pointer_cast<platform::CALayer>(shapeBGLayer_),
                            std::static_pointer_cast<platform::CALayer>(shapeLayer_), imgLayer_}) {
        if (old) old->removeFromSuperlayer();
    }

    const CGRect box = bounds();
    const CGPoint center{box.size.width * 0.5, box.size.height * 0.5};
    // The 2-point allowance is fixed; it does not follow the line width.
    const CGFloat radius = (std::min(box.size.width, box.size.height) - 2) * 0.5;
    platform::CGMutablePath path;
    // Starting at -π/2 puts fraction 0 at the top, and the sweep of 2π closes the circle, so a
    // strokeEnd of 0.25 stops at the right. In a 100 by 40 view the centre is (50, 20) and the
    // radius (40 - 2) / 2 = 19.
    path.addArcCenter(center, radius, -std::numbers::pi / 2, 3 * std::numbers::pi / 2, true);
    circlePath_ = path;

    shapeBGLayer_ = CAShapeLayer::make();
    shapeBGLayer_->setFrame(box);
    shapeBGLayer_->strokeColor = cgColorOf(backgroundLineColor_);
    shapeBGLayer_->fillColor = UIColor::clear()->cgColor();
    shapeBGLayer_->path = circlePath_;
    shapeBGLayer_->lineWidth = progressWidth_;
    shapeBGLayer_->strokeStart = 0;
    shapeBGLayer_->strokeEnd = 1;
    layer()->addSublayer(shapeBGLayer_);

    shapeLayer_ = CAShapeLayer::make();
    shapeLayer_->setFrame(box);
    shapeLayer_->strokeColor = cgColorOf(progressColor_);
    shapeLayer_->fillColor = UIColor::clear()->cgColor();
    shapeLayer_->path = circlePath_;
    shapeLayer_->lineWidth = progressWidth_;
    shapeLayer_->strokeStart = 0;
    // As stored; drawing clamps.
    shapeLayer_->strokeEnd = progressValue_;
    layer()->addSublayer(shapeLayer_);

    // Added last so that the image lies above both rings; imgIcon is read only here, which is why
    // a new one waits for a layout.
    if (imgIcon) setImgIcon(imgIcon);
}

void CircleProgressView::setImgIcon(const std::shared_ptr<const platform::UIImage>& image) {
    if (imgLayer_) imgLayer_->removeFromSuperlayer();
    imgLayer_.reset();
    if (!image) return;
    imgLayer_ = platform::CALayer::make();
    imgLayer_->setFrame(CGRect{{0, 0}, image->size()});
    imgLayer_->setContentsScale(image->scale());
    imgLayer_->setContents(image->cgImage());
    // The frame gives the layer its size and this then moves its middle onto the arc's, so the
    // order matters and shapeLayer_ must already exist.
    imgLayer_->setPosition(shapeLayer_->position());
    layer()->addSublayer(imgLayer_);
}

}  // namespace brisquel
