/*
 * Turns layout constraints into subview frames. resolveSubviewConstraints sorts a superview's
 * constrained children so that a sibling is settled before the views that read its frame, and
 * resolveAxis then works out position and size on each axis separately. Where constraints and
 * intrinsic size give no size, contentSizeFromConstraints measures the view by following its own
 * children from leading to trailing edge. The reportedAsIgnored flag stays on a constraint between
 * passes, so a lasting problem is not recorded at every layout.
 */
#include "Platform/UIKit/ConstraintResolver.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "Platform/Foundation/UsageErrors.h"
#include "Platform/UIKit/UIView.h"

namespace platform {

namespace {

using Attr = ConstraintAttribute;
using Kind = LayoutConstraint::TargetKind;

struct Axis {
    Attr leading, trailing, center, size;
};
constexpr Axis kHorizontal{Attr::left, Attr::right, Attr::centerX, Attr::width};
constexpr Axis kVertical{Attr::top, Attr::bottom, Attr::centerY, Attr::height};

bool isHorizontal(Attr a) {
    return a == Attr::left || a == Attr::right || a == Attr::centerX || a == Attr::width;
}

// An attribute's value of a rectangle in its superview's space.
CGFloat valueOf(const CGRect& r, Attr a) {
    switch (a) {
        case Attr::left: return r.minX();
        case Attr::right: return r.maxX();
        case Attr::top: return r.minY();
        case Attr::bottom: return r.maxY();
        case Attr::centerX: return r.midX();
        case Attr::centerY: return r.midY();
        case Attr::width: return r.width();
        case Attr::height: return r.height();
    }
    return 0;
}

// The superview's own attribute: edges at 0 and its bounds size (bounds origin ignored).
CGFloat superValue(const UIView& superview, Attr a) {
    const CGSize s = superview.bounds().size;
    return valueOf(CGRect(0, 0, s.width, s.height), a);
}

// The value a constraint asks for, or none when its target is gone or not a sibling.
std::optional<CGFloat> targetValue(const LayoutConstraint& c, const UIView& superview) {
    switch (c.targetKind) {
        case Kind::superview:
            return superValue(superview, c.attribute) + c.constant();
        case Kind::constant:
            return c.constant();
        case Kind::view: {
            auto target = c.targetView.lock();
            if (!target) return std::nullopt;
            if (target.get() == &superview) return superValue(superview, c.targetAttribute) + c.constant();
            if (target->superview().get() != &superview) return std::nullopt;
            // Reads the frame as it stands now, which is why a constrained target must be resolved
            // earlier in the pass.
            return valueOf(target->frame(), c.targetAttribute) + c.constant();
        }
    }
    return std::nullopt;
}

// A negative result means no intrinsic size on this axis; callers test for >= 0.
CGFloat intrinsicOn(const UIView& view, bool horizontal) {
    const CGSize s = view.intrinsicContentSize();
    return horizontal ? s.width : s.height;
}

struct AxisResult {
    bool touched = false;
    CGFloat min = 0, size = 0;
    bool fromContent = false;
};

// Settles one axis from at most two equalities, then applies the upper limits, which do not count
// towards the two. It only computes: the caller writes the frame, and skips an axis whose result
// is not touched.
AxisResult resolveAxis(UIView& view, const UIView& superview, const Axis& axis, bool horizontal) {
    AxisResult result;
    const CGRect frame = view.frame();
    const CGFloat currentMin = horizontal ? frame.minX() : frame.minY();
    const CGFloat currentSize = horizontal ? frame.width() : frame.height();

    std::map<Attr, CGFloat> fixed;
    std::vector<std::pair<Attr, CGFloat>> caps;
    for (const auto& c : view.layoutConstraints()) {
        if (isHorizontal(c->attribute) != horizontal) continue;
        auto value = targetValue(*c, superview);
        if (!value) continue;
        if (c->relation == ConstraintRelation::lessThanOrEqual) {
            caps.emplace_back(c->attribute, *value);
            continue;
        }
        // The first two equalities on different attributes win, in list order. A third, or a
        // second on the same attribute, has no freedom left to settle, so it is skipped and
        // recorded once.
        if (fixed.size() >= 2 || fixed.count(c->attribute)) {
            if (c->reportedAsIgnored) continue;
            c->reportedAsIgnored = true;
            UsageErrors::record("Constraint ignored: the " + std::string(horizontal ? "horizontal" : "vertical") +
                                " axis of a " + view.className() + " is already settled");
            continue;
        }
        fixed[c->attribute] = *value;
    }
    if (fixed.empty() && caps.empty()) return result;
    result.touched = true;

    auto has = [&](Attr a) { return fixed.count(a) > 0; };
    CGFloat size;
    // A pair of positions fixes the size: leading 10 and trailing 310 give 300, leading 10 and
    // center 60 give 2 * 50 = 100. Without a size or such a pair, the intrinsic size comes first,
    // then the content, and the current size last.
    if (has(axis.size)) {
        size = fixed[axis.size];
    } else if (has(axis.leading) && has(axis.trailing)) {
        size = fixed[axis.trailing] - fixed[axis.leading];
    } else if (has(axis.leading) && has(axis.center)) {
        size = 2 * (fixed[axis.center] - fixed[axis.leading]);
    } else if (has(axis.trailing) && has(axis.center)) {
        size = 2 * (fixed[axis.trailing] - fixed[axis.center]);
    } else if (const CGFloat intrinsic = intrinsicOn(view, horizontal); intrinsic >= 0) {
        size = intrinsic;
    } else if (const CGFloat content = contentSizeFromConstraints(view, horizontal); content >= 0) {
        size = content;
        result.fromContent = true;
    } else {
        size = currentSize;
    }
    // Size limits go first, because a position taken from trailing or center needs the final size.
    // The clamp after them turns a crossed pair, such as leading 50 and trailing 30, into size 0.
    for (auto& [attr, limit] : caps)
        if (attr == axis.size) size = std::min(size, limit);
    size = std::max<CGFloat>(0, size);

    CGFloat min;
    if (has(axis.leading))
        min = fixed[axis.leading];
    else if (has(axis.trailing))
        min = fixed[axis.trailing] - size;
    else if (has(axis.center))
        min = fixed[axis.center] - size / 2;
    else
        min = currentMin;
    for (auto& [attr, limit] : caps) {
        if (attr == axis.leading && min > limit) min = limit;
        // With min 10, size 100 and a limit of 80, a view held by leading or center shrinks to
        // size 70; otherwise it keeps its size and slides to min -20.
        if (attr == axis.trailing && min + size > limit) {
            if (has(axis.leading) || has(axis.center))
                size = std::max<CGFloat>(0, limit - min);
            else
                min = limit - size;
        }
    }
    result.min = min;
    result.size = size;
    return result;
}

// Siblings this view's constraints read.
std::vector<UIView*> dependencies(const UIView& view, const UIView& superview) {
    std::vector<UIView*> out;
    for (const auto& c : view.layoutConstraints()) {
        if (c->targetKind != Kind::view) continue;
        auto target = c->targetView.lock();
        // A view that refers to itself is left out, as visit would take it for a cycle.
        if (target && target.get() != &superview && target.get() != &view && target->superview().get() == &superview)
            out.push_back(target.get());
    }
    return out;
}

}  // namespace

void resolveSubviewConstraints(UIView& superview) {
    std::vector<UIView*> constrained;
    for (auto& s : superview.subviews())
        if (!s->layoutConstraints().empty()) constrained.push_back(s.get());
    if (constrained.empty()) return;
    std::set<UIView*> inSet(constrained.begin(), constrained.end());

    // Dependency order; views on a cycle (and those depending on them) keep their frames.
    enum class State { unvisited, visiting, done, failed };
    std::map<UIView*, State> state;
    std::vector<UIView*> order;
    bool cycle = false;
    // Appends a view after the siblings it reads: if A's left reads B's right, the order is B, A.
    // Meeting a view still being visited means a cycle, and false then travels back to every view
    // that led there.
    std::function<bool(UIView*)> visit = [&](UIView* v) -> bool {
        auto& st = state[v];
        if (st == State::done) return true;
        if (st == State::failed) return false;
        if (st == State::visiting) {
            cycle = true;
            return false;
        }
        st = State::visiting;
        bool ok = true;
        for (UIView* dep : dependencies(*v, superview))
            if (inSet.count(dep) && !visit(dep)) ok = false;
        state[v] = ok ? State::done : State::failed;
        if (ok) order.push_back(v);
        return ok;
    };
    for (UIView* v : constrained) visit(v);
    bool newlyFailed = false;
    for (UIView* v : constrained) {
        if (state[v] != State::failed) continue;
        // A cycle that stays is recorded once, and again only when a failed view has a constraint
        // not yet flagged.
        for (auto& c : v->layoutConstraints()) {
            if (!c->reportedAsIgnored) newlyFailed = true;
            c->reportedAsIgnored = true;
        }
    }
    if (cycle && newlyFailed)
        UsageErrors::record("Constraint cycle among the subviews of a " + superview.className() +
                            ": their frames are left alone");

    for (UIView* v : order) {
        // The list holds raw pointers, so a strong reference keeps the view alive through the
        // calls below.
        auto keep = v->strongSelf<UIView>();
        const AxisResult x = resolveAxis(*v, superview, kHorizontal, true);
        const AxisResult y = resolveAxis(*v, superview, kVertical, false);
        // Set even for an untouched axis, so a true from an earlier pass is cleared.
        v->sizeFromContentX = x.fromContent;
        v->sizeFromContentY = y.fromContent;
        if (!x.touched && !y.touched) continue;
        CGRect frame = v->frame();
        if (x.touched) {
            frame.origin.x = x.min;
            frame.size.width = x.size;
        }
        if (y.touched) {
            frame.origin.y = y.min;
            frame.size.height = y.size;
        }
        if (!(frame == v->frame())) v->setFrame(frame);
    }
}

namespace {

// Tells whether a constraint reads the edge a chain has reached: anchorAttr of anchorView, or the
// owner's own edge when anchorView is null. The owner may be named as Kind::superview or as a
// Kind::view target.
bool targetsEdgeOf(const LayoutConstraint& c, const UIView& owner, const UIView* anchorView, Attr anchorAttr) {
    if (!anchorView) {
        // The owner's own edge: the same attribute of the superview.
        if (c.targetKind == Kind::superview) return c.attribute == anchorAttr;
        if (c.targetKind == Kind::view) return c.targetView.lock().get() == &owner && c.targetAttribute == anchorAttr;
        return false;
    }
    return c.targetKind == Kind::view && c.targetView.lock().get() == anchorView && c.targetAttribute == anchorAttr;
}

CGFloat knownSize(const UIView& view, const Axis& axis, bool horizontal, int depth);

// Adds up children from the edge at `reached` until one is pinned to the owner's trailing edge.
// Say an icon has left +4 and width 16, and a label has left at the icon's right +2, width 40 and
// right -4: the ends are 20 and 62, and the total is 62 - (-4) = 66.
std::optional<CGFloat> chainFrom(const UIView& owner, const Axis& axis, bool horizontal, const UIView* anchorView,
                                 CGFloat reached, int stepsLeft, int depth) {
    // Starts at the number of subviews, so siblings that refer to each other in a ring cannot
    // recurse forever.
    if (stepsLeft <= 0) return std::nullopt;
    const Attr anchorAttr = anchorView ? axis.trailing : axis.leading;
    for (auto& s : owner.subviews()) {
        const LayoutConstraint* lead = nullptr;
        const LayoutConstraint* trail = nullptr;
        for (auto& c : s->layoutConstraints()) {
            if (c->relation != ConstraintRelation::equal) continue;
            if (c->attribute == axis.leading && !lead && targetsEdgeOf(*c, owner, anchorView, anchorAttr)) lead = c.get();
            if (c->attribute == axis.trailing && !trail && targetsEdgeOf(*c, owner, nullptr, axis.trailing))
                trail = c.get();
        }
        if (!lead) continue;
        const CGFloat size = knownSize(*s, axis, horizontal, depth);
        if (size < 0) continue;
        const CGFloat end = reached + lead->constant() + size;
        if (trail) return end - trail->constant();
        // A child that leads nowhere does not end the search: the loop tries the next, and the
        // first complete chain in subview order decides.
        if (auto total = chainFrom(owner, axis, horizontal, s.get(), end, stepsLeft - 1, depth)) return total;
    }
    return std::nullopt;
}

// A child's size within its own constant caps (a label of at most 100 points makes its
// chip at most that much wider).
CGFloat cappedSize(const UIView& view, const Axis& axis, CGFloat size) {
    for (auto& c : view.layoutConstraints())
        if (c->attribute == axis.size && c->relation == ConstraintRelation::lessThanOrEqual &&
            c->targetKind == Kind::constant)
            size = std::min(size, c->constant());
    return std::max<CGFloat>(0, size);
}

// Tries a constant equality, then the intrinsic size, then the view's own children, and returns -1
// when none gives a size. The equality is returned without looking at caps.
CGFloat knownSize(const UIView& view, const Axis& axis, bool horizontal, int depth) {
    for (auto& c : view.layoutConstraints())
        if (c->attribute == axis.size && c->relation == ConstraintRelation::equal && c->targetKind == Kind::constant)
            return std::max<CGFloat>(0, c->constant());
    const CGFloat intrinsic = intrinsicOn(view, horizontal);
    if (intrinsic >= 0) return cappedSize(view, axis, intrinsic);
    // Each nested level adds one to depth, which bounds the mutual recursion with chainFrom.
    if (depth > 16) return -1;
    auto content = chainFrom(view, axis, horizontal, nullptr, 0, static_cast<int>(view.subviews().size()), depth + 1);
    return content ? cappedSize(view, axis, *content) : -1;
}

}  // namespace

// Returns -1 when no chain joins both edges, which keeps "unknown" apart from a real size of 0;
// resolveAxis then falls back to the current size.
CGFloat contentSizeFromConstraints(const UIView& view, bool horizontal) {
    const Axis& axis = horizontal ? kHorizontal : kVertical;
    auto total = chainFrom(view, axis, horizontal, nullptr, 0, static_cast<int>(view.subviews().size()), 0);
    return total ? std::max<CGFloat>(0, *total) : -1;
}

}  // namespace platform
