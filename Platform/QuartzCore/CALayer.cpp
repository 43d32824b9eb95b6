/*
 * Builds and edits the layer tree, records what delegates draw, and renders a subtree through
 * Cairo. Edits keep the two sides of each link in step: a parent's strong list or mask pointer,
 * and the child's weak reference back. A layer therefore hangs from one place at a time, as a
 * sublayer or as a mask. Display and rendering are separate passes: displayTreeIfNeeded asks the
 * delegates of marked layers for new recordings, and renderIn later replays the stored ones
 * without calling a delegate. Each renderIn expects the caller to have applied that layer's own
 * geometry already.
 */
#include "Platform/QuartzCore/CALayer.h"

#include <algorithm>
#include <cmath>

#include "Platform/Dispatch/MainThread.h"
#include "Platform/Foundation/UsageErrors.h"

#include "Platform/CoreGraphics/CGContext.h"

namespace platform {

namespace {

double clamp01(double value) {
    // std::clamp passes NaN through, because every comparison with it is false, so NaN needs its
    // own case.
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0, 1.0);
}

}  // namespace

void setSourceColor(cairo_t* cr, const CGColor& color) {
    cairo_set_source_rgba(cr, clamp01(color.red()), clamp01(color.green()), clamp01(color.blue()),
                          clamp01(color.alpha()));
}

void addRoundedRectPath(cairo_t* cr, const CGRect& rect, CGFloat radius) {
    const CGFloat w = rect.width(), h = rect.height();
    // A radius above half the shorter side would make the corner arcs overlap: a 100 × 40
    // rectangle with radius 30 gets 20, which gives it round ends. NaN counts as 0.
    const CGFloat r = std::clamp(std::isnan(radius) ? 0.0 : radius, 0.0, std::min(w, h) / 2);
    const CGFloat x = rect.minX(), y = rect.minY();
    if (r <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Starts without a current point; otherwise Cairo would draw a line from the previous path's
    // end to the first arc. The straight edges need no calls, since cairo_arc joins each arc to
    // the one before.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

std::shared_ptr<CALayer> CALayer::make() { return platform::make<CALayer>(); }

CALayer::~CALayer() {
    // Sublayers outlive us only when someone else holds them: clear their back references.
    for (auto& sublayer : sublayers_) sublayer->superlayer_.reset();
    if (mask_) mask_->maskOwner_.reset();
}

void CALayer::setBounds(const CGRect& bounds) { bounds_ = bounds; }

// Moves the anchor point to the origin, applies the transform there, then moves it on to the
// position. With bounds (0, 0, 100, 50), anchor (0.5, 0.5), position (200, 100) and no transform,
// the corner (0, 0) goes to (-50, -25) and then to (150, 75).
CGAffineTransform CALayer::transformToSuperlayer() const {
    const CGFloat ax = bounds_.origin.x + anchorPoint_.x * bounds_.size.width;
    const CGFloat ay = bounds_.origin.y + anchorPoint_.y * bounds_.size.height;
    return CGAffineTransform::makeTranslation(-ax, -ay)
        .concatenating(transform_)
        .concatenating(CGAffineTransform::makeTranslation(position_.x, position_.y));
}

CGRect CALayer::frame() const {
    return CGRect(bounds_.origin, bounds_.size).applying(transformToSuperlayer());
}

// Keeps the bounds' origin and ignores the transform. A frame of (10, 20, 100, 40) with the anchor
// at (0.5, 0.5) gives bounds of 100 × 40 and position (60, 40).
void CALayer::setFrame(const CGRect& frame) {
    const CGRect f = frame.standardized();
    CGRect b = bounds_;
    b.size = f.size;
    setBounds(b);
    position_ = {f.origin.x + anchorPoint_.x * f.size.width, f.origin.y + anchorPoint_.y * f.size.height};
}

void CALayer::setContentsScale(CGFloat scale) {
    // Written as a negated test so that NaN is refused along with zero, negatives and infinity.
    // The old scale stays, and later divisions by it remain valid.
    if (!(std::isfinite(scale) && scale > 0)) {
        UsageErrors::record("CALayer.contentsScale must be a positive number");
        return;
    }
    contentsScale_ = scale;
}

void CALayer::setMask(std::shared_ptr<CALayer> mask) {
    assertMainThread();
    // Either case would close a loop of owning pointers, and the recursive walks over sublayers
    // and masks would not end.
    if (mask && (mask.get() == this || mask->isAncestorOrSelf(this))) {
        UsageErrors::record("CALayer.mask: a layer cannot mask itself or its ancestor");
        return;
    }
    // The outgoing mask is unlinked first, so setting the same mask again finds no owner below and
    // is simply linked anew.
    if (mask_) mask_->maskOwner_.reset();
    if (mask) {
        // The new mask leaves its earlier place, whether in a sublayer list or as another layer's
        // mask, before it gets this owner.
        mask->detachFromSuperlayer();
        if (auto owner = mask->maskOwner_.lock()) owner->mask_.reset();
        mask->maskOwner_ = weakSelf<CALayer>();
    }
    mask_ = std::move(mask);
}

// The walk crosses from a mask to the layer it masks, so a loop that runs through a mask is found
// too. A null `layer` gives false.
bool CALayer::isAncestorOrSelf(const CALayer* layer) const {
    // Walks up from `layer`: true when this layer is on its chain of superlayers.
    for (auto current = layer ? layer->shared_from_this() : nullptr; current;) {
        auto asLayer = std::static_pointer_cast<const CALayer>(current);
        if (asLayer.get() == this) return true;
        auto next = asLayer->superlayer_.lock();
        if (!next) next = asLayer->maskOwner_.lock();
        current = next;
    }
    return false;
}

// Erasing the list entry may drop the parent's last reference to this layer, and the code still
// touches a member afterwards, so each caller must hold a reference of its own.
void CALayer::detachFromSuperlayer() {
    auto parent = superlayer_.lock();
    if (!parent) return;
    auto& list = parent->sublayers_;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& l) { return l.get() == this; });
    if (it != list.end()) list.erase(it);
    superlayer_.reset();
}

