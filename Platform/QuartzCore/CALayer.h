#pragma once
// A node of the layer tree: geometry (bounds, position, anchor point, transform), look
// (background, rounded corners, border, opacity, clipping), content (a bitmap placed by its
// gravity, or what the delegate draws on display), a mask and ordered sublayers. The tree
// renders through Cairo (renderIn); animations are only stored, rendering shows model values.
//
// Ownership: a layer owns its sublayers, its mask and its contents; its superlayer and its
// delegate are weak back references.
#include <cairo.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/QuartzCore/CABasicAnimation.h"
#include "Platform/QuartzCore/CALayerDelegate.h"

namespace platform {

// How `contents` is placed in the bounds.
enum class CALayerContentsGravity { resize, resizeAspect, resizeAspectFill, center };

class CALayer : public NSObject {
public:
    static std::shared_ptr<CALayer> make();

    CALayer() = default;
    ~CALayer() override;

    // Geometry. `frame` is computed: the bounds' size placed so that the anchor point sits at
    // `position` in the superlayer, then the bounding box under `transform` (applied about the
    // anchor point). Setting it sets the position and the bounds' size.
    CGRect bounds() const { return bounds_; }
    void setBounds(const CGRect& bounds);
    CGPoint position() const { return position_; }
    void setPosition(const CGPoint& position) { position_ = position; }
    CGPoint anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(const CGPoint& anchorPoint) { anchorPoint_ = anchorPoint; }
    CGRect frame() const;
    void setFrame(const CGRect& frame);
    CGAffineTransform transform() const { return transform_; }
    void setTransform(const CGAffineTransform& transform) { transform_ = transform; }
    // The affine map from this layer's coordinates to its superlayer's.
    CGAffineTransform transformToSuperlayer() const;

    // Look.
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    float opacity() const { return opacity_; }
    void setOpacity(float opacity) { opacity_ = opacity; }
    // None: no background.
    const std::optional<CGColor>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<CGColor> color) { backgroundColor_ = color; }
    // Drawn clamped to half the shorter side.
    CGFloat cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(CGFloat radius) { cornerRadius_ = radius; }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks) { masksToBounds_ = masks; }
    CGFloat borderWidth() const { return borderWidth_; }
    void setBorderWidth(CGFloat width) { borderWidth_ = width; }
    // Opaque black by default.
    const std::optional<CGColor>& borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<CGColor> color) { borderColor_ = color; }

    // Content.
    const std::optional<CGImage>& contents() const { return contents_; }
    void setContents(std::optional<CGImage> contents) { contents_ = std::move(contents); }
    CALayerContentsGravity contentsGravity() const { return contentsGravity_; }
    void setContentsGravity(CALayerContentsGravity gravity) { contentsGravity_ = gravity; }
    // Pixels per point of `contents` and of the display bitmap (1 by default).
    CGFloat contentsScale() const { return contentsScale_; }
    void setContentsScale(CGFloat scale);

    // A layer in this layer's coordinates whose alpha masks this layer and its sublayers.
    const std::shared_ptr<CALayer>& mask() const { return mask_; }
    void setMask(std::shared_ptr<CALayer> mask);

    // The tree. Sublayers are back to front. Adding a layer takes it from its old parent;
    // adding a layer to itself or to one of its descendants is a usage error.
    std::shared_ptr<CALayer> superlayer() const { return superlayer_.lock(); }
    const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
    void addSublayer(const std::shared_ptr<CALayer>& layer);
    // Index clamped to 0...count.
    void insertSublayerAt(const std::shared_ptr<CALayer>& layer, int64_t index);
    // A sibling that is not a sublayer of this layer is a usage error.
    void insertSublayerBelow(const std::shared_ptr<CALayer>& layer, const std::shared_ptr<CALayer>& sibling);
    void insertSublayerAbove(const std::shared_ptr<CALayer>& layer, const std::shared_ptr<CALayer>& sibling);
    void removeFromSuperlayer();

    // Display: a marked layer asks its delegate to draw into a canvas of bounds × contents
    // scale (with the bounds' origin at the canvas origin, drawing outside it cut off) at the
    // next display pass or displayIfNeeded, and draws that as its content. The canvas is a
    // recording, replayed when rendering, so its size costs nothing and any size works.
    std::weak_ptr<CALayerDelegate> delegate;
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    void displayIfNeeded();
    virtual void display();
    // Displays every marked layer of this subtree (sublayers and masks included).
    void displayTreeIfNeeded();

    // Animations, stored by key; adding under a key replaces the previous one.
    void addAnimation(const std::shared_ptr<CABasicAnimation>& animation, const std::string& key);
    std::shared_ptr<CABasicAnimation> animationForKey(const std::string& key) const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    // In the order they were first added.
    std::vector<std::string> animationKeys() const;

    // Draws this layer and its subtree into `cr`, whose user space is this layer's
    // coordinate space (the caller applies the layer's own geometry).
    void renderIn(cairo_t* cr) const;

    std::string className() const override { return "CALayer"; }

protected:
    // The layer's own drawing after the background and contents (shape layers draw here).
    virtual void drawOwnContent(cairo_t* cr) const { (void)cr; }

private:
    // Inserts `layer` at the sibling's place (offset 0) or just above it (offset 1).
    void insertSublayerNextTo(const std::shared_ptr<CALayer>& layer, const std::shared_ptr<CALayer>& sibling,
                              int64_t offset, const char* notSublayerError);
    bool isAncestorOrSelf(const CALayer* layer) const;
    void detachFromSuperlayer();
    void renderBody(cairo_t* cr) const;
    void drawContents(cairo_t* cr, const CGImage& image, CGFloat scale) const;

    CGRect bounds_;
    CGPoint position_;
    CGPoint anchorPoint_{0.5, 0.5};
    CGAffineTransform transform_;
    bool hidden_ = false;
    float opacity_ = 1;
    std::optional<CGColor> backgroundColor_;
    CGFloat cornerRadius_ = 0;
    bool masksToBounds_ = false;
    CGFloat borderWidth_ = 0;
    std::optional<CGColor> borderColor_ = CGColor(0, 0, 0, 1);
    std::optional<CGImage> contents_;
    CALayerContentsGravity contentsGravity_ = CALayerContentsGravity::resize;
    CGFloat contentsScale_ = 1;
    std::shared_ptr<CALayer> mask_;
    std::weak_ptr<CALayer> superlayer_;
    // Set while this layer is some layer's mask.
    std::weak_ptr<CALayer> maskOwner_;
    std::vector<std::shared_ptr<CALayer>> sublayers_;
    bool needsDisplay_ = false;
    // What the delegate drew at the last display (a Cairo recording at `displayScale_`);
    // null when it drew nothing.
    std::shared_ptr<cairo_surface_t> displayRecording_;
    CGFloat displayScale_ = 1;
    std::vector<std::string> animationOrder_;
    std::map<std::string, std::shared_ptr<CABasicAnimation>> animations_;
};

// Cairo helpers shared by the layer renderers: a colour as the source (components clamped)
// and a rounded-rectangle path.
void setSourceColor(cairo_t* cr, const CGColor& color);
void addRoundedRectPath(cairo_t* cr, const CGRect& rect, CGFloat radius);

}  // namespace platform
