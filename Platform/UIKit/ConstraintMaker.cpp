/*
 * Turns the chained calls of a constraint block into LayoutConstraints on one view. runMaker
 * builds the maker, runs the block and then applies the deferred constants. Inside the block every
 * relation ends in relate, which adds new constraints or finds existing ones, and offset and inset
 * then adjust the constants of just those. The maker lives on runMaker's stack and relations refer
 * back to it, as do editables when updating, so none of these may be used after the block.
 */
#include "Platform/UIKit/ConstraintMaker.h"

#include "Platform/Dispatch/MainThread.h"
#include "Platform/Foundation/UsageErrors.h"
#include "Platform/UIKit/UIView.h"

namespace platform {

namespace {

using Attr = ConstraintAttribute;
using Kind = LayoutConstraint::TargetKind;

bool isSize(Attr a) { return a == Attr::width || a == Attr::height; }

// The factor that moves an attribute inwards. A size loses the inset on both sides: width 100 with
// inset 4 becomes 92. Centres get 0, so inset leaves them at their base constant.
CGFloat insetSign(Attr a) {
    switch (a) {
        case Attr::left:
        case Attr::top: return 1;
        case Attr::right:
        case Attr::bottom: return -1;
        case Attr::width:
        case Attr::height: return -2;
        default: return 0;
    }
}

}  // namespace

void ConstraintMakerEditable::apply(size_t i, CGFloat constant) {
    if (updatingMaker_) {
        // Other relations in the block have slots in the same list, so i must be translated to
        // this relation's slot.
        updatingMaker_->setDeferredConstant(pendingIndexes_[i], constant);
    } else {
        items_[i]->setConstant(constant);
    }
}

// Counts from the base constant, not the current one, so calls replace each other:
// equalTo(13).offset(2).offset(5) ends at 18, and a later inset drops the offset.
ConstraintMakerEditable& ConstraintMakerEditable::offset(CGFloat amount) {
    for (size_t i = 0; i < items_.size(); ++i) apply(i, bases_[i] + amount);
    return *this;
}

ConstraintMakerEditable& ConstraintMakerEditable::inset(CGFloat amount) {
    for (size_t i = 0; i < items_.size(); ++i) apply(i, bases_[i] + insetSign(items_[i]->attribute) * amount);
    return *this;
}

std::shared_ptr<LayoutConstraint> ConstraintMakerEditable::constraint() const {
    return items_.empty() ? nullptr : items_.front();
}

ConstraintMaker::ConstraintMaker(std::shared_ptr<UIView> view, bool updating)
    : view_(std::move(view)), updating_(updating) {}

size_t ConstraintMaker::deferConstant(std::shared_ptr<LayoutConstraint> constraint, CGFloat constant) {
    pending_.emplace_back(std::move(constraint), constant);
    return pending_.size() - 1;
}

void ConstraintMaker::applyDeferredConstants() {
    // Goes in queue order, so when a block relates the same constraint twice, the later constant
    // wins.
    for (auto& [constraint, constant] : pending_) constraint->setConstant(constant);
    pending_.clear();
}

// Makes or matches one constraint per attribute. items_, bases_ and, when updating,
// pendingIndexes_ must grow together, because apply uses one index for all; an attribute without a
// match is left out of all three.
ConstraintMakerEditable ConstraintMakerRelatable::relate(ConstraintRelation relation,
                                                          const std::function<Target(Attr)>& targetFor) {
    ConstraintMakerEditable editable;
    const auto& view = maker_.view();
    if (!view) return editable;
    for (Attr attribute : attributes_) {
        const Target target = targetFor(attribute);
        // When updating, this is only a pattern to compare with and is not added to the view.
        auto made = std::make_shared<LayoutConstraint>(view, attribute, relation, target.kind, target.view,
                                                       target.attribute, target.constant);
        if (maker_.isUpdating()) {
            std::shared_ptr<LayoutConstraint> match;
            // There is no early exit: if several constraints match, the last one is taken.
            for (auto& existing : view->layoutConstraints())
                if (existing->hasSameTarget(*made)) match = existing;
            if (!match) {
                UsageErrors::record("updateConstraints: no existing constraint to update on a " + view->className());
                continue;
            }
            editable.updatingMaker_ = &maker_;
            // Queues the plain target constant first, so an update without offset or inset resets
            // the constraint to it, for example to 0 after equalToSuperview().
            editable.pendingIndexes_.push_back(maker_.deferConstant(match, target.constant));
            editable.items_.push_back(match);
        } else {
            view->addLayoutConstraint(made);
            editable.items_.push_back(made);
        }
        editable.bases_.push_back(target.constant);
    }
    return editable;
}

ConstraintMakerEditable ConstraintMakerRelatable::relateToView(ConstraintRelation relation,
                                                                const std::shared_ptr<UIView>& target,
                                                                std::optional<Attr> attribute) {
    auto superview = maker_.view() ? maker_.view()->superview() : nullptr;
    return relate(relation, [&](Attr a) -> Target {
        const Attr targetAttr = attribute.value_or(a);
        // The superview's same attribute is stored as Kind::superview, just as equalToSuperview()
        // stores it, so both spellings describe one target. Another attribute of the superview
        // stays Kind::view, and so does a null target, which the resolver later skips.
        if (target && target == superview && targetAttr == a) return {Kind::superview, {}, a, 0};
        return {Kind::view, target, targetAttr, 0};
    });
}

ConstraintMakerEditable ConstraintMakerRelatable::relateToNumbers(ConstraintRelation relation, CGFloat width,
                                                                   CGFloat height) {
    return relate(relation, [&](Attr a) -> Target {
        // A CGSize of 30 by 13 on make.size gives width 30 and height 13; on make.center it puts
        // the view's centre 30 right of and 13 below the superview's.
        if (isSize(a)) return {Kind::constant, {}, a, a == Attr::width ? width : height};
        return {Kind::superview, {}, a, a == Attr::left || a == Attr::right || a == Attr::centerX ? width : height};
    });
}

ConstraintMakerEditable ConstraintMakerRelatable::equalToSuperview() {
    return relate(ConstraintRelation::equal, [](Attr a) -> Target { return {Kind::superview, {}, a, 0}; });
}
ConstraintMakerEditable ConstraintMakerRelatable::equalTo(const ConstraintAnchor& anchor) {
    return relateToView(ConstraintRelation::equal, anchor.view.lock(), anchor.attribute);
}
ConstraintMakerEditable ConstraintMakerRelatable::equalTo(const std::shared_ptr<UIView>& view) {
    return relateToView(ConstraintRelation::equal, view, std::nullopt);
}
ConstraintMakerEditable ConstraintMakerRelatable::equalTo(CGFloat value) {
    return relateToNumbers(ConstraintRelation::equal, value, value);
}
ConstraintMakerEditable ConstraintMakerRelatable::equalTo(const CGSize& size) {
    return relateToNumbers(ConstraintRelation::equal, size.width, size.height);
}
ConstraintMakerEditable ConstraintMakerRelatable::lessThanOrEqualToSuperview() {
    return relate(ConstraintRelation::lessThanOrEqual, [](Attr a) -> Target { return {Kind::superview, {}, a, 0}; });
}
ConstraintMakerEditable ConstraintMakerRelatable::lessThanOrEqualTo(const ConstraintAnchor& anchor) {
    return relateToView(ConstraintRelation::lessThanOrEqual, anchor.view.lock(), anchor.attribute);
}
ConstraintMakerEditable ConstraintMakerRelatable::lessThanOrEqualTo(const std::shared_ptr<UIView>& view) {
    return relateToView(ConstraintRelation::lessThanOrEqual, view, std::nullopt);
}
ConstraintMakerEditable ConstraintMakerRelatable::lessThanOrEqualTo(CGFloat value) {
    return relateToNumbers(ConstraintRelation::lessThanOrEqual, value, value);
}
ConstraintMakerEditable ConstraintMakerRelatable::lessThanOrEqualTo(const CGSize& size) {
    return relateToNumbers(ConstraintRelation::lessThanOrEqual, size.width, size.height);
}

namespace {
void runMaker(const std::shared_ptr<UIView>& view, const std::function<void(ConstraintMaker&)>& block,
              bool updating, const char* name) {
    assertMainThread();
    if (!view || !block) return;
    // Checked before the block runs, so without a superview none of the block's other effects
    // happen either.
    if (!view->superview()) {
        UsageErrors::record(std::string(name) + ": the " + view->className() + " has no superview");
        return;
    }
    ConstraintMaker maker(view, updating);
    block(maker);
    maker.applyDeferredConstants();
}
}  // namespace

void makeConstraints(const std::shared_ptr<UIView>& view, const std::function<void(ConstraintMaker&)>& block) {
    runMaker(view, block, false, "makeConstraints");
}

void updateConstraints(const std::shared_ptr<UIView>& view, const std::function<void(ConstraintMaker&)>& block) {
    runMaker(view, block, true, "updateConstraints");
}

void remakeConstraints(const std::shared_ptr<UIView>& view, const std::function<void(ConstraintMaker&)>& block) {
    // The superview is tested here too, so that a view without one keeps its old constraints;
    // runMaker then records the usage error.
    if (view && view->superview()) view->removeAllLayoutConstraints();
    runMaker(view, block, false, "remakeConstraints");
}

}  // namespace platform
