#pragma once
// A node of the view tree. Every view has a layer (the view is the layer's delegate); a
// view's layer holds its subviews' layers and any plain sublayers in one ordered list, so a
// sublayer added after the subviews draws above them. Layout runs in passes: a marked view
// runs layoutSubviews(), whose base resolves the subviews' constraints, then its subviews
// are visited, top-down. Windows are laid out and displayed at the end of every main-loop
// turn; views outside windows only by layoutIfNeeded(), displayIfNeeded() or rendering.
//
// Ownership: a view owns its subviews and its layer; superview and window are weak.
// Misuse (adding a view to its own descendant, ...) changes nothing and is recorded in
// UsageErrors. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/LayoutConstraint.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIViewAnimationOptions.h"

namespace platform {

class UIEvent;
class UIGestureRecognizer;
class UIWindow;

enum class UIViewContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, redraw, center };

class UIView : public NSObject, public CALayerDelegate {
public:
    static constexpr CGFloat noIntrinsicMetric = -1;
    // How many layout rounds one pass may take before it gives up (a usage error).
    static constexpr int kMaxLayoutRounds = 8;

    static std::shared_ptr<UIView> make(const CGRect& frame = CGRectZero);

    explicit UIView(const CGRect& frame = CGRectZero);
    ~UIView() override;
    void didCreate() override;

    // ---- geometry ----
    // The bounding box of the bounds under the transform, in the superview's coordinates.
    CGRect frame() const;
    void setFrame(const CGRect& frame);
    // Its origin shifts the content: subviews are placed relative to it.
    CGRect bounds() const;
    void setBounds(const CGRect& bounds);
    CGPoint center() const;
    void setCenter(const CGPoint& center);
    // Applied about the centre.
    CGAffineTransform transform() const;
    void setTransform(const CGAffineTransform& transform);
    const std::shared_ptr<CALayer>& layer() const { return layer_; }

