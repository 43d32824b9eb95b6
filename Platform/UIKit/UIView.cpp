/*
 * Implements a view node as a thin shell over a CALayer: geometry, hiding, clipping and background
 * go straight to the layer, while tree links, tint, constraints and the layout mark live in the
 * view. The insert methods check the view with canAdopt, then go through attach, which keeps
 * subviews_ and the layer's sublayers in the same relative order and runs the hooks last. Size,
 * tree and constraint changes only mark views. runLayoutPass later visits the marked ones from the
 * top down, and layoutAndDisplay alternates such passes with drawing until neither leaves work
 * behind.
 */
#include "Platform/UIKit/UIView.h"

#include <algorithm>
#include <cmath>

#include "Platform/Dispatch/MainThread.h"
#include "Platform/Foundation/UsageErrors.h"
#include "Platform/UIKit/ConstraintResolver.h"
#include "Platform/UIKit/UIGestureRecognizer.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"

namespace platform {

std::shared_ptr<UIView> UIView::make(const CGRect& frame) { return platform::make<UIView>(frame); }

// Sets the frame on the layer directly, so a new view starts without a layout mark and no size
// hook runs. The layer's delegate has to wait for didCreate.
UIView::UIView(const CGRect& frame) : layer_(CALayer::make()) {
    layer_->setFrame(frame);
    layer_->setContentsScale(UIScreen::main()->scale());
}

// Subviews, recognizers and the layer may outlive the view when someone else holds them, so their
// back references are cleared here.
UIView::~UIView() {
    for (auto& subview : subviews_) subview->superview_.reset();
    for (auto& recognizer : gestureRecognizers_) recognizer->view_.reset();
    layer_->delegate.reset();
}

// shared_from_this works only once a shared_ptr owns the object, so the delegate is set here and
// not in the constructor. An override has to call this base, or the layer gets no delegate.
void UIView::didCreate() {
    NSObject::didCreate();
    layer_->delegate = std::weak_ptr<CALayerDelegate>(std::static_pointer_cast<UIView>(shared_from_this()));
}

// ---- gesture recognizers ----

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    assertMainThread();
    if (!recognizer) return;
    auto old = recognizer->view();
    if (old.get() == this) return;
    // Keeps the recognizer alive while it moves between views.
    auto keep = recognizer;
    // Must come before view_ is set below: removal resets the recognizer's view_, and in the other
    // order it would wipe out the new link.
    if (old) old->removeGestureRecognizer(keep);
    gestureRecognizers_.push_back(keep);
    keep->view_ = weakSelf<UIView>();
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    assertMainThread();
    if (!recognizer) return;
    auto it = std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer);
    if (it == gestureRecognizers_.end()) return;
    // The argument may refer to the very element that erase takes out of the vector, so the copy
    // makes sure the reset below reaches the right recognizer.
    auto keep = recognizer;
    gestureRecognizers_.erase(it);
    keep->view_.reset();
}

// ---- geometry ----

CGRect UIView::frame() const { return layer_->frame(); }

void UIView::setFrame(const CGRect& frame) {
    assertMainThread();
    // The size is read before the change, because afterGeometryChange decides by comparing old and
    // new.
    const CGSize old = layer_->bounds().size;
    if (layer_->transform().isIdentity()) {
        layer_->setFrame(frame);
    } else {
        // With a transform the frame's size is the transformed box: keep the bounds size
        // and move the centre only.
        const CGRect f = frame.standardized();
        // With a scale of 2 and bounds of 100 x 50, a frame of (0, 0, 40, 40) moves the centre to
        // (20, 20) and leaves the bounds at 100 x 50, so the call below marks nothing.
        layer_->setPosition({f.midX(), f.midY()});
    }
    afterGeometryChange(old);
}

CGRect UIView::bounds() const { return layer_->bounds(); }

void UIView::setBounds(const CGRect& bounds) {
    assertMainThread();
    const CGSize old = layer_->bounds().size;
    layer_->setBounds(bounds.standardized());
    afterGeometryChange(old);
}

CGPoint UIView::center() const { return layer_->position(); }

void UIView::setCenter(const CGPoint& center) { layer_->setPosition(center); }

CGAffineTransform UIView::transform() const { return layer_->transform(); }

void UIView::setTransform(const CGAffineTransform& transform) { layer_->setTransform(transform); }

