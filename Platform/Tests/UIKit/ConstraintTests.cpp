// The constraint builder: edges, chained siblings, centre plus size, caps, parents sized
// from their children, constant changes and over-determined axes.
#include <gtest/gtest.h>

#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/ConstraintMaker.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIView.h"

namespace platform {
namespace {

// Builds small view trees under a 200 by 100 parent, attaches constraints through the maker, runs
// a layout pass and compares frames with values worked out by hand. Frames change only when
// layoutIfNeeded() runs on the parent, so each test declares or edits constraints first and reads
// frames after the pass. Mistakes in the constraints do not stop a layout; they are collected as
// usage errors, and taking them empties the list, so each count covers only what happened since
// the last take.
class ConstraintTest : public UIFixture {
protected:
    std::shared_ptr<UIView> parent = UIView::make({0, 0, 200, 100});
    std::shared_ptr<UIView> add(const CGRect& frame = CGRectZero) {
        auto view = UIView::make(frame);
        parent->addSubview(view);
        return view;
    }
};

TEST_F(ConstraintTest, EdgesInsetsAndChainedSiblings) {
    parent->setBounds({50, 50, 200, 100});  // the bounds origin is ignored
    auto fill = add(), left = add(), right = add();
    // Ten points come off every side: 200 - 20 = 180 wide and 100 - 20 = 80 high.
    makeConstraints(fill, [](ConstraintMaker& make) { make.edges.equalToSuperview().inset(10); });
    makeConstraints(left, [](ConstraintMaker& make) {
        make.left.top.equalTo(4);
        make.size.equalTo(CGSize{30, 20});
    });
    // The left edge is 4 + 30 + 6 = 40 and the right edge 200 - 8 = 192, which leaves a width of
    // 152. Passing the view itself for top uses that view's same edge.
    makeConstraints(right, [&](ConstraintMaker& make) {
        make.left.equalTo(left->anchorRight()).offset(6);
        make.top.equalTo(left);
        make.right.equalToSuperview().offset(-8);
        make.height.equalTo(left->anchorHeight());
    });
    parent->layoutIfNeeded();
    EXPECT_EQ(fill->frame(), (CGRect{10, 10, 180, 80}));
    EXPECT_EQ(left->frame(), (CGRect{4, 4, 30, 20}));
    EXPECT_EQ(right->frame(), (CGRect{40, 4, 152, 20}));
}

TEST_F(ConstraintTest, CentreWithSizeAndACap) {
    auto badge = add(), bar = add();
    makeConstraints(badge, [](ConstraintMaker& make) {
        // Centring puts the origin at (200 - 20) / 2 = 90 and (100 - 10) / 2 = 45.
        make.center.equalToSuperview();
        make.size.equalTo(CGSize{20, 10});
    });
    makeConstraints(bar, [](ConstraintMaker& make) {
        make.left.equalToSuperview().offset(10);
        make.width.equalTo(500);
        // The cap wins over the equality, so 500 becomes 120. It does not count as a further
        // constraint on the axis, and no position shifts: left stays 10.
        make.width.lessThanOrEqualTo(120);
        make.bottom.equalToSuperview();
        make.height.equalTo(4);
    });
    parent->layoutIfNeeded();
    EXPECT_EQ(badge->frame(), (CGRect{90, 45, 20, 10}));
    EXPECT_EQ(bar->frame(), (CGRect{10, 96, 120, 4}));
}

TEST_F(ConstraintTest, ParentSizedFromItsChildrenWithEmptyOnesCountingZero) {
    // A chip: icon (left + 3, its image's width), label (icon's right + 1 ... right − 4).
    auto chip = add();
    auto icon = UIImageView::make(CGRectZero);
    auto label = UILabel::make();
    label->setFont(UIFont::systemFontOfSize(8, UIFont::Weight::medium()));
    chip->addSubview(icon);
    chip->addSubview(label);
    // No width and no right edge are given, so the chip's width has to come from the chain of its
    // children.
    makeConstraints(chip, [](ConstraintMaker& make) {
        make.top.equalToSuperview().offset(2);
        make.left.equalToSuperview();
        make.height.equalTo(13);
    });
    // The icon's width is left open too and falls back to its image's width, which is 0 here as no
    // image is set.
    makeConstraints(icon, [](ConstraintMaker& make) {
        make.left.equalToSuperview().offset(3);
        make.top.equalToSuperview().offset(1);
        make.bottom.equalToSuperview().offset(-2);
    });
    makeConstraints(label, [&](ConstraintMaker& make) {
        make.left.equalTo(icon->anchorRight()).offset(1);
        make.top.bottom.equalToSuperview().inset(1);
        make.right.equalToSuperview().offset(-4);
    });
    parent->layoutIfNeeded();
    // The width is 3 + 0 + 1 + 0 + 4 = 8: the gaps still count when the contents are empty.
    EXPECT_EQ(chip->frame(), (CGRect{0, 2, 8, 13}));  // empty image and label count 0

    label->setText("Chip");
    // Measured, not written as a number, because text width depends on the font.
    const CGFloat textWidth = label->intrinsicContentSize().width;
    ASSERT_GT(textWidth, 0);
    EXPECT_TRUE(parent->needsLayout());  // the text change marks the chip's parent
    parent->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(chip->frame().width(), 3 + 0 + 1 + textWidth + 4);
    EXPECT_DOUBLE_EQ(label->frame().width(), textWidth);
    EXPECT_EQ(label->frame().minY(), 1);
    // Top and bottom are inset by 1 each within the chip's 13 points, which leaves 11.
    EXPECT_EQ(label->frame().height(), 11);
}

TEST_F(ConstraintTest, ChildCapsBoundTheParentsContentSizeAndHiddenViewsStillLayOut) {
    // A chip whose label may be at most 40 points wide, and a sibling placed after it.
    auto chip = add(), next = add();
    auto label = UILabel::make();
    label->setText(std::string(60, 'w'));
    chip->addSubview(label);
    makeConstraints(chip, [](ConstraintMaker& make) {
        make.left.equalToSuperview().offset(4);
        make.top.equalToSuperview();
        make.height.equalTo(13);
    });
    makeConstraints(label, [](ConstraintMaker& make) {
        make.left.equalToSuperview().offset(4);
        make.right.equalToSuperview().offset(-4);
        make.top.bottom.equalToSuperview();
        // The cap also limits what the label adds to the chip: 4 + 40 + 4 = 48, so the sibling
        // starts at 4 + 48 + 3 = 55.
        make.width.lessThanOrEqualTo(40);
    });
    makeConstraints(next, [&](ConstraintMaker& make) {
        make.left.equalTo(chip->anchorRight()).offset(3);
        make.top.equalToSuperview();
        make.size.equalTo(CGSize{13, 13});
    });
    // Guards the premise: with narrower text the cap would not be exercised.
    ASSERT_GT(label->intrinsicContentSize().width, 40);
    // Hidden before the first pass, so the frames below show that a hidden view keeps its size and
    // still positions its sibling.
    chip->setHidden(true);
    parent->layoutIfNeeded();
    EXPECT_EQ(chip->frame(), (CGRect{4, 0, 48, 13}));
    EXPECT_EQ(label->frame(), (CGRect{4, 0, 40, 13}));
    EXPECT_EQ(next->frame(), (CGRect{55, 0, 13, 13}));

    // Below the cap the text's own width counts.
    label->setText("w");
    parent->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(chip->frame().width(), 8 + label->intrinsicContentSize().width);
}

TEST_F(ConstraintTest, ChangedConstantShowsAtTheNextPassNotBefore) {
    auto view = add();
    std::shared_ptr<LayoutConstraint> leftConstraint;
    makeConstraints(view, [&](ConstraintMaker& make) {
        // Keeps a handle to the constraint itself, so its constant can be changed later without
        // rebuilding the set.
        leftConstraint = make.left.equalToSuperview().offset(5).constraint();
        make.top.equalToSuperview();
        make.size.equalTo(CGSize{10, 10});
    });
    parent->layoutIfNeeded();
    EXPECT_EQ(view->frame().minX(), 5);
    leftConstraint->setConstant(25);
    EXPECT_EQ(view->frame().minX(), 5);
    parent->layoutIfNeeded();
    EXPECT_EQ(view->frame().minX(), 25);

    updateConstraints(view, [](ConstraintMaker& make) { make.left.equalToSuperview().offset(40); });
    EXPECT_EQ(view->frame().minX(), 25);
    parent->layoutIfNeeded();
    EXPECT_EQ(view->frame().minX(), 40);
    // The update changed the existing constraint in place, as the handle taken earlier sees the
    // new constant.
    EXPECT_EQ(leftConstraint->constant(), 40);

    // Updating to the constant it has marks nothing (a layout pass may do it every time).
    EXPECT_FALSE(parent->needsLayout());
    updateConstraints(view, [](ConstraintMaker& make) { make.left.equalToSuperview().offset(40); });
    EXPECT_FALSE(parent->needsLayout());
    EXPECT_EQ(leftConstraint->constant(), 40);

    // An update needs a matching constraint to change; with none on the right edge it is reported
    // as a usage error.
    updateConstraints(view, [](ConstraintMaker& make) { make.right.equalToSuperview(); });  // no such constraint
    EXPECT_EQ(takeUsageErrors().size(), 1u);
}

TEST_F(ConstraintTest, OverDeterminedAxisAndCyclesAreUsageErrors) {
    // The non-zero start frame makes an untouched axis recognisable: y 2 and height 4 must survive
    // the pass.
    auto view = add({1, 2, 3, 4});
    makeConstraints(view, [](ConstraintMaker& make) {
        make.left.equalToSuperview();
        make.right.equalToSuperview();
        make.width.equalTo(10);  // third on the horizontal axis: ignored
    });
    parent->layoutIfNeeded();
    EXPECT_EQ(view->frame(), (CGRect{0, 2, 200, 4}));  // vertical axis keeps its values
    EXPECT_EQ(takeUsageErrors().size(), 1u);

    auto a = add({5, 5, 5, 5}), b = add({7, 7, 7, 7});
    // Each left edge depends on the other view's right edge, so neither can be solved first. Both
    // views keep their frames, and the whole cycle reports one error, not one per view.
    makeConstraints(a, [&](ConstraintMaker& make) { make.left.equalTo(b->anchorRight()); });
    makeConstraints(b, [&](ConstraintMaker& make) { make.left.equalTo(a->anchorRight()); });
    parent->layoutIfNeeded();
    EXPECT_EQ(a->frame(), (CGRect{5, 5, 5, 5}));
    EXPECT_EQ(b->frame(), (CGRect{7, 7, 7, 7}));
    EXPECT_EQ(takeUsageErrors().size(), 1u);

    // Leaving the superview drops a's constraints, which breaks the cycle: b follows a again.
    a->removeFromSuperview();
    // Added back without constraints, a keeps its frame, whose right edge is 5 + 5 = 10, and that
    // becomes b's left edge.
    parent->addSubview(a);
    EXPECT_TRUE(a->layoutConstraints().empty());
    parent->layoutIfNeeded();
    EXPECT_EQ(b->frame(), (CGRect{10, 7, 7, 7}));

    auto orphan = UIView::make();
    // Without a superview there is nothing to relate the edges to, so no constraint is stored and
    // the four edges together give one error.
    makeConstraints(orphan, [](ConstraintMaker& make) { make.edges.equalToSuperview(); });
    EXPECT_TRUE(orphan->layoutConstraints().empty());
    EXPECT_EQ(takeUsageErrors().size(), 1u);
}

}  // namespace
}  // namespace platform
