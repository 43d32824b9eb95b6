// The decoration chips over a picture-in-picture item: which chips show, where each sits and
// how wide it is, their reuse, and the bottom-left tip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Core/CustomView/VantrelHandleDecorateView.h"
#include "Platform/Testing/PixelProbe.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/NSString.h"
#include "Platform/UIKit/Render.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIScreen.h"
#include "ViewTestSupport.h"

namespace vantrel::testing {
namespace {

using platform::CGFloat;
using platform::CGPoint;
using platform::CGRect;
using platform::UIRectCorner;
using Entry = EffectMediaTopLeftDecorateItem;

// The unrounded width of a chip text, measured as the chips measure it.
CGFloat textWidth(const std::string& text) {
    platform::NSStringAttributes attributes;
    attributes.font = platform::UIFont::systemFontOfSize(8, platform::UIFont::Weight::medium());
    return platform::NSString(text)
        .boundingRectWith(platform::CGSize{300, 30}, platform::NSStringDrawingOptions::usesLineFragmentOrigin,
                          attributes)
        .width();
}

// A label's laid-out width: the text's width on the screen's pixel grid.
CGFloat onPixelGrid(CGFloat width) {
    // Rounds up to the next whole pixel: at scale 3 a width of 16.4 is 49.2 pixels, becomes 50,
    // and gives 16.667 points. The result exceeds the input by less than one pixel.
    const CGFloat scale = platform::UIScreen::main()->scale();
    return std::ceil(width * scale) / scale;
}

class DecorateViewTest : public platform::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        parent->addSubview(view);
        view->setFrame(CGRect{0, 0, 200, 40});
    }

    // Shows `entries` and `tip` and lays the view out.
    void show(std::vector<Entry> entries, std::optional<std::string> tip = std::nullopt) {
        // Both updates read the same new record, so leaving out `tip` also clears a tip from an
        // earlier call. The layout pass at the end makes the frames current, and tests can read
        // them straight after.
        auto record = EffectMediaDecorateItem::make();
        record->topLeftDecorates = std::move(entries);
        record->bottomLeftString = std::move(tip);
        view->updateTopLeftDecoratesDecorateItem(record);
        view->updateBottomLeftTipsDecorateItem(record);
        view->layoutIfNeeded();
    }

    const std::shared_ptr<EffectCornerRadiusView>& chip(size_t i) const {
        return view->topLeftContainerViews().at(i).topLeftTipsContainerView;
    }
    // Unneeded chips stay in the list with alpha 0, so this shows both how many chips exist and
    // which are visible: {1, 0, 1} is three chips with the middle one hidden.
    std::vector<CGFloat> alphas() const {
        std::vector<CGFloat> result;
        for (const auto& c : view->topLeftContainerViews()) result.push_back(c.topLeftTipsContainerView->alpha());
        return result;
    }

    std::shared_ptr<platform::UIView> parent = platform::UIView::make(CGRect{0, 0, 300, 100});
    std::shared_ptr<VantrelHandleDecorateView> view = VantrelHandleDecorateView::make();
    // 10 × 10 points, backed by 30 × 30 pixels; the layout numbers below count its points.
    std::shared_ptr<const platform::UIImage> icon = solidImage(10, 10, 3);
};

TEST_F(DecorateViewTest, ChipsAreMadeOnlyForEntriesAndHiddenWhenNotNeeded) {
    EXPECT_TRUE(view->topLeftContainerViews().empty());
    show({});
    EXPECT_TRUE(view->topLeftContainerViews().empty());

    show({Entry{nullptr, "A"}, Entry{icon, std::nullopt}});
    EXPECT_EQ(alphas(), (std::vector<CGFloat>{1, 1}));
    // No entries does not remove the two chips; they remain, hidden, for the next use.
    show({});
    EXPECT_EQ(alphas(), (std::vector<CGFloat>{0, 0}));

    // A record that is not there hides everything rather than failing.
    show({Entry{nullptr, "A"}}, "1.0s");
    // The line before made a chip and the tip visible, so the zeros below come from the null
    // records.
    view->updateTopLeftDecoratesDecorateItem(nullptr);
    view->updateBottomLeftTipsDecorateItem(nullptr);
    EXPECT_EQ(alphas(), (std::vector<CGFloat>{0, 0}));
    EXPECT_EQ(view->bottomLeftTipsContainerView()->alpha(), 0);
}