// Runs after a frame or bounds change. Going from 100 x 50 to 100 x 60 marks layout, asks for a
// redraw in redraw mode and then calls the subclass hook.
void UIView::afterGeometryChange(const CGSize& oldSize) {
    if (layer_->bounds().size == oldSize) return;  // an origin-only move marks nothing
    setNeedsLayout();
    if (contentMode_ == UIViewContentMode::redraw) setNeedsDisplay();
    boundsSizeDidChange();
}

// ---- tree ----

std::shared_ptr<UIWindow> UIView::window() const {
    // The search begins at the view itself, so a window's window() is that window. It needs a view
    // owned by a shared_ptr.
    for (auto view = std::const_pointer_cast<UIView>(std::static_pointer_cast<const UIView>(shared_from_this()));
         view; view = view->superview()) {
        if (auto window = std::dynamic_pointer_cast<UIWindow>(view)) return window;
    }
    return nullptr;
}

bool UIView::isDescendantOfView(const UIView* view) const {
    if (!view) return false;
    // Starts at this view, so a view counts as its own descendant. canAdopt relies on that to
    // refuse adding a view to itself.
    for (const UIView* current = this; current;) {
        if (current == view) return true;
        auto parent = current->superview_.lock();
        current = parent.get();
    }
    return false;
}

// Adopting an ancestor would close a loop: walks up the superviews would not end, and the views
// would own each other for good. Null is refused without a usage error.
bool UIView::canAdopt(const std::shared_ptr<UIView>& view, const char* operation) const {
    if (!view) return false;
    if (isDescendantOfView(view.get())) {
        UsageErrors::record(std::string("UIView.") + operation +
                            ": a view cannot be added to itself or to its own descendant");
        return false;
    }
    return true;
}

// Call after the move, with the window read before it. If both are the same, no hook runs.
// Otherwise a view hears of the change before its subviews, and each child list is copied first
// because a hook may alter the tree.
void UIView::notifyMovedToWindow(const std::shared_ptr<UIWindow>& oldWindow) {
    auto newWindow = window();
    if (newWindow == oldWindow) return;
    std::function<void(UIView&)> visit = [&](UIView& v) {
        v.didMoveToWindow();
        auto children = v.subviews_;
        for (auto& child : children) visit(*child);
    };
    visit(*this);
}

// Common path of the insert methods. The caller has already passed canAdopt; subviewIndex counts
// the subviews without the moving view, and placeLayer puts the layer at the matching place.
void UIView::attach(const std::shared_ptr<UIView>& view, const std::function<void()>& placeLayer,
                    int64_t subviewIndex) {
    // Owns the view while it is in neither list, as the old parent's list may hold the last
    // reference.
    auto keep = view;
    auto oldParent = view->superview();
    // Read while the old superview link still stands; notifyMovedToWindow needs it for its
    // comparison.
    auto oldWindow = view->window();
    if (oldParent.get() == this) {
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), keep));
    } else if (oldParent) {
        auto& list = oldParent->subviews_;
        list.erase(std::find(list.begin(), list.end(), keep));
        oldParent->setNeedsLayout();
        keep->constraints_.clear();  // they related it to its old parent and siblings
    }
    // Clamped after the erase, because the list may have shrunk. Re-adding one of three subviews
    // with addSubview passes 3, two are left, and the index becomes 2, the front.
    subviewIndex = std::clamp<int64_t>(subviewIndex, 0, static_cast<int64_t>(subviews_.size()));
    placeLayer();
    subviews_.insert(subviews_.begin() + subviewIndex, keep);
    keep->superview_ = weakSelf<UIView>();
    setNeedsLayout();
    keep->setNeedsLayout();
    // A mere reorder within the same parent runs no hooks. After a real move the superview hook
    // comes first, then the window hooks. The tint is passed down only if the view has none of its
    // own, since otherwise the tint it shows has not changed.
    if (oldParent.get() != this) {
        keep->didMoveToSuperview();
        keep->notifyMovedToWindow(oldWindow);
        if (!keep->tintColor_) keep->propagateTintChange();
    }
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
    assertMainThread();
    if (!canAdopt(view, "addSubview")) return;
    attach(view, [&] { layer_->addSublayer(view->layer_); }, static_cast<int64_t>(subviews_.size()));
}

