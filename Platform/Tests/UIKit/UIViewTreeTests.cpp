// The view tree: layer order shared with plain sublayers, conversion and hit testing through
// bounds origins and transforms, layout passes, the end-of-turn pass and tree dumps.
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Testing/DescribeTree.h"
#include "Platform/Testing/PixelProbe.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/Render.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIView.h"

namespace platform {
namespace {

// The colour is fully opaque, so where views overlap a rendered pixel shows the front-most one
// alone.
std::shared_ptr<UIView> colored(const CGRect& frame, CGFloat r, CGFloat g, CGFloat b) {
    auto view = UIView::make(frame);
    view->setBackgroundColor(UIColor::make(r, g, b, 1));
    return view;
}

class UIViewTreeTest : public UIFixture {};

TEST_F(UIViewTreeTest, SubviewsAndPlainSublayersShareOneOrder) {
    // All four overlap at (5, 5); what shows there is the front-most.
    auto root = colored({0, 0, 10, 10}, 1, 1, 1);
    auto a = colored({0, 0, 10, 10}, 1, 0, 0);
    auto b = colored({0, 0, 10, 10}, 0, 1, 0);
    auto sublayer = CALayer::make();
    sublayer->setFrame({0, 0, 10, 10});
    sublayer->setBackgroundColor(CGColor{0, 0, 1, 1});
    // Renders anew on each call, at scale 1, where points and pixels coincide.
    auto front = [&] { return *pixelAt(render(root, 1), {5, 5}); };

    root->addSubview(a);
    root->layer()->addSublayer(sublayer);  // above the subviews
    EXPECT_EQ(front(), (Pixel{0, 0, 255, 255}));
    // Back to front, the layers are now b, a, sublayer. The blue sublayer hides the order of the
    // views, so it is taken off to show a in front, then added again.
    root->insertSubviewAt(b, 0);  // just below a's layer, still below the sublayer
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<UIView>>{b, a}));
    sublayer->removeFromSuperlayer();
    EXPECT_EQ(front(), (Pixel{255, 0, 0, 255}));
    root->layer()->addSublayer(sublayer);
    root->insertSubviewAboveSubview(b, a);  // b's layer right above a's, below the sublayer
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<UIView>>{a, b}));
    EXPECT_EQ(front(), (Pixel{0, 0, 255, 255}));
    sublayer->removeFromSuperlayer();
    EXPECT_EQ(front(), (Pixel{0, 255, 0, 255}));
    // With the sublayer at the very back, placing b below a gives sublayer, b, a. The index counts
    // all layers, not just those of views.
    root->layer()->insertSublayerAt(sublayer, 0);
    root->insertSubviewBelowSubview(b, a);
    EXPECT_EQ(front(), (Pixel{255, 0, 0, 255}));
    // Now the order is a, sublayer, b, so b shows.
    root->sendSubviewToBack(a);  // layer index 0, under the sublayer too
    EXPECT_EQ(root->layer()->sublayers().front(), a->layer());
    EXPECT_EQ(front(), (Pixel{0, 255, 0, 255}));
    root->bringSubviewToFront(a);
    EXPECT_EQ(front(), (Pixel{255, 0, 0, 255}));
    root->addSubview(b);  // re-adding brings to the front
    EXPECT_EQ(root->subviews().back(), b);
    EXPECT_EQ(front(), (Pixel{0, 255, 0, 255}));
}

// Both attempts to close a loop, an ancestor under its descendant and a view under itself, are
// refused with one usage error each, and the existing links stay as they were.
TEST_F(UIViewTreeTest, AddingAViewToItsDescendantChangesNothing) {
    auto parent = UIView::make(), child = UIView::make(), grandchild = UIView::make();
    parent->addSubview(child);
    child->addSubview(grandchild);
    grandchild->addSubview(parent);
    child->addSubview(child);
    EXPECT_EQ(takeUsageErrors().size(), 2u);
    EXPECT_EQ(parent->superview(), nullptr);
    EXPECT_EQ(child->superview(), parent);
    // Moving to another parent takes the view from the old one.
    auto other = UIView::make();
    other->addSubview(grandchild);
    EXPECT_TRUE(child->subviews().empty());
    EXPECT_EQ(grandchild->superview(), other);
}