    // ---- tree ----
    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    // Back to front.
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    // The window this view is in, or null.
    std::shared_ptr<UIWindow> window() const;
    // Takes the view from its old parent; re-adding a subview brings it to the front.
    void addSubview(const std::shared_ptr<UIView>& view);
    // The layer goes just below that of the subview now at `index` (not counting the view
    // itself); with no subview there, on top, as addSubview does.
    void insertSubviewAt(const std::shared_ptr<UIView>& view, int64_t index);
    void insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void sendSubviewToBack(const std::shared_ptr<UIView>& view);
    void removeFromSuperview();
    bool isDescendantOfView(const UIView* view) const;
    // Hooks after the view moved to another superview (or none) or another window.
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}

    // ---- look ----
    bool isHidden() const;
    void setHidden(bool hidden);
    CGFloat alpha() const;
    void setAlpha(CGFloat alpha);
    std::shared_ptr<const UIColor> backgroundColor() const;
    void setBackgroundColor(std::shared_ptr<const UIColor> color);
    // The layer's masksToBounds.
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    UIViewContentMode contentMode() const { return contentMode_; }
    virtual void setContentMode(UIViewContentMode mode);
    // Inherited from the superview when not set; system blue at the root.
    std::shared_ptr<const UIColor> tintColor() const;
    void setTintColor(std::shared_ptr<const UIColor> color);
    // Called on the view and its subtree when the tint it shows may have changed.
    virtual void tintColorDidChange() {}
    // False by default on labels and image views.
    bool isUserInteractionEnabled = true;
    int64_t tag = 0;

    // ---- gesture recognizers ----
    // The view holds its recognizers, in the order added; each recognizer's view() is this
    // view (weakly). Adding one that belongs to another view takes it from there; adding it
    // again here changes nothing. Removing clears the recognizer's view().
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

    // ---- content size, display ----
    // (noIntrinsicMetric, noIntrinsicMetric) for a plain view.
    virtual CGSize intrinsicContentSize() const;
    void invalidateIntrinsicContentSize();
    void setNeedsDisplay();
    // The display callback of the view's layer; a view that draws overrides it.
    void drawIn(CALayer& layer, CGContext& ctx) override;

    // ---- conversion and hit testing ----
    // Through every ancestor's frame origin, bounds origin and transform. A null view means
    // the window, or the root view when there is none.
    CGPoint convertTo(const CGPoint& point, const UIView* view) const;
    CGPoint convertFrom(const CGPoint& point, const UIView* view) const;
    CGRect convertTo(const CGRect& rect, const UIView* view) const;
    CGRect convertFrom(const CGRect& rect, const UIView* view) const;
    CGPoint convertTo(const CGPoint& point, const std::shared_ptr<UIView>& view) const { return convertTo(point, view.get()); }
    CGPoint convertFrom(const CGPoint& point, const std::shared_ptr<UIView>& view) const { return convertFrom(point, view.get()); }
    CGRect convertTo(const CGRect& rect, const std::shared_ptr<UIView>& view) const { return convertTo(rect, view.get()); }
    CGRect convertFrom(const CGRect& rect, const std::shared_ptr<UIView>& view) const { return convertFrom(rect, view.get()); }
    // The deepest visible, interactive view under `point` (in this view's coordinates): a
    // hidden view, one with alpha below 0.01, a non-interactive one or one refused by
    // pointInside is skipped; subviews are tried front to back, then the view itself.
    virtual std::shared_ptr<UIView> hitTestWith(const CGPoint& point, const UIEvent* event);
    // Half-open bounds by default.
    virtual bool pointInside(const CGPoint& point, const UIEvent* event) const;

    // ---- layout ----
    // The base resolves the constraints of the subviews; overrides call it first.
    virtual void layoutSubviews();
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Used by the layout pass before it runs layoutSubviews().
    void clearNeedsLayout() { needsLayout_ = false; }
    // Runs a pass from the highest ancestor of the unbroken chain of marked views above
    // this one (this view when its superview is not marked).
    void layoutIfNeeded();
    // One full pass over this subtree: rounds until nothing is marked, at most
    // kMaxLayoutRounds (more is a usage error and drops the marks).
    static void runLayoutPass(UIView& root);
    // Layout, then display of every marked layer, over this subtree, until settled.
    static void layoutAndDisplay(UIView& root);

    // ---- constraint builder ----
    ConstraintAnchor anchorLeft() { return {weakSelf<UIView>(), ConstraintAttribute::left}; }
    ConstraintAnchor anchorRight() { return {weakSelf<UIView>(), ConstraintAttribute::right}; }
    ConstraintAnchor anchorTop() { return {weakSelf<UIView>(), ConstraintAttribute::top}; }
    ConstraintAnchor anchorBottom() { return {weakSelf<UIView>(), ConstraintAttribute::bottom}; }
    ConstraintAnchor anchorCenterX() { return {weakSelf<UIView>(), ConstraintAttribute::centerX}; }
    ConstraintAnchor anchorCenterY() { return {weakSelf<UIView>(), ConstraintAttribute::centerY}; }
    ConstraintAnchor anchorWidth() { return {weakSelf<UIView>(), ConstraintAttribute::width}; }
    ConstraintAnchor anchorHeight() { return {weakSelf<UIView>(), ConstraintAttribute::height}; }
    // The constraints this view is the first item of, in the order made. Removing the view
    // from its superview (or moving it to another) drops them; a sibling's constraints that
    // refer to a view that is no longer its sibling are skipped.
    const std::vector<std::shared_ptr<LayoutConstraint>>& layoutConstraints() const { return constraints_; }
    void addLayoutConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    void removeAllLayoutConstraints();
    // Set by the resolver: whether this view's size came from its subviews' constraints.
    bool sizeFromContentX = false;
    bool sizeFromContentY = false;

    // ---- animations ----
    // The animations run at once; the completion gets true from the main queue when the
    // clock reaches the call time + delay + duration (never inside the call).
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool)> completion = nullptr);
    static void animateWithDuration(double duration, double delay, UIViewAnimationOptions options,
                                    const std::function<void()>& animations,
                                    std::function<void(bool)> completion = nullptr);

    std::string className() const override { return "UIView"; }

protected:
    // A subclass that lays out on size changes hears of them here (after the marking).
    virtual void boundsSizeDidChange() {}

private:
    void attach(const std::shared_ptr<UIView>& view, const std::function<void()>& placeLayer,
                int64_t subviewIndex);
    void notifyMovedToWindow(const std::shared_ptr<UIWindow>& oldWindow);
    bool canAdopt(const std::shared_ptr<UIView>& view, const char* operation) const;
    CGAffineTransform transformToRoot(const UIView** root) const;
    void afterGeometryChange(const CGSize& oldSize);
    void propagateTintChange();

    std::shared_ptr<CALayer> layer_;
    std::weak_ptr<UIView> superview_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::shared_ptr<const UIColor> tintColor_;
    std::shared_ptr<const UIColor> backgroundColor_;
    // Kept as given (the layer's opacity is a float).
    CGFloat alpha_ = 1;
    UIViewContentMode contentMode_ = UIViewContentMode::scaleToFill;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers_;
    bool needsLayout_ = false;
};

}  // namespace platform