void UIView::insertSubviewAt(const std::shared_ptr<UIView>& view, int64_t index) {
    assertMainThread();
    if (!canAdopt(view, "insertSubview(at:)")) return;
    // The subview now at `index`, not counting the moving view itself.
    std::vector<std::shared_ptr<UIView>> others;
    // With A, B, C and A moving to index 1, the others are B, C, so A goes below C and the order
    // becomes B, A, C. Index 5 is clamped to 2, where there is no subview, and A ends on top.
    for (auto& s : subviews_)
        if (s != view) others.push_back(s);
    index = std::clamp<int64_t>(index, 0, static_cast<int64_t>(others.size()));
    std::shared_ptr<UIView> atIndex = index < static_cast<int64_t>(others.size()) ? others[index] : nullptr;
    attach(
        view,
        [&] {
            // Placed relative to a sibling's layer and not by number, since plain sublayers share
            // the layer's list and shift its indices away from those of subviews_.
            if (atIndex)
                layer_->insertSublayerBelow(view->layer_, atIndex->layer_);
            else
                layer_->addSublayer(view->layer_);
        },
        index);
}

void UIView::insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    assertMainThread();
    if (!canAdopt(view, "insertSubview(belowSubview:)")) return;
    if (!sibling || sibling->superview().get() != this) {
        UsageErrors::record("UIView.insertSubview(belowSubview:): the sibling is not a subview");
        return;
    }
    if (view == sibling) return;
    std::vector<std::shared_ptr<UIView>> others;
    for (auto& s : subviews_)
        if (s != view) others.push_back(s);
    // The sibling is certain to be found: it is a subview and not the moving view. Moving C below
    // B in A, B, C leaves A, B, gives index 1 and ends as A, C, B.
    const int64_t index = std::find(others.begin(), others.end(), sibling) - others.begin();
    attach(view, [&] { layer_->insertSublayerBelow(view->layer_, sibling->layer_); }, index);
}

void UIView::insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    assertMainThread();
    if (!canAdopt(view, "insertSubview(aboveSubview:)")) return;
    if (!sibling || sibling->superview().get() != this) {
        UsageErrors::record("UIView.insertSubview(aboveSubview:): the sibling is not a subview");
        return;
    }
    if (view == sibling) return;
    std::vector<std::shared_ptr<UIView>> others;
    for (auto& s : subviews_)
        if (s != view) others.push_back(s);
    // One past the sibling, counted without the moving view. Moving A above B in A, B, C leaves B,
    // C, gives 0 + 1 and ends as B, A, C.
    const int64_t index = (std::find(others.begin(), others.end(), sibling) - others.begin()) + 1;
    attach(view, [&] { layer_->insertSublayerAbove(view->layer_, sibling->layer_); }, index);
}

// Changes the order only: no layout mark and no hooks. Null or a view that is not a direct subview
// is ignored without a usage error.
void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
    assertMainThread();
    if (!view || view->superview().get() != this) return;
    subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
    subviews_.push_back(view);
    layer_->addSublayer(view->layer_);
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
    assertMainThread();
    if (!view || view->superview().get() != this) return;
    subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
    subviews_.insert(subviews_.begin(), view);
    // Index 0 of the layer's list, so the view also goes beneath any plain sublayers.
    layer_->insertSublayerAt(view->layer_, 0);
}

void UIView::removeFromSuperview() {
    assertMainThread();
    auto parent = superview();
    if (!parent) return;
    // The parent's list may hold the last reference; without this one, the erase could destroy the
    // view in the middle of the method.
    auto keep = std::static_pointer_cast<UIView>(shared_from_this());
    // Has to be read before superview_ is reset, after which the old window can no longer be
    // reached.
    auto oldWindow = window();
    auto& list = parent->subviews_;
    list.erase(std::find(list.begin(), list.end(), keep));
    superview_.reset();
    constraints_.clear();  // they related it to its old parent and siblings
    layer_->removeFromSuperlayer();
    parent->setNeedsLayout();
    didMoveToSuperview();
    notifyMovedToWindow(oldWindow);
}

// ---- look ----

bool UIView::isHidden() const { return layer_->isHidden(); }
void UIView::setHidden(bool hidden) { layer_->setHidden(hidden); }
CGFloat UIView::alpha() const { return alpha_; }
void UIView::setAlpha(CGFloat alpha) {
    alpha_ = alpha;
    layer_->setOpacity(static_cast<float>(alpha));
}
std::shared_ptr<const UIColor> UIView::backgroundColor() const { return backgroundColor_; }
void UIView::setBackgroundColor(std::shared_ptr<const UIColor> color) {
    backgroundColor_ = std::move(color);
    if (backgroundColor_)
        layer_->setBackgroundColor(backgroundColor_->cgColor());
    else
        layer_->setBackgroundColor(std::nullopt);
}
bool UIView::clipsToBounds() const { return layer_->masksToBounds(); }
void UIView::setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }

void UIView::setContentMode(UIViewContentMode mode) {
    contentMode_ = mode;
    switch (mode) {
        case UIViewContentMode::scaleToFill:
        // redraw stretches like scaleToFill; the two differ in afterGeometryChange, where redraw
        // also asks for a new drawing when the size changes.
        case UIViewContentMode::redraw:
            layer_->setContentsGravity(CALayerContentsGravity::resize);
            break;
        case UIViewContentMode::scaleAspectFit:
            layer_->setContentsGravity(CALayerContentsGravity::resizeAspect);
            break;
        case UIViewContentMode::scaleAspectFill:
            layer_->setContentsGravity(CALayerContentsGravity::resizeAspectFill);
            break;
        case UIViewContentMode::center:
            layer_->setContentsGravity(CALayerContentsGravity::center);
            break;
    }
}

std::shared_ptr<const UIColor> UIView::tintColor() const {
    for (const UIView* view = this; view;) {
        if (view->tintColor_) return view->tintColor_;
        auto parent = view->superview_.lock();
        view = parent.get();
    }
    return UIColor::systemBlue();
}

// A null colour returns the view to the inherited tint. The hook runs on this view in either case.
void UIView::setTintColor(std::shared_ptr<const UIColor> color) {
    tintColor_ = std::move(color);
    propagateTintChange();
}

// Stops at a child with its own tint, because nothing below it inherits from here.
void UIView::propagateTintChange() {
    tintColorDidChange();
    for (auto& child : subviews_)
        if (!child->tintColor_) child->propagateTintChange();
}

// ---- content size, display ----

CGSize UIView::intrinsicContentSize() const { return {noIntrinsicMetric, noIntrinsicMetric}; }

void UIView::invalidateIntrinsicContentSize() { markConstraintLayoutChange(*this); }

void UIView::setNeedsDisplay() { layer_->setNeedsDisplay(); }

void UIView::drawIn(CALayer& layer, CGContext& ctx) {
    (void)layer;
    (void)ctx;
}

// ---- conversion ----

CGAffineTransform UIView::transformToRoot(const UIView** root) const {
    // Each step maps from a view to its superview, so the nearest transform is applied first. A
    // view at (5, 5) inside one at (10, 20) under the root, with no other offsets, takes (0, 0) to
    // (5, 5) and then (15, 25). The loop ends before the root's own transform, so results are in
    // the root's coordinates.
    CGAffineTransform m;
    const UIView* current = this;
    while (true) {
        auto parent = current->superview_.lock();
        if (!parent) break;
        m = m.concatenating(current->layer_->transformToSuperlayer());
        current = parent.get();
    }
    // A root that is a window stands at the screen's origin; another root's own frame counts
    // too, so conversions into "the window" of a detached tree use its root's superview space.
    if (root) *root = current;
    return m;
}

// Goes up to the root and down again through the inverse of the target's path, so both views must
// share a root for the result to mean anything.
CGPoint UIView::convertTo(const CGPoint& point, const UIView* view) const {
    const CGPoint inRoot = point.applying(transformToRoot(nullptr));
    if (!view) return inRoot;
    return inRoot.applying(view->transformToRoot(nullptr).inverted());
}

CGPoint UIView::convertFrom(const CGPoint& point, const UIView* view) const {
    const CGPoint inRoot = view ? point.applying(view->transformToRoot(nullptr)) : point;
    return inRoot.applying(transformToRoot(nullptr).inverted());
}

CGRect UIView::convertTo(const CGRect& rect, const UIView* view) const {
    // Both ways are joined into one transform before the rectangle is touched, as each application
    // takes a bounding box. Between two views both turned by 45 degrees, a 10 x 10 rectangle stays
    // 10 x 10; applied in two steps it would grow to about 14.1 and then 20.
    CGAffineTransform m = transformToRoot(nullptr);
    if (view) m = m.concatenating(view->transformToRoot(nullptr).inverted());
    return rect.applying(m);
}

CGRect UIView::convertFrom(const CGRect& rect, const UIView* view) const {
    CGAffineTransform m = view ? view->transformToRoot(nullptr) : CGAffineTransform();
    m = m.concatenating(transformToRoot(nullptr).inverted());
    return rect.applying(m);
}

// ---- hit testing ----

