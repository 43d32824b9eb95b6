#pragma once
// One installed constraint of the constraint builder: an attribute of a view related to an
// attribute of its superview or of a sibling, or to a number, plus a constant. Constraints are
// resolved by the superview's base layoutSubviews(); changing the constant marks the layout.
#include <memory>
#include <optional>
#include <string>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSObject.h"

namespace platform {

class UIView;

enum class ConstraintAttribute { left, right, top, bottom, centerX, centerY, width, height };

enum class ConstraintRelation { equal, lessThanOrEqual };

// An attribute of a particular view, as in `sibling->anchorRight()`.
struct ConstraintAnchor {
    std::weak_ptr<UIView> view;
    ConstraintAttribute attribute = ConstraintAttribute::left;
};

class LayoutConstraint : public NSObject {
public:
    enum class TargetKind {
        superview,  // the same attribute of the superview (its edges are 0 and its size)
        view,       // `targetAttribute` of `targetView`, a sibling (or the superview itself)
        constant,   // no view: a width or height of `constant` points
    };

    LayoutConstraint(std::weak_ptr<UIView> firstView, ConstraintAttribute attribute,
                     ConstraintRelation relation, TargetKind targetKind,
                     std::weak_ptr<UIView> targetView, ConstraintAttribute targetAttribute,
                     CGFloat constant);

    const std::weak_ptr<UIView> firstView;
    const ConstraintAttribute attribute;
    const ConstraintRelation relation;
    const TargetKind targetKind;
    const std::weak_ptr<UIView> targetView;
    const ConstraintAttribute targetAttribute;

    CGFloat constant() const { return constant_; }
    // Changes the constant in place and marks the layout of the view's superview (and of the
    // ancestors whose size comes from their content).
    void setConstant(CGFloat constant);

    // Set once the resolver has reported this constraint as ignored (over-determined axis
    // or cycle), so each fault is recorded once rather than at every pass.
    bool reportedAsIgnored = false;

    // Same attribute, relation and target: what updateConstraints matches on.
    bool hasSameTarget(const LayoutConstraint& other) const;

    std::string className() const override { return "LayoutConstraint"; }

private:
    CGFloat constant_;
};

// Marks what a change to `view`'s constraints or content size lays out again: its superview,
// then every further ancestor whose size came from its content at the last resolution.
void markConstraintLayoutChange(UIView& view);

}  // namespace platform