// A parent whose bounds origin shifts its content and which is scaled 2× about its centre.
struct ShiftedScene {
    std::shared_ptr<UIView> root = UIView::make({0, 0, 400, 400});
    std::shared_ptr<UIView> parent = UIView::make({100, 100, 100, 100});
    std::shared_ptr<UIView> child = UIView::make({20, 30, 10, 10});
    ShiftedScene() {
        root->addSubview(parent);
        parent->addSubview(child);
        // The size stays the same, so only the content shifts, 10 points to the left. Doubling
        // about the centre (150, 150) then makes the parent cover 50 to 250 on both axes of the
        // root.
        parent->setBounds({10, 0, 100, 100});
        parent->setTransform(CGAffineTransform::makeScale(2, 2));
    }
};

TEST_F(UIViewTreeTest, ConversionAppliesFrameBoundsOriginAndTransform) {
    ShiftedScene s;
    // Child origin (20, 30) in parent bounds; minus bounds origin (10, 0) → (10, 30) from the
    // parent's top left; scaled 2× about the centre (150, 150) of a frame at (100, 100).
    const CGPoint p = s.child->convertTo(CGPoint{0, 0}, s.root);
    EXPECT_NEAR(p.x, 50 + 2 * 10, 1e-9);
    EXPECT_NEAR(p.y, 50 + 2 * 30, 1e-9);
    // The way back has to undo scale, bounds origin and frame offset exactly.
    const CGPoint back = s.child->convertFrom(p, s.root);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
    const CGRect r = s.child->convertTo(s.child->bounds(), nullptr);  // no window: the root
    EXPECT_NEAR(r.width(), 20, 1e-9);
    EXPECT_NEAR(r.minX(), 70, 1e-9);
    // One step up the tree adds only the child's frame origin: (20 + 5, 30 + 5). The parent's own
    // transform and bounds origin do not matter in its own coordinates.
    const CGPoint between = s.parent->convertFrom(CGPoint{5, 5}, s.child.get());
    EXPECT_NEAR(between.x, 25, 1e-9);
    EXPECT_NEAR(between.y, 35, 1e-9);
}

class EnlargedView : public UIView {
public:
    using UIView::UIView;
    bool pointInside(const CGPoint& point, const UIEvent*) const override {
        // A negative inset enlarges the rectangle, so the view accepts touches up to 20 points
        // outside its bounds.
        return bounds().insetBy(-20, -20).contains(point);
    }
};

TEST_F(UIViewTreeTest, HitTestingSkipsHiddenTransparentAndInertViews) {
    ShiftedScene s;
    // This is (80, 120) in the root: 50 + 2 × (25 − 10) and 50 + 2 × 35. The parent covers this
    // point too and answers when the child is skipped.
    const CGPoint onChild = s.child->convertTo(CGPoint{5, 5}, s.root);
    EXPECT_EQ(s.root->hitTestWith(onChild, nullptr), s.child);

    struct Case {
        const char* name;
        std::function<void(UIView&)> change;
    };
    // An alpha of 0.005 is not zero but must already count as invisible to touches.
    const Case cases[] = {
        {"hidden", [](UIView& v) { v.setHidden(true); }},
        {"transparent", [](UIView& v) { v.setAlpha(0.005); }},
        {"inert", [](UIView& v) { v.isUserInteractionEnabled = false; }},
    };
    for (const Case& c : cases) {
        // Each case changes its own scene, so the changes do not add up; the geometry is the same,
        // so the point stays valid.
        ShiftedScene scene;
        c.change(*scene.child);
        EXPECT_EQ(scene.root->hitTestWith(onChild, nullptr), scene.parent) << c.name;
    }
    // A label on top is not interactive: the touch goes to what is under it.
    auto label = UILabel::make({0, 0, 400, 400});
    s.root->addSubview(label);
    EXPECT_EQ(s.root->hitTestWith(onChild, nullptr), s.child);

    // The handle's own frame ends at (310, 310), but enlarged it covers 280 to 330 and takes (295,
    // 318). At (250, 250) the scaled parent has just ended, so the root answers.
    auto handle = platform::make<EnlargedView>(CGRect{300, 300, 10, 10});
    s.root->addSubview(handle);
    EXPECT_EQ(s.root->hitTestWith({295, 318}, nullptr), handle);
    EXPECT_EQ(s.root->hitTestWith({250, 250}, nullptr), s.root);
    EXPECT_EQ(s.root->hitTestWith({400, 10}, nullptr), nullptr);  // half-open bounds
}