TEST_F(DecorateViewTest, AnEmptyEntryLeavesNoGap) {
    const CGFloat tw = textWidth("HDR");
    show({Entry{nullptr, "HDR"}, Entry{nullptr, std::nullopt}, Entry{icon, std::nullopt}});
    EXPECT_EQ(alphas(), (std::vector<CGFloat>{1, 0, 1}));

    const CGRect text = chip(0)->frame();
    EXPECT_EQ(text.minX(), 0);
    EXPECT_EQ(text.minY(), 2);
    EXPECT_EQ(text.height(), 13);
    // The chip's own width uses the rounded label width plus 8 points of insets and spacing.
    EXPECT_NEAR(text.width(), onPixelGrid(tw) + 8, 1e-9);

    // Chips keep the index of their entry, so the icon is chip 2 even though chip 1 is hidden.
    const CGRect image = chip(2)->frame();
    // The next position builds on the unrounded text width, plus the 8 points and a gap of 2. With
    // a text 16.4 wide at scale 3, the first chip is 24.667 wide and the icon's chip starts at
    // 26.4, not 26.667. The hidden chip adds neither width nor gap.
    EXPECT_DOUBLE_EQ(image.minX(), tw + 8 + 2);
    EXPECT_NEAR(image.width(), 14, 1e-9);
}

TEST_F(DecorateViewTest, InsetsFollowWhatTheEntryHolds) {
    const CGFloat tw = textWidth("x2");
    show({Entry{icon, std::nullopt}, Entry{icon, "x2"}, Entry{nullptr, "x2"}, Entry{icon, std::nullopt}});
    struct Expected {
        CGFloat x, width, imageX, labelRightInset;
    };
    // A width is left inset + image + 1 + label + right inset. Image only: 2 + 10 + 1 + 0 + 1 =
    // 14. Both: 3 + 10 + 1 + tw + 4 = tw + 18. Text only: 3 + 0 + 1 + tw + 4 = tw + 8. Each x is
    // the previous x plus the previous width plus 2, so the second chip starts at 0 + 14 + 2 = 16.
    const std::vector<Expected> expected{
        {0, 14, 2, 1},                                               // image only
        {16, tw + 10 + 8, 3, 4},                                     // image and text
        {16 + tw + 18 + 2, tw + 8, 3, 4},                            // text only
        {16 + tw + 18 + 2 + tw + 8 + 2, 14, 2, 1},                   // image only again
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& c = view->topLeftContainerViews()[i];
        const CGRect frame = c.topLeftTipsContainerView->frame();
        EXPECT_NEAR(frame.minX(), expected[i].x, 1e-9) << i;
        // The label's measure lies on the pixel grid; the row's positions do not.
        EXPECT_NEAR(frame.width(), expected[i].width, 1.0 / 3) << i;
        EXPECT_EQ(c.topLeftImageView->frame().minX(), expected[i].imageX) << i;
        EXPECT_EQ(c.topLeftImageView->frame().minY(), 1) << i;
        EXPECT_EQ(c.topLeftImageView->frame().height(), 10) << i;
        EXPECT_NEAR(frame.width() - c.topLeftLabel->frame().maxX(), expected[i].labelRightInset, 1e-9) << i;
        // The 1-point space stays even when the image is absent and its view has no width, which
        // is why text-only chips need 8 points beyond the text and not 7.
        EXPECT_EQ(c.topLeftLabel->frame().minX(), c.topLeftImageView->frame().maxX() + 1) << i;
    }

    // Reusing a chip for another kind of entry moves its insets back.
    show({Entry{nullptr, "x2"}});
    const auto& first = view->topLeftContainerViews()[0];
    EXPECT_EQ(first.topLeftImageView->frame().minX(), 3);
    EXPECT_FALSE(first.topLeftImageView->image());
    EXPECT_NEAR(chip(0)->frame().width(), onPixelGrid(tw) + 8, 1e-9);
}

TEST_F(DecorateViewTest, FewerEntriesReuseTheFirstChipsAndKeepTheirCorners) {
    show({Entry{nullptr, "1"}, Entry{nullptr, "2"}, Entry{nullptr, "3"}, Entry{nullptr, "4"}, Entry{nullptr, "5"}});
    // Holding the pointers keeps the chips alive, so a new chip cannot turn up at a freed chip's
    // address and pass for the old one.
    std::vector<std::shared_ptr<EffectCornerRadiusView>> made;
    for (size_t i = 0; i < 5; ++i) made.push_back(chip(i));

    show({Entry{nullptr, "a"}, Entry{icon, "b"}, Entry{icon, std::nullopt}});
    ASSERT_EQ(view->topLeftContainerViews().size(), 5u);
    EXPECT_EQ(alphas(), (std::vector<CGFloat>{1, 1, 1, 0, 0}));
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(chip(i), made[i]) << i;
        // The corners depend on the position in the row, not on the entry: the first chip touches
        // the view's left edge and stays square there. They must survive reuse, also on chips that
        // are now hidden.
        EXPECT_EQ(chip(i)->roundingCorners(),
                  i == 0 ? UIRectCorner::bottomRight : UIRectCorner::bottomLeft | UIRectCorner::bottomRight)
            << i;
        EXPECT_EQ(chip(i)->cornerRadii(), (platform::CGSize{4, 4}));
    }
    EXPECT_EQ(view->topLeftContainerViews()[1].topLeftLabel->text(), "b");
    // This chip showed "3" before; an entry without text has to clear the label, or the old text
    // would stay beside the icon.
    EXPECT_EQ(view->topLeftContainerViews()[2].topLeftLabel->text(), std::nullopt);
}