void CALayer::insertSublayerAt(const std::shared_ptr<CALayer>& layer, int64_t index) {
    assertMainThread();
    if (!layer) return;
    if (layer->isAncestorOrSelf(this)) {
        UsageErrors::record("CALayer: a layer cannot be added to itself or to its descendant");
        return;
    }
    auto keep = layer;  // the old parent may hold the last reference
    if (layer->superlayer_.lock().get() == this) {
        // Moving within this layer: the index counts the list without the layer.
        auto it = std::find(sublayers_.begin(), sublayers_.end(), layer);
        sublayers_.erase(it);
    } else {
        layer->detachFromSuperlayer();
        if (auto owner = layer->maskOwner_.lock()) {
            owner->mask_.reset();
            layer->maskOwner_.reset();
        }
    }
    // Clamped only now, because the removal above may have shortened the list. Moving the first of
    // three sublayers to index 5 leaves two, clamps to 2 and puts it last.
    index = std::clamp<int64_t>(index, 0, static_cast<int64_t>(sublayers_.size()));
    sublayers_.insert(sublayers_.begin() + index, keep);
    keep->superlayer_ = weakSelf<CALayer>();
}

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) {
    int64_t end = static_cast<int64_t>(sublayers_.size());
    // A layer already in the list is taken out before it is inserted, so its last place is one
    // lower: index 2 in a list of three.
    if (layer && layer->superlayer_.lock().get() == this) end -= 1;
    insertSublayerAt(layer, end);
}

void CALayer::insertSublayerBelow(const std::shared_ptr<CALayer>& layer, const std::shared_ptr<CALayer>& sibling) {
    insertSublayerNextTo(layer, sibling, 0, "CALayer.insertSublayer(below:): the sibling is not a sublayer");
}