// Writes its name to a shared log in each layout pass, then runs the hook, so the log gives the
// order in which views were laid out. The log is only borrowed and must outlive the view; the
// tests declare it first.
class RecordingView : public UIView {
public:
    explicit RecordingView(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    std::function<void(RecordingView&)> onLayout;
    void layoutSubviews() override {
        UIView::layoutSubviews();
        log_->push_back(name_);
        if (onLayout) onLayout(*this);
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

TEST_F(UIViewTreeTest, PassesRunTopDownAndOnlyForMarkedViews) {
    std::vector<std::string> log;
    auto parent = platform::make<RecordingView>("parent", &log);
    auto child = platform::make<RecordingView>("child", &log);
    parent->addSubview(child);
    // The resize happens before the child's turn, so the child is laid out once, after its parent,
    // with the new size.
    parent->onLayout = [&](RecordingView&) { child->setFrame({0, 0, 50, 50}); };  // resized in the pass
    child->layoutIfNeeded();  // parent is marked too: the pass starts there
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));

    log.clear();
    // Moving without resizing marks neither the view nor its parent.
    child->setFrame({10, 10, 50, 50});  // origin only
    parent->layoutIfNeeded();
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
    // The new size marks the parent, whose hook then puts the child back to (0, 0, 50, 50). That
    // changes only the child's origin, so the child does not run again.
    parent->setBounds({0, 0, 1, 1});
    child->layoutIfNeeded();  // under a marked parent: the parent runs
    EXPECT_EQ(log, (std::vector<std::string>{"parent"}));
}

// The outside view is marked explicitly but has no window, so the pass at the end of the turn
// leaves it alone. The inside view needs no explicit mark.
TEST_F(UIViewTreeTest, EndOfTurnPassReachesOnlyWindowedViews) {
    std::vector<std::string> log;
    auto window = makeKeyWindow();
    EXPECT_EQ(UIApplication::shared()->keyWindow(), window);
    EXPECT_TRUE(window->isKeyWindow());
    auto inside = platform::make<RecordingView>("inside", &log);
    auto outside = platform::make<RecordingView>("outside", &log);
    window->addSubview(inside);
    outside->setNeedsLayout();
    EXPECT_TRUE(log.empty());  // nothing inside the call
    runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"inside"}));
    // A hidden window no longer counts as the key window.
    window->setHidden(true);
    EXPECT_EQ(UIApplication::shared()->keyWindow(), nullptr);
}

TEST_F(UIViewTreeTest, SelfMarkingLayoutStopsWithAUsageError) {
    std::vector<std::string> log;
    auto view = platform::make<RecordingView>("loop", &log);
    // Marks the view again in every round, which would go on for ever without the limit. The whole
    // loop reports one error, not one per round, and the mark is cleared so that the next pass
    // does not start it again.
    view->onLayout = [](RecordingView& v) { v.setNeedsLayout(); };
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(log.size(), static_cast<size_t>(UIView::kMaxLayoutRounds));
    EXPECT_EQ(takeUsageErrors().size(), 1u);
    EXPECT_FALSE(view->needsLayout());
}

TEST_F(UIViewTreeTest, AlphaReadsBackAsWritten) {
    auto view = UIView::make();
    view->setAlpha(0.1);
    // An exact comparison: 0.1 stored in single precision would come back slightly different.
    EXPECT_EQ(view->alpha(), 0.1);
}

TEST_F(UIViewTreeTest, TintIsInheritedWithSystemBlueAtTheRoot) {
    auto root = UIView::make(), child = UIView::make();
    root->addSubview(child);
    EXPECT_TRUE(isEqual(child->tintColor(), UIColor::make(0, 122.0 / 255.0, 1, 1)));
    // The child has no tint of its own, so it follows the root's new colour without being touched.
    root->setTintColor(UIColor::white());
    EXPECT_TRUE(isEqual(child->tintColor(), UIColor::white()));
}

TEST_F(UIViewTreeTest, DescribeTreeListsEveryViewIndented) {
    auto root = UIView::make({0, 0, 100, 50.12345});
    root->setBackgroundColor(UIColor::make(1, 0, 0, 0.5));
    auto label = UILabel::make({1.5, 2, 30, 10});
    label->setText("Hi");
    label->setHidden(true);
    auto imageView = UIImageView::make(CGRect{0, 0, 5, 5});
    imageView->setAlpha(0.25);
    root->addSubview(label);
    label->addSubview(imageView);
    // Numbers are cut to at most three decimals without trailing zeros, alpha 0.5 becomes
    // hexadecimal 80, and each level adds two spaces. A hidden view is listed along with its
    // subviews.
    EXPECT_EQ(describeTree(*root),
              "UIView frame=(0, 0, 100, 50.123) hidden=NO alpha=1 background=#FF000080\n"
              "  UILabel frame=(1.5, 2, 30, 10) hidden=YES alpha=1 background=none text=\"Hi\"\n"
              "    UIImageView frame=(0, 0, 5, 5) hidden=NO alpha=0.25 background=none image=none\n");
}

}  // namespace
}  // namespace platform
