#pragma once
// The constraint builder:
//
//     makeConstraints(chip, [&](ConstraintMaker& make) {
//         make.top.equalToSuperview().offset(2);
//         make.left.equalTo(icon->anchorRight()).offset(1);
//         make.height.equalTo(13);
//     });
//
// Attributes chain (make.top.bottom.equalToSuperview() constrains both). A relation is to
// the superview's same attribute, to a sibling's anchor or view (the same
// attribute), or to a number: a size for width and height, an offset from the superview's
// same attribute for edges and centres. `offset(c)` adds c; `inset(c)` moves edges inwards
// (left and top +c, right and bottom −c, sizes −2c). Each relation returns the constraints
// it made; `constraint()` is the first, whose setConstant changes it in place.
// updateConstraints changes the constants of the existing constraints with the same
// attribute, relation and target (none: a usage error), once, to the value the block ends
// with: an update to the constant a constraint already has marks no layout. Made on a view without a superview,
// nothing is installed (a usage error).
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/LayoutConstraint.h"

namespace platform {

class UIView;
class ConstraintMaker;

class ConstraintMakerEditable {
public:
    ConstraintMakerEditable& offset(CGFloat amount);
    ConstraintMakerEditable& inset(CGFloat amount);
    // The first constraint made or matched (null when none).
    std::shared_ptr<LayoutConstraint> constraint() const;
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return items_; }

private:
    friend class ConstraintMakerRelatable;
    // Sets constraint i to `constant`: at once when making, at the end of the block when
    // updating (so one update to the value a constraint already has changes nothing).
    void apply(size_t i, CGFloat constant);

    std::vector<std::shared_ptr<LayoutConstraint>> items_;
    std::vector<CGFloat> bases_;
    ConstraintMaker* updatingMaker_ = nullptr;
    std::vector<size_t> pendingIndexes_;
};

// The relations of one attribute, a chain of attributes or a group (make.left,
// make.top.bottom, make.edges, ...).
class ConstraintMakerRelatable {
public:
    ConstraintMakerRelatable(ConstraintMaker& maker, std::vector<ConstraintAttribute> attributes)
        : maker_(maker), attributes_(std::move(attributes)) {}

    ConstraintMakerEditable equalToSuperview();
    ConstraintMakerEditable equalTo(const ConstraintAnchor& anchor);
    ConstraintMakerEditable equalTo(const std::shared_ptr<UIView>& view);
    ConstraintMakerEditable equalTo(CGFloat value);
    ConstraintMakerEditable equalTo(const CGSize& size);
    ConstraintMakerEditable lessThanOrEqualToSuperview();
    ConstraintMakerEditable lessThanOrEqualTo(const ConstraintAnchor& anchor);
    ConstraintMakerEditable lessThanOrEqualTo(const std::shared_ptr<UIView>& view);
    ConstraintMakerEditable lessThanOrEqualTo(CGFloat value);
    ConstraintMakerEditable lessThanOrEqualTo(const CGSize& size);

protected:
    static std::vector<ConstraintAttribute> with(std::vector<ConstraintAttribute> list, ConstraintAttribute a) {
        list.push_back(a);
        return list;
    }

private:
    struct Target {
        LayoutConstraint::TargetKind kind;
        std::weak_ptr<UIView> view;
        ConstraintAttribute attribute;
        CGFloat constant;
    };
    ConstraintMakerEditable relate(ConstraintRelation relation,
                                   const std::function<Target(ConstraintAttribute)>& targetFor);
    ConstraintMakerEditable relateToView(ConstraintRelation relation, const std::shared_ptr<UIView>& view,
                                         std::optional<ConstraintAttribute> attribute);
    ConstraintMakerEditable relateToNumbers(ConstraintRelation relation, CGFloat width, CGFloat height);

    ConstraintMaker& maker_;
    std::vector<ConstraintAttribute> attributes_;
};

// An attribute that more attributes can follow (make.left.right), up to `Depth` more.
template <int Depth>
class ConstraintMakerExtendable : public ConstraintMakerRelatable {
public:
    ConstraintMakerExtendable(ConstraintMaker& maker, std::vector<ConstraintAttribute> attributes)
        : ConstraintMakerRelatable(maker, attributes),
          left(maker, with(attributes, ConstraintAttribute::left)),
          right(maker, with(attributes, ConstraintAttribute::right)),
          top(maker, with(attributes, ConstraintAttribute::top)),
          bottom(maker, with(attributes, ConstraintAttribute::bottom)),
          centerX(maker, with(attributes, ConstraintAttribute::centerX)),
          centerY(maker, with(attributes, ConstraintAttribute::centerY)),
          width(maker, with(attributes, ConstraintAttribute::width)),
          height(maker, with(attributes, ConstraintAttribute::height)) {}

    ConstraintMakerExtendable<Depth - 1> left, right, top, bottom, centerX, centerY, width, height;
};

template <>
class ConstraintMakerExtendable<0> : public ConstraintMakerRelatable {
public:
    using ConstraintMakerRelatable::ConstraintMakerRelatable;
};

class ConstraintMaker {
public:
    ConstraintMaker(std::shared_ptr<UIView> view, bool updating);

    // Single attributes, each followed by up to two more (make.left.right.bottom).
    ConstraintMakerExtendable<2> left{*this, {ConstraintAttribute::left}};
    ConstraintMakerExtendable<2> right{*this, {ConstraintAttribute::right}};
    ConstraintMakerExtendable<2> top{*this, {ConstraintAttribute::top}};
    ConstraintMakerExtendable<2> bottom{*this, {ConstraintAttribute::bottom}};
    ConstraintMakerExtendable<2> centerX{*this, {ConstraintAttribute::centerX}};
    ConstraintMakerExtendable<2> centerY{*this, {ConstraintAttribute::centerY}};
    ConstraintMakerExtendable<2> width{*this, {ConstraintAttribute::width}};
    ConstraintMakerExtendable<2> height{*this, {ConstraintAttribute::height}};
    ConstraintMakerRelatable edges{*this, {ConstraintAttribute::top, ConstraintAttribute::left,
                                           ConstraintAttribute::bottom, ConstraintAttribute::right}};
    ConstraintMakerRelatable center{*this, {ConstraintAttribute::centerX, ConstraintAttribute::centerY}};
    ConstraintMakerRelatable size{*this, {ConstraintAttribute::width, ConstraintAttribute::height}};

    const std::shared_ptr<UIView>& view() const { return view_; }
    bool isUpdating() const { return updating_; }

    // Updating: the constants the block settles on, applied once when it returns.
    size_t deferConstant(std::shared_ptr<LayoutConstraint> constraint, CGFloat constant);
    void setDeferredConstant(size_t index, CGFloat constant) { pending_[index].second = constant; }
    void applyDeferredConstants();

private:
    std::shared_ptr<UIView> view_;
    bool updating_;
    std::vector<std::pair<std::shared_ptr<LayoutConstraint>, CGFloat>> pending_;
};

void makeConstraints(const std::shared_ptr<UIView>& view, const std::function<void(ConstraintMaker&)>& block);
void updateConstraints(const std::shared_ptr<UIView>& view, const std::function<void(ConstraintMaker&)>& block);
// Removes the view's constraints, then makes the new ones.
void remakeConstraints(const std::shared_ptr<UIView>& view, const std::function<void(ConstraintMaker&)>& block);

}  // namespace platform