std::shared_ptr<UIView> UIView::hitTestWith(const CGPoint& point, const UIEvent* event) {
    // Refusing here also drops the whole subtree, so a subview reaching outside these bounds gets
    // no hits there, whether or not the view clips.
    if (isHidden() || alpha() < 0.01 || !isUserInteractionEnabled || !pointInside(point, event)) return nullptr;
    // A copy, since an overridden hitTestWith may change the subviews during the walk.
    auto children = subviews_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const CGPoint local = point.applying((*it)->layer_->transformToSuperlayer().inverted());
        if (auto hit = (*it)->hitTestWith(local, event)) return hit;
    }
    return std::static_pointer_cast<UIView>(shared_from_this());
}

bool UIView::pointInside(const CGPoint& point, const UIEvent* event) const {
    (void)event;
    return bounds().contains(point);
}

// ---- layout ----

void UIView::layoutSubviews() { resolveSubviewConstraints(*this); }

// Marks this view alone and tells no ancestor, which is why a pass has to search the whole subtree
// for marks.
void UIView::setNeedsLayout() { needsLayout_ = true; }

void UIView::layoutIfNeeded() {
    assertMainThread();
    auto start = std::static_pointer_cast<UIView>(shared_from_this());
    // Climbs only while the direct superview is marked. If the parent and grandparent are marked
    // but the next one up is not, the pass starts at the grandparent; if the parent is unmarked,
    // it starts here, even with a marked grandparent.
    while (auto parent = start->superview()) {
        if (!parent->needsLayout_) break;
        start = parent;
    }
    runLayoutPass(*start);
}

namespace {

void visitLayout(UIView& view) {
    // layoutSubviews may take the view out of the tree, so it is held until its subviews have been
    // visited.
    auto keep = view.strongSelf<UIView>();
    if (view.needsLayout()) {
        // Cleared first, so a layoutSubviews that marks its own view asks for another round.
        view.clearNeedsLayout();
        view.layoutSubviews();
    }
    // Copied after layoutSubviews, so subviews it has just added are laid out in the same round,
    // and later changes to the list do not disturb the loop.
    auto children = view.subviews();
    for (auto& child : children) visitLayout(*child);
}

bool anyMarked(const UIView& view) {
    if (view.needsLayout()) return true;
    for (auto& child : view.subviews())
        if (anyMarked(*child)) return true;
    return false;
}

void clearMarks(UIView& view) {
    view.clearNeedsLayout();
    for (auto& child : view.subviews()) clearMarks(*child);
}

bool anyNeedsDisplay(const CALayer& layer) {
    if (layer.needsDisplay()) return true;
    for (auto& sub : layer.sublayers())
        if (anyNeedsDisplay(*sub)) return true;
    // The mask is not among the sublayers, so it needs its own check.
    return layer.mask() && anyNeedsDisplay(*layer.mask());
}

}  // namespace

// One visit may not be enough: a view laid out late can mark an ancestor already visited, and the
// next round picks that up. A tree without marks costs just the search.
void UIView::runLayoutPass(UIView& root) {
    auto keep = root.strongSelf<UIView>();
    for (int round = 0; round < kMaxLayoutRounds; ++round) {
        if (!anyMarked(root)) return;
        visitLayout(root);
    }
    // The last round is not followed by a check inside the loop, so a tree that settled in exactly
    // that round is told apart here.
    if (anyMarked(root)) {
        UsageErrors::record("UIView layout did not settle after " + std::to_string(kMaxLayoutRounds) +
                            " rounds (a layoutSubviews keeps marking views): " + root.className());
        // Dropping the marks keeps the next pass from running all its rounds again for the same
        // views.
        clearMarks(root);
    }
}

// Drawing may mark views for layout again, so the two alternate until no layer needs display or
// drawing leaves no marks. After kMaxLayoutRounds it stops without recording an error of its own.
void UIView::layoutAndDisplay(UIView& root) {
    auto keep = root.strongSelf<UIView>();
    for (int round = 0; round < kMaxLayoutRounds; ++round) {
        runLayoutPass(root);
        if (!anyNeedsDisplay(*root.layer_)) return;
        root.layer_->displayTreeIfNeeded();
        if (!anyMarked(root)) return;
    }
}

// The superview's layoutSubviews resolves this constraint, not the view's own, so the change is
// reported through markConstraintLayoutChange and not by setNeedsLayout on this view.
void UIView::addLayoutConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
    constraints_.push_back(constraint);
    markConstraintLayoutChange(*this);
}

void UIView::removeAllLayoutConstraints() {
    // With nothing to remove, no layout is asked for.
    if (constraints_.empty()) return;
    constraints_.clear();
    markConstraintLayoutChange(*this);
}

}  // namespace platform
