#pragma once
// The constraint builder:
//
//     makeConstraints(chip, [&](ConstraintMaker& make) {
//         make.top.equalToSuperview().offset(2);
//         make.left.equalTo(icon->anchorRight()).offset(1);
//         make.height.equalTo(13);
//     });
//
// A relation is to the superview's same attribute, to a sibling's anchor or view (the same
// attribute), or to a number: a size for width and height, an offset from the superview's
// same attribute for edges and centres. `offset(c)` adds c; `inset(c)` moves edges inwards
// (left and top +c, right and bottom −c, sizes −2c). Each relation returns the constraints
// it made; `constraint()` is the first, whose setConstant changes it in place.
// updateConstraints changes the constants of the existing constraints with the same
// attribute, relation and target (none: a usage error). Made on a view without a superview,
// nothing is installed (a usage error).
#include <functional>
#include <memory>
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
    friend class ConstraintMakerExtendable;
    std::vector<std::shared_ptr<LayoutConstraint>> items_;
    std::vector<CGFloat> bases_;
};

// One attribute or group of a maker (make.left, make.edges, ...).
class ConstraintMakerExtendable {
public:
    ConstraintMakerExtendable(ConstraintMaker& maker, std::vector<ConstraintAttribute> attributes)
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

class ConstraintMaker {
public:
    ConstraintMaker(std::shared_ptr<UIView> view, bool updating);

    ConstraintMakerExtendable left{*this, {ConstraintAttribute::left}};
    ConstraintMakerExtendable right{*this, {ConstraintAttribute::right}};
    ConstraintMakerExtendable top{*this, {ConstraintAttribute::top}};
    ConstraintMakerExtendable bottom{*this, {ConstraintAttribute::bottom}};
    ConstraintMakerExtendable centerX{*this, {ConstraintAttribute::centerX}};
    ConstraintMakerExtendable centerY{*this, {ConstraintAttribute::centerY}};
    ConstraintMakerExtendable width{*this, {ConstraintAttribute::width}};
    ConstraintMakerExtendable height{*this, {ConstraintAttribute::height}};
    ConstraintMakerExtendable edges{*this, {ConstraintAttribute::top, ConstraintAttribute::left,
                                            ConstraintAttribute::bottom, ConstraintAttribute::right}};
    ConstraintMakerExtendable center{*this, {ConstraintAttribute::centerX, ConstraintAttribute::centerY}};
    ConstraintMakerExtendable size{*this, {ConstraintAttribute::width, ConstraintAttribute::height}};

    const std::shared_ptr<UIView>& view() const { return view_; }
    bool isUpdating() const { return updating_; }

private:
    std::shared_ptr<UIView> view_;
    bool updating_;
};

void makeConstraints(const std::shared_ptr<UIView>& view, const std::function<void(ConstraintMaker&)>& block);
void updateConstraints(const std::shared_ptr<UIView>& view, const std::function<void(ConstraintMaker&)>& block);
// Removes the view's constraints, then makes the new ones.
void remakeConstraints(const std::shared_ptr<UIView>& view, const std::function<void(ConstraintMaker&)>& block);

}  // namespace platform