void CALayer::insertSublayerAbove(const std::shared_ptr<CALayer>& layer, const std::shared_ptr<CALayer>& sibling) {
    insertSublayerNextTo(layer, sibling, 1, "CALayer.insertSublayer(above:): the sibling is not a sublayer");
}

void CALayer::insertSublayerNextTo(const std::shared_ptr<CALayer>& layer, const std::shared_ptr<CALayer>& sibling,
                                   int64_t offset, const char* notSublayerError) {
    if (!layer) return;
    if (!sibling || sibling->superlayer_.lock().get() != this) {
        UsageErrors::record(notSublayerError);
        return;
    }
    // A layer has no place relative to itself, so the order stays as it is.
    if (layer == sibling) return;
    auto keep = layer;
    // Taken out before the sibling is looked up, so that the sibling's index is final. Moving the
    // first of three layers above the third leaves two, finds the sibling at 1 and inserts at 2.
    if (keep->superlayer_.lock().get() == this) {
        sublayers_.erase(std::find(sublayers_.begin(), sublayers_.end(), keep));
        // Without this, insertSublayerAt would take the layer for a current sublayer and look for
        // a list entry that is gone.
        keep->superlayer_.reset();
    }
    auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
    insertSublayerAt(keep, (it - sublayers_.begin()) + offset);
}

void CALayer::removeFromSuperlayer() {
    assertMainThread();
    // The parent or mask owner may hold the last reference, and members are still used after the
    // link is cut.
    auto keep = shared_from_this();
    if (superlayer_.lock()) {
        detachFromSuperlayer();
    } else if (auto owner = maskOwner_.lock()) {
        owner->mask_.reset();
        maskOwner_.reset();
    }
}

void CALayer::setNeedsDisplay() {
    assertMainThread();
    needsDisplay_ = true;
}

void CALayer::displayIfNeeded() {
    if (needsDisplay_) display();
}

void CALayer::display() {
    assertMainThread();
    // Cleared before the delegate runs, so a setNeedsDisplay made while drawing stays pending for
    // the next pass.
    needsDisplay_ = false;
    auto target = delegate.lock();
    // Without a delegate the earlier recording is kept.
    if (!target) return;
    // The delegate draws into a recording of bounds × contentsScale: no pixels are
    // allocated (a layer thousands of points wide costs nothing until it is rendered), and
    // rendering replays it at the render's own scale.
    const CGFloat scale = contentsScale_;
    const double w = std::max(0.0, bounds_.width()), h = std::max(0.0, bounds_.height());
    cairo_rectangle_t extents{0, 0, w * scale, h * scale};
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* cr = cairo_create(surface);
    // The delegate draws in points. At scale 2, bounds of 100 × 50 are recorded as 200 × 100.
    cairo_scale(cr, scale, scale);
    {
        // The inner block ends this wrapper's life before the Cairo context under it is destroyed.
        CGContext ctx(cr);
        target->drawIn(*this, ctx);
    }
    cairo_destroy(cr);
    // The ink extents cover what was really drawn. An empty result also drops the previous
    // recording, so old content does not linger.
    double ix = 0, iy = 0, iw = 0, ih = 0;
    cairo_recording_surface_ink_extents(surface, &ix, &iy, &iw, &ih);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || iw <= 0 || ih <= 0) {
        cairo_surface_destroy(surface);  // nothing drawn
        displayRecording_.reset();
        return;
    }
    // Takes over the reference from the create call; the deleter gives it back when the recording
    // is replaced or the layer dies.
    displayRecording_ = std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy);
    // Stored with the recording because contentsScale_ may change before the next display, and
    // replay must undo the scale used here.
    displayScale_ = scale;
}

void CALayer::displayTreeIfNeeded() {
    // A delegate's callback may release the last outside reference to this layer in the middle of
    // the walk.
    auto keep = shared_from_this();
    displayIfNeeded();
    // The callback may change the tree: walk a copy.
    auto children = sublayers_;
    for (auto& child : children) child->displayTreeIfNeeded();
    if (auto m = mask_) m->displayTreeIfNeeded();
}