TEST_F(DecorateViewTest, TipShowsAnyTextAndGrowsRightwardsInFrontOfTheChips) {
    // An empty string is still a tip, unlike nullopt: it shows with only its insets, 4 + 0 + 4 = 8
    // points wide. At y 25 and 13 high it ends at 38, which leaves 2 points below it in the
    // 40-point view.
    show({Entry{nullptr, "HDR"}}, "");
    auto tip = view->bottomLeftTipsContainerView();
    EXPECT_EQ(tip->alpha(), 1);
    EXPECT_EQ(tip->frame(), (CGRect{0, 25, 8, 13}));
    EXPECT_EQ(view->bottomLeftLabel()->text(), "");
    EXPECT_EQ(tip->roundingCorners(), UIRectCorner::topRight);

    show({Entry{nullptr, "HDR"}}, "12.5s");
    EXPECT_EQ(tip->alpha(), 1);
    EXPECT_EQ(tip->frame().minX(), 0);
    EXPECT_NEAR(tip->frame().width(), onPixelGrid(textWidth("12.5s")) + 8, 1e-9);
    EXPECT_EQ(view->bottomLeftLabel()->frame().minX(), 4);
    EXPECT_EQ(view->bottomLeftLabel()->frame().minY(), 1);
    // One point above and one below the 11-point label make up the tip's height of 13.
    EXPECT_EQ(view->bottomLeftLabel()->frame().height(), 11);

    // Chips made later still go behind the tip.
    show({Entry{nullptr, "a"}, Entry{nullptr, "b"}, Entry{nullptr, "c"}}, "12.5s");
    // The last subview is drawn in front. Only one chip existed before this call, so two are made
    // while the tip is already there and must be inserted behind it.
    EXPECT_EQ(view->subviews().back(), tip);

    show({}, std::nullopt);
    EXPECT_EQ(tip->alpha(), 0);
    EXPECT_EQ(view->bottomLeftLabel()->text(), std::nullopt);
}

TEST_F(DecorateViewTest, ChipsAreHalfDarkWithRoundedLowerCorners) {
    // White shows through the half-transparent chips as about 255 / 2, hence the grey of 127, and
    // stays pure white where a corner or gap leaves it uncovered.
    parent->setBackgroundColor(platform::UIColor::white());
    show({Entry{nullptr, "HDR"}, Entry{nullptr, "HDR"}}, "2.0s");
    const auto& label = view->topLeftContainerViews()[0].topLeftLabel;
    EXPECT_EQ(label->font()->pointSize(), 8);
    EXPECT_EQ(label->font()->weight(), platform::UIFont::Weight::medium());
    EXPECT_TRUE(platform::isEqual(label->textColor(), platform::UIColor::white()));

    // At the screen's scale, so the probes fall on whole pixels of the 1/3-point layout.
    auto image = platform::render(parent, 3.0);
    writePNG(image, "Vantrel/DecorateView/chips");
    const platform::Pixel grey{127, 127, 127, 255}, white{255, 255, 255, 255};
    // The view sits at the parent's origin, so frames in the view serve directly as points in the
    // rendered picture.
    const CGRect first = chip(0)->frame(), second = chip(1)->frame();
    platform::expectPixelNear(image, CGPoint{1, 3}, grey);                             // under the top edge: square
    platform::expectPixelNear(image, CGPoint{1, first.maxY() - 3}, grey, 4);           // bottom left: square
    // With a radius of 4 the arc's centre is 4 points in from both edges. This probe is 3 points
    // beyond it each way, a distance of 4.24, so it lies just outside the arc.
    platform::expectPixelNear(image, CGPoint{first.maxX() - 1, first.maxY() - 1}, white);  // bottom right: round
    platform::expectPixelNear(image, CGPoint{second.minX(), second.maxY() - 1}, white);    // both lower corners
    // The gap can be up to a third of a point under 2, since the first chip's width is rounded up
    // and the second's position is not; one point in is still clear of both.
    platform::expectPixelNear(image, CGPoint{first.maxX() + 1, 8}, white);              // the gap between
    const CGRect tip = view->bottomLeftTipsContainerView()->frame();
    platform::expectPixelNear(image, CGPoint{tip.maxX() - 1, tip.minY()}, white);       // tip: top right round
    // The same distance from the corner as the rounded probe on the first chip, so grey here shows
    // that the tip's lower right corner is square.
    platform::expectPixelNear(image, CGPoint{tip.maxX() - 1, tip.maxY() - 1}, grey, 4);
}

}  // namespace
}  // namespace vantrel::testing
