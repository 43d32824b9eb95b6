// The minimal table view: sections and rows stacked by height, cells for visible rows, and
// cells that keep their background view at their bounds.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/UIKit/UITableView.h"
#include "TouchTestFixture.h"

namespace platform {
namespace {

class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    // One entry for each section, holding its number of rows. Tests change it and then call
    // reloadData().
    std::vector<int64_t> counts{1, 3};
    int64_t numberOfSectionsIn(UITableView&) override { return static_cast<int64_t>(counts.size()); }
    int64_t tableViewNumberOfRowsInSection(UITableView&, int64_t s) override { return counts[static_cast<size_t>(s)]; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAt(UITableView& table, const IndexPath&) override {
        // Relies on "row" having been registered with the table, which the test does before the
        // table goes into the window.
        return table.dequeueReusableCellWithIdentifier("row");
    }
    std::optional<CGFloat> tableViewHeightForRowAt(UITableView&, const IndexPath& p) override {
        // One row gets its own height; the others return none and fall back to the table's row
        // height, 44 in the rectangles below.
        if (p.section == 1 && p.item == 1) return 80;
        return std::nullopt;
    }
};

class TableViewTest : public TouchTestFixture {};

TEST_F(TableViewTest, RowsStackByTheirHeightsBetweenHeadersAndFooters) {
    auto table = UITableView::make(CGRect{0, 0, 320, 150});
    table->sectionHeaderHeight = 10;
    table->sectionFooterHeight = 6;
    table->registerForCellReuseIdentifier(nullptr, "row");
    auto rows = std::make_shared<Rows>();
    table->dataSource = rows;
    table->delegate = rows;
    window->addSubview(table);
    runUntilIdle();

    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
    // Header 10, one row of 44 and footer 6 make 60. Section 1 starts there and adds 10 + 44 + 80
    // + 44 + 6 = 184, for a content height of 244.
    EXPECT_EQ(table->rectForSection(0), (CGRect{0, 0, 320, 60}));
    EXPECT_EQ(table->rectForSection(1), (CGRect{0, 60, 320, 184}));
    // Rows start below their section's header, at 60 + 10 = 70, and follow each other without gaps
    // at 114 and 194.
    EXPECT_EQ(table->rectForRowAt({1, 0}), (CGRect{0, 70, 320, 44}));
    EXPECT_EQ(table->rectForRowAt({1, 1}), (CGRect{0, 114, 320, 80}));
    EXPECT_EQ(table->rectForRowAt({1, 2}), (CGRect{0, 194, 320, 44}));
    // There is no section 2; asking for it gives an empty rectangle instead of failing.
    EXPECT_EQ(table->rectForRowAt({2, 0}), CGRectZero);
    EXPECT_EQ(table->contentSize(), (CGSize{320, 244}));
    // Rows down to y 150 have cells.
    EXPECT_EQ(table->visibleCells().size(), 3u);
    // This row runs from 114 to 194 and is cut by the table's lower edge at 150, but a partly
    // visible row still has a cell. The next one starts at 194 and has none.
    EXPECT_EQ(table->cellForRowAt({1, 1})->frame(), (CGRect{0, 114, 320, 80}));
    EXPECT_EQ(table->cellForRowAt({1, 2}), nullptr);

    // A reload is deferred to the pass.
    rows->counts = {1};
    table->reloadData();
    // Until the pass runs, the old cells stay, although the data source already reports a single
    // row.
    EXPECT_EQ(table->visibleCells().size(), 3u);
    runUntilIdle();
    EXPECT_EQ(table->visibleCells().size(), 1u);
    EXPECT_EQ(table->contentSize(), (CGSize{320, 60}));
}

TEST_F(TableViewTest, CellKeepsItsBackgroundAndContentViewsAtItsBounds) {
    auto cell = UITableViewCell::make(CGRect{0, 0, 300, 44});
    auto background = UIView::make(CGRect{5, 5, 10, 10});
    cell->setBackgroundView(background);
    EXPECT_EQ(cell->subviews().front(), background) << "behind the content view";
    // The frame it came with is replaced as soon as it is set, before a layout pass.
    EXPECT_EQ(background->frame(), (CGRect{0, 0, 300, 44}));
    cell->setFrame({0, 100, 320, 60});
    cell->layoutIfNeeded();
    // The origin stays at zero although the cell moved to y 100, because the background is placed
    // in the cell's own coordinates.
    EXPECT_EQ(background->frame(), (CGRect{0, 0, 320, 60}));
    EXPECT_EQ(cell->contentView()->frame(), (CGRect{0, 0, 320, 60}));
}

}  // namespace
}  // namespace platform