void CALayer::addAnimation(const std::shared_ptr<CABasicAnimation>& animation, const std::string& key) {
    assertMainThread();
    if (!animation) return;
    // Keeps animationOrder_ free of duplicates: replacing an animation leaves its key at its first
    // position.
    if (!animations_.count(key)) animationOrder_.push_back(key);
    animations_[key] = animation;
}

std::shared_ptr<CABasicAnimation> CALayer::animationForKey(const std::string& key) const {
    auto it = animations_.find(key);
    return it == animations_.end() ? nullptr : it->second;
}

void CALayer::removeAnimationForKey(const std::string& key) {
    // The map and the order list hold the same keys, so a successful erase means that the search
    // finds an entry.
    if (animations_.erase(key))
        animationOrder_.erase(std::find(animationOrder_.begin(), animationOrder_.end(), key));
}

void CALayer::removeAllAnimations() {
    animations_.clear();
    animationOrder_.clear();
}

std::vector<std::string> CALayer::animationKeys() const { return animationOrder_; }

// ---- rendering ----

namespace {

// cairo_transform puts `t` in front of the current matrix: points pass through `t` first, then
// through the transforms of the enclosing layers.
void applyTransform(cairo_t* cr, const CGAffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &m);
}

bool isVisibleColor(const std::optional<CGColor>& color) {
    return color && color->alpha() > 0;
}

}  // namespace

