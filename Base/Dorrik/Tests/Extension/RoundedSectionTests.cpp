/*
 * Checks how a table row's place in its section decides which corners of its cell's background are
 * rounded. The path tests call the detail functions with plain numbers, from row position to a
 * list of operations to a finished path. The fixture tests go through shearTableViewSection
 * instead, which is handed the table and an index path but no row count, then read back the cell's
 * layers or probe pixels of its rendering. The table therefore needs its data source before a cell
 * is rounded. A probe expects either the red fill or full transparency, so a colour left over from
 * the cell itself fails as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/Extension/UITableView/UITableViewRounded.h"
#include "Platform/QuartzCore/CAShapeLayer.h"
#include "Platform/Testing/PixelProbe.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/Render.h"

namespace dorrik {
namespace {

using platform::CAShapeLayer;
using platform::CGFloat;
using platform::CGPoint;
using platform::CGRect;
using platform::IndexPath;
using platform::Pixel;
using platform::UIColor;
using platform::UITableView;
using platform::UITableViewCell;
using detail::SectionPathOperation;
using detail::SectionRowPosition;
using Kind = SectionPathOperation::Kind;

// Sections of the given row counts; every cell gets its rounded background when it is
// configured, as a host does.
class Sections : public platform::UITableViewDataSource {
public:
    explicit Sections(std::vector<int64_t> counts) : counts(std::move(counts)) {}
    std::vector<int64_t> counts;
    CGFloat radius = 10;
    CGFloat inset = 15;
    int64_t numberOfSectionsIn(UITableView&) override { return static_cast<int64_t>(counts.size()); }
    int64_t tableViewNumberOfRowsInSection(UITableView&, int64_t section) override {
        // The index is not range-checked, so section must lie between 0 and counts.size() - 1,
        // which holds while callers stay within numberOfSectionsIn.
        return counts[static_cast<size_t>(section)];
    }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAt(UITableView& table, const IndexPath& indexPath) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        // The table arrives as a reference, but shearTableViewSection takes a shared pointer.
        // shared_from_this needs the table to be owned by a shared_ptr already, and the cast only
        // restores the type the reference has.
        auto shared = std::static_pointer_cast<UITableView>(table.shared_from_this());
        shearTableViewSection(shared, cell, indexPath, UIColor::make(1, 0, 0, 1), radius, inset);
        return cell;
    }
};

// The byte form of UIColor::make(1, 0, 0, 1), the fill used throughout these tests. kNone has
// alpha 0 too, so it matches only where nothing was painted.
const Pixel kRed{255, 0, 0, 255};
const Pixel kNone{0, 0, 0, 0};

class RoundedSectionTest : public platform::UIFixture {
protected:
    // A 200-point table of 44-point rows with sections of 1 and 4 rows.
    void SetUp() override {
        UIFixture::SetUp();
        table = UITableView::make(CGRect{0, 0, 200, 400});
        table->registerForCellReuseIdentifier(nullptr, "row");
        table->dataSource = sections;
        // The identifier and the data source are set before this layout, because the layout may
        // ask for cells and the data source dequeues them by "row".
        table->layoutIfNeeded();
    }

    // A fresh 200 × 44 cell for the row, rounded with radius 10 and inset `width`.
    std::shared_ptr<UITableViewCell> rounded(IndexPath indexPath, CGFloat width = 15, CGFloat radius = 10) {
        // The cell is made directly, not dequeued, so its size is known and the table serves only
        // to place the row. Blue and green are set first so that a background the call failed to
        // clear would show up in the probes.
        auto cell = UITableViewCell::make(CGRect{0, 0, 200, 44});
        cell->setBackgroundColor(UIColor::make(0, 0, 1, 1));
        cell->contentView()->setBackgroundColor(UIColor::make(0, 1, 0, 1));
        shearTableViewSection(table, cell, indexPath, UIColor::make(1, 0, 0, 1), radius, width);
        return cell;
    }

    // Finds the shape through the background view's first sublayer. The result is null when there
    // is no background view, no sublayer, or a first sublayer of another type, so callers assert
    // on it before use. The cell itself must not be null.
    static std::shared_ptr<CAShapeLayer> shapeOf(const std::shared_ptr<UITableViewCell>& cell) {
        if (!cell->backgroundView() || cell->backgroundView()->layer()->sublayers().empty()) return nullptr;
        return std::dynamic_pointer_cast<CAShapeLayer>(cell->backgroundView()->layer()->sublayers().front());
    }

    // Declared before the table, so it is destroyed after it and the data source outlives the
    // table that uses it.
    std::shared_ptr<Sections> sections = std::make_shared<Sections>(std::vector<int64_t>{1, 4});
    std::shared_ptr<UITableView> table;
};

TEST(RoundedSectionPath, RowPositionsAreCheckedOnlyRowFirstLastOther) {
    struct Case {
        int64_t row, count;
        SectionRowPosition position;
    };
    // Row 0 of 1 is both first and last, hence its own position. With a count of 0 the last index
    // would be -1, so row 0 can match only the first row.
    const Case cases[] = {
        {0, 1, SectionRowPosition::only},  {0, 4, SectionRowPosition::first}, {3, 4, SectionRowPosition::last},
        {1, 4, SectionRowPosition::middle}, {2, 4, SectionRowPosition::middle}, {0, 2, SectionRowPosition::first},
        {1, 2, SectionRowPosition::last},  {0, 0, SectionRowPosition::first},  // a table that does not know the row
    };
    for (const auto& c : cases)
        EXPECT_EQ(detail::sectionRowPosition(c.row, c.count), c.position) << c.row << " of " << c.count;
}

TEST(RoundedSectionPath, OperationsFollowTheRowPosition) {
    // Spans x 15 to 185 and y 0 to 44, so the edge midpoints in the expected operations are x = 15
    // + 170 / 2 = 100 and y = 22.
    const CGRect rect{15, 0, 170, 44};
    const CGFloat r = 8;
    auto move = [](CGPoint p) { return SectionPathOperation{Kind::moveTo, p, {}, 0, {}}; };
    auto line = [](CGPoint p) { return SectionPathOperation{Kind::addLineTo, p, {}, 0, {}}; };
    // The first point is the corner to be rounded and the second lies on the edge that leaves it.
    // The arc touches both edges, and a straight line joins it to the current point.
    auto arc = [r](CGPoint a, CGPoint b) { return SectionPathOperation{Kind::addArcTangent, a, b, r, {}}; };
    struct Case {
        SectionRowPosition position;
        std::vector<SectionPathOperation> operations;
    };
    // Paths begin and end on square corners where there are some; filling closes the open side.
    // For the only row, the start (15, 44) is itself a rounded corner: the last arc ends at (15,
    // 36) with radius 8, and the final line runs down the edge the path first went up, so it
    // encloses no extra area.
    const Case cases[] = {
        {SectionRowPosition::only,
         {move({15, 44}), arc({15, 0}, {100, 0}), arc({185, 0}, {185, 22}), arc({185, 44}, {100, 44}),
          arc({15, 44}, {15, 22}), line({15, 44})}},
        {SectionRowPosition::first,
         {move({15, 44}), arc({15, 0}, {100, 0}), arc({185, 0}, {185, 22}), line({185, 44})}},
        {SectionRowPosition::last,
         {move({15, 0}), arc({15, 44}, {100, 44}), arc({185, 44}, {185, 22}), line({185, 0})}},
        {SectionRowPosition::middle, {SectionPathOperation{Kind::addRect, {}, {}, 0, rect}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        EXPECT_EQ(detail::sectionPathOperations(rect, r, c.position), c.operations);
    }
    // A null rectangle yields no operations whatever the position, which is how an inset that
    // leaves no room ends in an empty path.
    EXPECT_TRUE(detail::sectionPathOperations(platform::CGRectNull, r, SectionRowPosition::only).empty());
}

TEST(RoundedSectionPath, ArcsRoundOnlyTheirCorners) {
    const CGRect rect{15, 0, 170, 44};
    auto first = detail::sectionPath(detail::sectionPathOperations(rect, 10, SectionRowPosition::first));
    // The top-left arc has its centre at (25, 10). The probe is 9 points away from it on both
    // axes, about 12.7 in all, which is more than the radius of 10, so it falls outside.
    EXPECT_FALSE(first.contains({16, 1}));    // rounded top-left
    EXPECT_FALSE(first.contains({184, 1}));   // rounded top-right
    EXPECT_TRUE(first.contains({16, 43}));    // square bottom corners
    EXPECT_TRUE(first.contains({184, 43}));
    EXPECT_TRUE(first.contains({25, 0.5}));   // the arcs end where the straight edges begin
    // Rounding removes the corners but not the extent: the straight edges still reach all four
    // sides of the rectangle.
    EXPECT_EQ(first.boundingBox(), rect);
}

TEST_F(RoundedSectionTest, CellGetsAClearBackgroundViewWithTheShapeAtTheBottom) {
    // A middle row is enough here, since the views and layers are set up the same way whether or
    // not corners are rounded.
    auto cell = rounded({1, 1});
    EXPECT_TRUE(platform::isEqual(cell->backgroundColor(), UIColor::clear()));
    EXPECT_TRUE(platform::isEqual(cell->contentView()->backgroundColor(), UIColor::clear()));
    ASSERT_NE(cell->backgroundView(), nullptr);
    EXPECT_TRUE(platform::isEqual(cell->backgroundView()->backgroundColor(), UIColor::clear()));
    // The cell sizes its background view to its bounds.
    EXPECT_EQ(cell->backgroundView()->frame(), (CGRect{0, 0, 200, 44}));
    auto shape = shapeOf(cell);
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(shape->fillColor.has_value());
    EXPECT_EQ(*shape->fillColor, platform::CGColor(1, 0, 0, 1));
    ASSERT_TRUE(shape->strokeColor.has_value());
    EXPECT_EQ(shape->strokeColor->alpha(), 0);
    EXPECT_EQ(shape->fillRule, platform::CAShapeLayerFillRule::nonZero);
    // The rounding comes from the drawn shape alone. A mask or clipping would cut the cell's
    // content as well.
    EXPECT_EQ(cell->layer()->mask(), nullptr);
    EXPECT_FALSE(cell->clipsToBounds());

    // Configuring the cell again replaces its background view instead of stacking another.
    auto before = cell->backgroundView();
    shearTableViewSection(table, cell, {1, 0}, UIColor::make(1, 0, 0, 1), 10, 15);
    EXPECT_NE(cell->backgroundView(), before);
    EXPECT_EQ(before->superview(), nullptr);
    // The two are the background view and the content view. The first subview is drawn behind the
    // later ones, so the background must come first or it would cover the content.
    EXPECT_EQ(cell->subviews().size(), 2u);
    EXPECT_EQ(cell->subviews().front(), cell->backgroundView());
}

TEST_F(RoundedSectionTest, RenderedCornersFollowTheRowPosition) {
    // Probes in points on a 200 × 44 cell inset 15 with radius 10.
    const CGPoint topLeft{16, 1}, topRight{184, 1}, bottomLeft{16, 43}, bottomRight{184, 43};
    struct Case {
        const char* name;
        IndexPath indexPath;
        bool topRounded, bottomRounded;
    };
    // The fixture's sections have 1 and 4 rows, so section 0 supplies the only row and section 1
    // the other positions.
    const Case cases[] = {
        {"only row", {0, 0}, true, true},
        {"first row", {1, 0}, true, false},
        {"middle row", {1, 1}, false, false},
        {"another middle row", {1, 2}, false, false},
        {"last row", {1, 3}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = platform::render(rounded(c.indexPath));
        ASSERT_NE(image, nullptr);
        platform::writePNG(image, std::string("RoundedSection/") + c.name);
        EXPECT_TRUE(pixelNear(image, topLeft, c.topRounded ? kNone : kRed));
        EXPECT_TRUE(pixelNear(image, topRight, c.topRounded ? kNone : kRed));
        EXPECT_TRUE(pixelNear(image, bottomLeft, c.bottomRounded ? kNone : kRed));
        EXPECT_TRUE(pixelNear(image, bottomRight, c.bottomRounded ? kNone : kRed));
        // Centre and the straight edges are filled; the inset margins stay clear.
        EXPECT_TRUE(pixelNear(image, {100, 22}, kRed));
        // The shape's sides are at x = 15 and x = 185. These probes and the ones at 14.5 and 185.5
        // lie half a point to either side, so an inset wrong by one point fails.
        EXPECT_TRUE(pixelNear(image, {15.5, 22}, kRed));
        EXPECT_TRUE(pixelNear(image, {184.5, 22}, kRed));
        EXPECT_TRUE(pixelNear(image, {100, 0.5}, kRed));
        EXPECT_TRUE(pixelNear(image, {100, 43.5}, kRed));
        EXPECT_TRUE(pixelNear(image, {14.5, 22}, kNone));
        EXPECT_TRUE(pixelNear(image, {7, 22}, kNone));
        EXPECT_TRUE(pixelNear(image, {185.5, 22}, kNone));
        EXPECT_TRUE(pixelNear(image, {199.5, 43.5}, kNone));
    }
}

TEST_F(RoundedSectionTest, ZeroWidthSpansTheWholeCell) {
    // The first row of section 1, with the shape running from x = 0 to 200: its bottom corners are
    // square out to the cell's edge, while the top ones are cut around centres (10, 10) and (190,
    // 10).
    auto image = platform::render(rounded({1, 0}, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(pixelNear(image, {0.5, 22}, kRed));
    EXPECT_TRUE(pixelNear(image, {199.5, 22}, kRed));
    EXPECT_TRUE(pixelNear(image, {0.5, 43.5}, kRed));
    EXPECT_TRUE(pixelNear(image, {1, 1}, kNone));
    EXPECT_TRUE(pixelNear(image, {199, 1}, kNone));
}

TEST_F(RoundedSectionTest, DegenerateInsetsAndRadii) {
    // An empty path and an undrawn one are tracked apart, because a shape of no width still has
    // path operations.
    struct Case {
        const char* name;
        CGFloat width, radius;
        bool emptyPath;
        bool drawn;
    };
    // An inset of 120 would leave 200 - 240 = -40 points, so there is no rectangle and no path. An
    // inset of 100 leaves exactly 0, which gives a path with nothing to fill.
    const Case cases[] = {
        {"inset wider than half the cell", 120, 10, true, false},
        {"inset that is not a number", std::nan(""), 10, true, false},
        {"inset of exactly half the cell", 100, 10, false, false},  // a shape of no width
        {"negative radius", 15, -10, false, true},                 // square corners
        {"radius that is not a number", 15, std::nan(""), false, true},
        {"zero radius", 15, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = rounded({0, 0}, c.width, c.radius);
        EXPECT_TRUE(platform::isEqual(cell->backgroundColor(), UIColor::clear()));
        EXPECT_TRUE(platform::isEqual(cell->contentView()->backgroundColor(), UIColor::clear()));
        ASSERT_NE(cell->backgroundView(), nullptr);
        auto shape = shapeOf(cell);
        ASSERT_NE(shape, nullptr);
        // The path is set even when it is empty, so an undrawable inset still leaves the cell with
        // the usual views and layers.
        ASSERT_TRUE(shape->path.has_value());
        EXPECT_EQ(shape->path->isEmpty(), c.emptyPath);
        auto image = platform::render(cell);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(pixelNear(image, {100, 22}, c.drawn ? kRed : kNone));
        // With a radius of 10 this point would be cut away, about 13.4 from the arc's centre at
        // (25, 10). Red here shows that the radius was treated as zero.
        EXPECT_TRUE(pixelNear(image, {15.5, 0.5}, c.drawn ? kRed : kNone));
        EXPECT_TRUE(pixelNear(image, {7, 22}, kNone));
    }
}

TEST_F(RoundedSectionTest, NullCellOrColour) {
    shearTableViewSection(table, nullptr, {0, 0}, UIColor::make(1, 0, 0, 1), 10, 15);  // nothing to do
    auto cell = UITableViewCell::make(CGRect{0, 0, 200, 44});
    shearTableViewSection(table, cell, {0, 0}, nullptr, 10, 15);
    // Without a colour the shape layer is still added but has no fill, so the cell renders clear
    // instead of falling back to a default colour.
    ASSERT_NE(shapeOf(cell), nullptr);
    EXPECT_FALSE(shapeOf(cell)->fillColor.has_value());
    auto image = platform::render(cell);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(pixelNear(image, {100, 22}, kNone));
}

TEST_F(RoundedSectionTest, ATableOfRoundedSectionsShowsCards) {
    auto window = makeKeyWindow();
    // The content is 10 + 44 + 10 + 132 = 196 points high, so all four rows fit in 300 and are
    // visible without scrolling.
    auto shown = UITableView::make(CGRect{0, 0, 200, 300});
    // Cells come as wide as the table, so their shape is right when they are configured.
    shown->registerForCellReuseIdentifier([] { return UITableViewCell::make(CGRect{0, 0, 200, 44}); }, "row");
    shown->sectionHeaderHeight = 10;
    auto rows = std::make_shared<Sections>(std::vector<int64_t>{1, 3});
    shown->dataSource = rows;
    window->addSubview(shown);
    // Lets the window lay out the table, which loads the cells through the data source, before
    // they are counted and rendered.
    runUntilIdle();
    ASSERT_EQ(shown->visibleCells().size(), 4u);
    auto image = platform::render(shown);
    ASSERT_NE(image, nullptr);
    platform::writePNG(image, "RoundedSection/table");
    // Section 0: rows 10...54 (one card); section 1: rows 64...196.
    EXPECT_TRUE(pixelNear(image, {16, 11}, kNone));    // one-row card: rounded top
    EXPECT_TRUE(pixelNear(image, {16, 53}, kNone));    // and bottom
    EXPECT_TRUE(pixelNear(image, {100, 32}, kRed));
    EXPECT_TRUE(pixelNear(image, {100, 59}, kNone));   // header between the cards
    EXPECT_TRUE(pixelNear(image, {16, 65}, kNone));    // second card: rounded top
    // Section 1 has its rows at 64, 108 and 152. These two probes sit on either side of the joint
    // at 108, where a rounded corner would leave a notch.
    EXPECT_TRUE(pixelNear(image, {16, 107}, kRed));    // square where rows meet
    EXPECT_TRUE(pixelNear(image, {16, 109}, kRed));
    EXPECT_TRUE(pixelNear(image, {16, 195}, kNone));   // rounded bottom
    EXPECT_TRUE(pixelNear(image, {100, 195}, kRed));
    EXPECT_TRUE(pixelNear(image, {7, 130}, kNone));    // inset margin
}

}  // namespace
}  // namespace dorrik
