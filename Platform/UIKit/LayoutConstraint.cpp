/*
 * Keeps a constraint's fixed terms and its one changeable value, the constant, and carries layout
 * changes up the view tree. Nothing is resolved here: views are only marked as needing layout.
 */
#include "Platform/UIKit/LayoutConstraint.h"

#include "Platform/Dispatch/MainThread.h"
#include "Platform/UIKit/UIView.h"

namespace platform {

LayoutConstraint::LayoutConstraint(std::weak_ptr<UIView> firstView, ConstraintAttribute attribute,
                                   ConstraintRelation relation, TargetKind targetKind,
                                   std::weak_ptr<UIView> targetView, ConstraintAttribute targetAttribute,
                                   CGFloat constant)
    : firstView(std::move(firstView)),
      attribute(attribute),
      relation(relation),
      targetKind(targetKind),
      targetView(std::move(targetView)),
      targetAttribute(targetAttribute),
      constant_(constant) {}

void LayoutConstraint::setConstant(CGFloat constant) {
    assertMainThread();
    // An equal value costs no layout pass.
    if (constant == constant_) return;
    constant_ = constant;
    if (auto view = firstView.lock()) markConstraintLayoutChange(*view);
}

bool LayoutConstraint::hasSameTarget(const LayoutConstraint& other) const {
    if (attribute != other.attribute || relation != other.relation || targetKind != other.targetKind) return false;
    // For the other kinds the target view and attribute play no part in the match.
    if (targetKind != TargetKind::view) return true;
    // Two expired targets both lock to null and so compare equal.
    return targetView.lock() == other.targetView.lock() && targetAttribute == other.targetAttribute;
}

void markConstraintLayoutChange(UIView& view) {
    auto parent = view.superview();
    if (!parent) {
        view.setNeedsLayout();
        return;
    }
    parent->setNeedsLayout();
    // A parent sized by its content on either axis may change size, so its own superview is marked
    // too. The climb ends at the first ancestor with neither flag, or at the root.
    while (parent && (parent->sizeFromContentX || parent->sizeFromContentY)) {
        auto next = parent->superview();
        if (!next) break;
        next->setNeedsLayout();
        parent = next;
    }
}

}  // namespace platform