void CALayer::drawContents(cairo_t* cr, const CGImage& image, CGFloat scale) const {
    const double iw = image.width(), ih = image.height();
    // An empty image would lead to a division by zero below.
    if (iw <= 0 || ih <= 0) return;
    const CGRect b = bounds_;
    CGRect dest = b;
    switch (contentsGravity_) {
        case CALayerContentsGravity::resize:
            break;
        case CALayerContentsGravity::resizeAspect:
        case CALayerContentsGravity::resizeAspectFill: {
            // For a 200 × 100 image in 100 × 100 bounds the factors are 0.5 and 1. Aspect fit
            // takes 0.5, giving 100 × 50 centred; aspect fill takes 1, giving 200 × 100 with 50
            // over on the left and right, cut only if the layer masks to its bounds.
            const double sx = b.width() / iw, sy = b.height() / ih;
            const double s = contentsGravity_ == CALayerContentsGravity::resizeAspect ? std::min(sx, sy)
                                                                                       : std::max(sx, sy);
            dest.size = {iw * s, ih * s};
            dest.origin = {b.midX() - dest.size.width / 2, b.midY() - dest.size.height / 2};
            break;
        }
        case CALayerContentsGravity::center:
            // Shown at natural size in points: 200 pixels at scale 2 cover 100 points, whatever
            // the bounds.
            dest.size = {iw / scale, ih / scale};
            dest.origin = {b.midX() - dest.size.width / 2, b.midY() - dest.size.height / 2};
            break;
    }
    if (!(dest.size.width > 0 && dest.size.height > 0)) return;
    cairo_save(cr);
    // cairo_paint fills the whole clip, and the pad mode below repeats the edge pixels without
    // limit, so the clip has to hold the image to its rectangle.
    cairo_rectangle(cr, dest.origin.x, dest.origin.y, dest.size.width, dest.size.height);
    cairo_clip(cr);
    cairo_translate(cr, dest.origin.x, dest.origin.y);
    cairo_scale(cr, dest.size.width / iw, dest.size.height / ih);
    cairo_set_source_surface(cr, image.cairoSurface(), 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // Without padding, filtering at the border would mix in transparent pixels and soften the
    // image's edges.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

void CALayer::renderBody(cairo_t* cr) const {
    const CGRect b = bounds_;
    const CGFloat radius = cornerRadius_;
    if (isVisibleColor(backgroundColor_)) {
        addRoundedRectPath(cr, b, radius);
        setSourceColor(cr, *backgroundColor_);
        cairo_fill(cr);
    }
    // Limits the bounds clip to content and sublayers; the border comes after the matching restore
    // and lies above them all.
    cairo_save(cr);
    if (masksToBounds_) {
        addRoundedRectPath(cr, b, radius);
        cairo_clip(cr);
    }
    if (contents_) drawContents(cr, *contents_, contentsScale_);
    if (displayRecording_) {
        cairo_save(cr);
        cairo_translate(cr, b.minX(), b.minY());
        // Brings the recording back to points: one made at scale 2 is replayed at half size.
        cairo_scale(cr, 1 / displayScale_, 1 / displayScale_);
        cairo_set_source_surface(cr, displayRecording_.get(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    drawOwnContent(cr);
    for (const auto& sublayer : sublayers_) {
        if (sublayer->hidden_) continue;
        cairo_save(cr);
        applyTransform(cr, sublayer->transformToSuperlayer());
        sublayer->renderIn(cr);
        cairo_restore(cr);
    }
    cairo_restore(cr);
    if (borderWidth_ > 0 && isVisibleColor(borderColor_)) {
        const CGFloat w = b.width(), h = b.height();
        // At half the shorter side the border fills the whole shape, so a greater width changes
        // nothing.
        const CGFloat bw = std::min(borderWidth_, std::min(w, h) / 2);
        const CGFloat r = std::clamp(radius, 0.0, std::min(w, h) / 2);
        addRoundedRectPath(cr, b, r);
        // The inner edge of the ring. With 100 × 60 bounds, radius 10 and border 4 it is 92 × 52
        // with radius 6. The even-odd rule then fills only the area between the two outlines.
        addRoundedRectPath(cr, b.insetBy(bw, bw).isNull() ? CGRect(b.midX(), b.midY(), 0, 0) : b.insetBy(bw, bw),
                           std::max(0.0, r - bw));
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        setSourceColor(cr, *borderColor_);
        cairo_fill(cr);
        // The fill rule belongs to the shared context and would otherwise carry over into whatever
        // is drawn next.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
}

void CALayer::renderIn(cairo_t* cr) const {
    if (hidden_) return;
    const double alpha = clamp01(opacity_);
    if (alpha <= 0) return;
    // Translucent layers are drawn whole into a group and faded once; fading each part by itself
    // would let overlapping parts show through each other.
    const bool group = alpha < 1 || mask_;
    if (!group) {
        renderBody(cr);
        return;
    }
    cairo_push_group(cr);
    renderBody(cr);
    cairo_pattern_t* content = cairo_pop_group(cr);
    cairo_save(cr);
    if (mask_) {
        cairo_push_group(cr);
        // A hidden mask leaves its group empty, and an empty mask hides the layer completely.
        if (!mask_->hidden_) {
            cairo_save(cr);
            applyTransform(cr, mask_->transformToSuperlayer());
            mask_->renderIn(cr);
            cairo_restore(cr);
        }
        cairo_pattern_t* maskPattern = cairo_pop_group(cr);
        // cairo_mask takes no opacity, so the masked result goes into a further group that can be
        // painted with alpha.
        if (alpha < 1) {
            cairo_push_group(cr);
            cairo_set_source(cr, content);
            cairo_mask(cr, maskPattern);
            cairo_pattern_t* masked = cairo_pop_group(cr);
            cairo_set_source(cr, masked);
            cairo_paint_with_alpha(cr, alpha);
            cairo_pattern_destroy(masked);
        } else {
            cairo_set_source(cr, content);
            cairo_mask(cr, maskPattern);
        }
        cairo_pattern_destroy(maskPattern);
    } else {
        cairo_set_source(cr, content);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
    // cairo_pop_group hands its pattern to the caller. The context holds its own reference while
    // the pattern is its source, so this one has to be released here.
    cairo_pattern_destroy(content);
}

}  // namespace platform
