// Collection views: counts and the layout pass, dequeue and reuse, stacking order, queries,
// item reloads, scrolling to items, decoration views, selection and movement records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Testing/ScrollDelegateRecorder.h"
#include "Platform/UIKit/InteractiveMovementRecord.h"
#include "Platform/UIKit/UICollectionView.h"
#include "Platform/UIKit/UICollectionViewCell.h"
#include "Platform/UIKit/UILongPressGestureRecognizer.h"
#include "TouchTestFixture.h"

namespace platform {
namespace {

// Counts how often a cell is recycled, so tests can tell a new cell (0) from one that came back
// through the pool.
class CountingCell : public UICollectionViewCell {
public:
    using UICollectionViewCell::UICollectionViewCell;
    void prepareForReuse() override {
        UICollectionViewCell::prepareForReuse();
        ++reuses;
    }
    int reuses = 0;
};

// Adds nothing to its base; the separate type lets a dynamic cast tell decorations from cells
// among the subviews.
class Divider : public UICollectionReusableView {
public:
    using UICollectionReusableView::UICollectionReusableView;
};

// Items of 100 x 100 side by side, section after section, like the timeline's layout: every
// attribute for any rectangle unless told to filter.
class RowLayout : public UICollectionViewLayout {
public:
    bool filters = false;
    bool invalidatesOnBoundsChange = false;
    // Counts layout preparations, so a test can compare the value before and after scrolling.
    int prepares = 0;
    // Decorations to add: zIndex per divider, at x = 50 + 100 * index.
    std::vector<int64_t> dividerZ;
    std::string dividerKind = "divider";

    void prepare() override {
        ++prepares;
        // prepare runs again after each invalidation, so the old attributes must go first or every
        // item would be listed twice.
        attributes.clear();
        auto view = collectionView();
        if (!view) return;
        // The position runs on across sections instead of restarting: with counts {3, 4}, item {1,
        // 1} is number 4 and sits at x = 400.
        int64_t x = 0;
        for (int64_t s = 0; s < view->numberOfSections(); ++s)
            for (int64_t i = 0; i < view->numberOfItemsInSection(s); ++i, ++x) {
                auto a = UICollectionViewLayoutAttributes::make({s, i});
                a->frame = {static_cast<CGFloat>(x * 100), 0, 100, 100};
                attributes.push_back(a);
            }
        width = static_cast<CGFloat>(x * 100);
        // Dividers are appended after the items whatever their zIndex, so the stacking order has
        // to come from the view and not from the order of this list.
        for (size_t d = 0; d < dividerZ.size(); ++d) {
            auto a = UICollectionViewLayoutAttributes::make(dividerKind, {0, static_cast<int64_t>(d)});
            a->frame = {50 + 100 * static_cast<CGFloat>(d), 0, 1, 100};
            a->zIndex = dividerZ[d];
            attributes.push_back(a);
        }
    }
    CGSize collectionViewContentSize() const override { return {width, 100}; }
    std::optional<AttributesList> layoutAttributesForElementsIn(const CGRect& rect) override {
        if (!filters) return attributes;
        AttributesList out;
        for (auto& a : attributes)
            if (a->frame.intersects(rect)) out.push_back(a);
        return out;
    }
    // The category check matters because divider d carries the index path {0, d}, which is also
    // the path of an item.
    std::shared_ptr<UICollectionViewLayoutAttributes> layoutAttributesForItemAt(const IndexPath& p) override {
        for (auto& a : attributes)
            if (a->representedElementCategory() == UICollectionViewLayoutAttributes::ElementCategory::cell &&
                a->indexPath == p)
                return a;
        return nullptr;
    }
    bool shouldInvalidateLayoutForBoundsChange(const CGRect&) override { return invalidatesOnBoundsChange; }

    AttributesList attributes;
    CGFloat width = 0;
};

class ItemSource : public UICollectionViewDataSource {
public:
    std::vector<int64_t> counts{10};
    // Logs every question in the order asked, so tests can check when the view consults its source
    // as well as what it asks.
    std::vector<std::string> calls;
    std::optional<IndexPath> hiddenItem;

    int64_t numberOfSectionsIn(UICollectionView&) override {
        calls.push_back("sections");
        return static_cast<int64_t>(counts.size());
    }
    int64_t collectionViewNumberOfItemsInSection(UICollectionView&, int64_t section) override {
        calls.push_back("items " + std::to_string(section));
        return counts[static_cast<size_t>(section)];
    }
    std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAt(UICollectionView& view,
                                                                      const IndexPath& p) override {
        calls.push_back("cell " + std::to_string(p.section) + "." + std::to_string(p.item));
        auto cell = view.dequeueReusableCellWithReuseIdentifier("cell", p);
        // Set after dequeuing, as an app's data source would do it, so the flag reaches the view
        // together with the cell.
        if (hiddenItem && *hiddenItem == p) cell->setHidden(true);
        return cell;
    }
    // Drops the count questions from the log, for tests that care only about which cells were
    // requested.
    std::vector<std::string> cellCalls() const {
        std::vector<std::string> out;
        for (auto& c : calls)
            if (c.rfind("cell ", 0) == 0) out.push_back(c);
        return out;
    }
};

class CollectionViewTest : public TouchTestFixture {
protected:
    // The base set-up runs first because the window it provides is used at the end. The view is
    // 390 wide, so at offset 0 it shows items 0 to 3, the last one cut off by 10 points.
    void SetUp() override {
        TouchTestFixture::SetUp();
        layout = std::make_shared<RowLayout>();
        collectionView = UICollectionView::make(CGRect{0, 0, 390, 100}, layout);
        collectionView->registerForCellWithReuseIdentifier(UICollectionView::cellClass<CountingCell>(), "cell");
        source = std::make_shared<ItemSource>();
        collectionView->dataSource = source;
        window->addSubview(collectionView);
    }
    void TearDown() override {
        // The test's own reference to the view is dropped before the base class tears its fixture
        // down.
        collectionView.reset();
        TouchTestFixture::TearDown();
    }

    // Gives item numbers without their sections, so with several sections the same number can
    // appear twice.
    std::vector<int64_t> visibleItems() const {
        std::vector<int64_t> out;
        for (auto& p : collectionView->indexPathsForVisibleItems()) out.push_back(p.item);
        return out;
    }
    // Runs the layout pass at once, so the visible cells already match the new offset when this
    // returns.
    void scrollTo(CGFloat x) {
        collectionView->setContentOffset({x, 0});
        collectionView->layoutIfNeeded();
    }

    std::shared_ptr<RowLayout> layout;
    std::shared_ptr<UICollectionView> collectionView;
    std::shared_ptr<ItemSource> source;
};

TEST_F(CollectionViewTest, CountsAndCellsAreAskedOnlyByTheLayoutPass) {
    EXPECT_EQ(collectionView->contentSize(), (CGSize{0, 0}));
    collectionView->reloadData();
    EXPECT_TRUE(source->calls.empty());
    collectionView->layoutIfNeeded();
    // Each count is asked once, although the layout's prepare reads the counts repeatedly: the
    // view answers those reads from what it has stored.
    EXPECT_EQ(source->calls, (std::vector<std::string>{"sections", "items 0", "cell 0.0", "cell 0.1", "cell 0.2",
                                                       "cell 0.3"}));
    EXPECT_EQ(collectionView->contentSize(), (CGSize{1000, 100}));

    // reloadData asks nothing and leaves the old cells up until the next pass.
    auto before = collectionView->visibleCells();
    source->calls.clear();
    source->counts = {2};
    collectionView->reloadData();
    EXPECT_TRUE(source->calls.empty());
    EXPECT_EQ(collectionView->visibleCells(), before);
    // No explicit layout call here: reloadData itself must have scheduled the pass that now runs.
    runUntilIdle();
    EXPECT_EQ(source->calls, (std::vector<std::string>{"sections", "items 0", "cell 0.0", "cell 0.1"}));
    EXPECT_EQ(visibleItems(), (std::vector<int64_t>{0, 1}));
}

TEST_F(CollectionViewTest, UnfilteredLayoutStillYieldsOnlyVisibleCellsInIndexPathOrder) {
    source->counts = {3, 4};
    collectionView->layoutIfNeeded();
    // Three items of section 0 and the first of section 1 fill 0 to 400. Item {1, 1} starts at
    // 400, beyond the right edge at 390.
    EXPECT_EQ(visibleItems(), (std::vector<int64_t>{0, 1, 2, 0}));
    EXPECT_EQ(collectionView->cellForItemAt({1, 1}), nullptr) << "off-screen";
    source->calls.clear();
    scrollTo(250);
    // The view now shows 250 to 640, which is positions 2 to 6. Items {0, 2} and {1, 0} were
    // already on screen and keep their cells, so the source is asked for three.
    EXPECT_EQ(source->cellCalls(), (std::vector<std::string>{"cell 1.1", "cell 1.2", "cell 1.3"}));
    auto paths = collectionView->indexPathsForVisibleItems();
    EXPECT_EQ(paths, (std::vector<IndexPath>{{0, 2}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}));
    auto cells = collectionView->visibleCells();
    ASSERT_EQ(cells.size(), paths.size());
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(collectionView->indexPathFor(cells[i]), paths[i]);
}

TEST_F(CollectionViewTest, PooledCellsArePreparedForReuseAndAReloadReturnsTheSameCells) {
    collectionView->layoutIfNeeded();
    auto first = collectionView->visibleCells();
    // Newly made cells have not been through the pool, so prepareForReuse has not run on them.
    for (auto& cell : first) EXPECT_EQ(std::static_pointer_cast<CountingCell>(cell)->reuses, 0);

    source->calls.clear();
    collectionView->reloadData();
    collectionView->layoutIfNeeded();
    EXPECT_EQ(collectionView->visibleCells(), first) << "each item gets its old cell back";
    for (auto& cell : first) EXPECT_EQ(std::static_pointer_cast<CountingCell>(cell)->reuses, 1);

    // Scrolling one screen on reuses the cells that left.
    scrollTo(400);
    auto second = collectionView->visibleCells();
    for (auto& cell : second) {
        // Offset 400 shows items 4 to 7, none of which were visible before. The four cells that
        // left cover all four, so no new cell is needed.
        EXPECT_NE(std::find(first.begin(), first.end(), cell), first.end());
        // A recycled cell must also take the frame of its new item and not keep the old one.
        EXPECT_EQ(cell->frame().minX(), 100 * static_cast<CGFloat>(collectionView->indexPathFor(cell)->item));
    }
}

TEST_F(CollectionViewTest, HiddenFlagSetByTheDataSourceSurvivesAScrollPass) {
    source->hiddenItem = IndexPath{0, 1};
    collectionView->layoutIfNeeded();
    ASSERT_TRUE(collectionView->cellForItemAt({0, 1})->isHidden());
    // Offset 8 keeps items 0 to 3 visible, so the source is not asked again. If applying the
    // layout's attributes reset the hidden state, nothing would hide the cell again.
    scrollTo(8);
    EXPECT_TRUE(collectionView->cellForItemAt({0, 1})->isHidden());
    EXPECT_EQ(collectionView->cellForItemAt({0, 1})->frame(), (CGRect{100, 0, 100, 100}));
}

TEST_F(CollectionViewTest, CellsStayBelowOtherSubviews) {
    collectionView->layoutIfNeeded();
    auto overlay = UIView::make(CGRect{0, 0, 10, 10});
    collectionView->addSubview(overlay);
    // Brings in items 4 to 6 after the overlay was added; their cells must still be placed beneath
    // it.
    scrollTo(300);
    const auto& subviews = collectionView->subviews();
    EXPECT_EQ(subviews.back(), overlay);
    const auto cells = collectionView->visibleCells();
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(subviews[i], cells[i]);
}

TEST_F(CollectionViewTest, LayoutPreparesAgainOnScrollingOnlyWhenItAsks) {
    for (bool asks : {false, true}) {
        SCOPED_TRACE(asks);
        layout->invalidatesOnBoundsChange = asks;
        // Returns to the start and settles the layout before counting, so the previous round's
        // offset does not add to this round's total.
        collectionView->setContentOffset({0, 0});
        collectionView->layoutIfNeeded();
        const int before = layout->prepares;
        // Each step changes the offset and runs its own layout pass, so a layout that asks is
        // prepared three times.
        for (int step = 1; step <= 3; ++step) scrollTo(8 * step);
        EXPECT_EQ(layout->prepares - before, asks ? 3 : 0);
    }
}

TEST_F(CollectionViewTest, ItemHitTestIsHalfOpen) {
    collectionView->layoutIfNeeded();
    struct Case {
        CGPoint point;
        // An item covers its left and top edges but not its right and bottom ones: x = 100 belongs
        // to item 1, while y = 100 is already below every item.
        std::optional<int64_t> item;
    } cases[] = {{{99.5, 50}, 0}, {{100, 50}, 1}, {{100, 0}, 1}, {{150, 100}, std::nullopt}, {{-1, 50}, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point.x);
        auto found = collectionView->indexPathForItemAt(c.point);
        EXPECT_EQ(found.has_value(), c.item.has_value());
        if (found && c.item) {
            EXPECT_EQ(found->item, *c.item);
        }
    }
}

TEST_F(CollectionViewTest, ReloadItemsReplacesDisplayedCellsOnceEach) {
    collectionView->layoutIfNeeded();
    auto old1 = collectionView->cellForItemAt({0, 1});
    source->calls.clear();
    // Item 8 exists but starts at 800, off screen, so it needs no cell now and is no error. Item
    // 99 does not exist and is reported.
    collectionView->reloadItemsAt({{0, 1}, {0, 1}, {0, 8}, {0, 99}});
    EXPECT_EQ(takeUsageErrors().size(), 1u) << "the out-of-range path";
    EXPECT_EQ(source->cellCalls(), (std::vector<std::string>{"cell 0.1"})) << "duplicates collapsed, 8 not shown";
    auto new1 = collectionView->cellForItemAt({0, 1});
    // The old cell is still in use while its replacement is dequeued, so the two cannot be the
    // same object.
    EXPECT_NE(new1, old1);
    EXPECT_EQ(new1->frame(), (CGRect{100, 0, 100, 100}));
    EXPECT_EQ(old1->superview(), nullptr);
    // The old cell went to the pool afterwards: the next reload gets it.
    collectionView->reloadItemsAt({{0, 2}});
    EXPECT_EQ(collectionView->cellForItemAt({0, 2}), old1);
    // One trip through the pool prepares the cell exactly once.
    EXPECT_EQ(std::static_pointer_cast<CountingCell>(old1)->reuses, 1);
}

TEST_F(CollectionViewTest, ScrollToItemClampsToTheContent) {
    struct Case {
        int64_t item;
        UICollectionView::ScrollPosition position;
        CGFloat x;
    } cases[] = {
        {9, UICollectionView::ScrollPosition::left, 610},
        {0, UICollectionView::ScrollPosition::centeredHorizontally, 0},
        {5, UICollectionView::ScrollPosition::centeredHorizontally, 355},
        {5, UICollectionView::ScrollPosition::right, 210},
    };
    // The content is 1000 wide and the view 390, so offsets run from 0 to 610. Item 9 at the left
    // would need 900 and stops at 610; item 0 centred would need 50 - 195 = -145 and stops at 0.
    // Item 5 fits both ways: 550 - 195 = 355 centred, 600 - 390 = 210 at the right.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        collectionView->scrollToItemAt({0, c.item}, c.position, false);
        EXPECT_EQ(collectionView->contentOffset(), (CGPoint{c.x, 0}));
    }
    // Item 10 is one past the last and section 3 does not exist; each call reports one usage
    // error.
    collectionView->scrollToItemAt({0, 10}, UICollectionView::ScrollPosition::left, false);
    collectionView->scrollToItemAt({3, 0}, UICollectionView::ScrollPosition::left, false);
    EXPECT_EQ(takeUsageErrors().size(), 2u);
}

TEST_F(CollectionViewTest, DecorationViewsStackByZIndexAfterCells) {
    // The dividers sit at x = 50, 150 and 250 in this order, so the x checked below identifies
    // which zIndex each one has.
    layout->dividerZ = {1, -1, 0};
    layout->registerForDecorationViewOfKind(UICollectionReusableView::viewClass<Divider>(), "divider");
    collectionView->layoutIfNeeded();
    const auto& subviews = collectionView->subviews();
    // Four cells and three dividers make seven; the check allows further subviews after them.
    ASSERT_GE(subviews.size(), 7u);
    auto kindAt = [&](size_t i) { return std::dynamic_pointer_cast<Divider>(subviews[i]) ? "divider" : "cell"; };
    std::vector<std::string> order;
    for (size_t i = 0; i < 7; ++i) order.push_back(kindAt(i));
    EXPECT_EQ(order, (std::vector<std::string>{"divider", "cell", "cell", "cell", "cell", "divider", "divider"}));
    EXPECT_EQ(subviews[0]->frame().minX(), 150);  // zIndex -1
    EXPECT_EQ(subviews[5]->frame().minX(), 250);  // zIndex 0, after the cells
    EXPECT_EQ(subviews[6]->frame().minX(), 50);   // zIndex 1

    // No view is registered for this kind. All three dividers use it, yet the pass is expected to
    // report a single error.
    layout->dividerKind = "unknown";
    collectionView->reloadData();
    collectionView->layoutIfNeeded();
    EXPECT_EQ(takeUsageErrors().size(), 1u);
}

TEST_F(CollectionViewTest, InteractiveMovementIsRecorded) {
    collectionView->layoutIfNeeded();
    EXPECT_TRUE(collectionView->beginInteractiveMovementForItemAt({0, 2}));
    collectionView->updateInteractiveMovementTargetPosition({12, 34});
    collectionView->endInteractiveMovement();
    // Item 20 is out of range, so the movement is refused, but the attempt still adds an entry.
    // With the cancel that follows it, the total is five.
    EXPECT_FALSE(collectionView->beginInteractiveMovementForItemAt({0, 20}));
    collectionView->cancelInteractiveMovement();
    auto entries = InteractiveMovementRecord::entries();
    ASSERT_EQ(entries.size(), 5u);
    using Call = InteractiveMovementRecord::Call;
    EXPECT_EQ(entries[0].call, Call::begin);
    EXPECT_EQ(entries[0].indexPath, (IndexPath{0, 2}));
    EXPECT_EQ(entries[1].call, Call::update);
    EXPECT_EQ(entries[1].position, (CGPoint{12, 34}));
    EXPECT_EQ(entries[2].call, Call::end);
    EXPECT_EQ(entries[4].call, Call::cancel);
    EXPECT_EQ(entries[0].collectionView, collectionView.get());
    EXPECT_EQ(visibleItems(), (std::vector<int64_t>{0, 1, 2, 3})) << "nothing moves";
}

TEST_F(CollectionViewTest, ATapSelectsAnItemUnlessItTravelsOrARecognizerTakesIt) {
    auto recorder = std::make_shared<ScrollDelegateRecorder>();
    collectionView->delegate = recorder;
    // Runs the pending layout pass first, so there are items under the finger when the tap
    // arrives.
    runUntilIdle();
    touches->tap({150, 50});
    ASSERT_EQ(recorder->names(), (std::vector<std::string>{"didSelectItem"}));
    EXPECT_EQ(recorder->entries()[0].indexPath, (IndexPath{0, 1}));
    // The touch is hit-tested in the scrolled content.
    scrollTo(100);
    // Discards the callbacks that scrolling caused, so the next check sees the tap's alone. At
    // offset 100 the same touch lands at content x = 250, which is item 2.
    recorder->clear();
    touches->tap({150, 50});
    ASSERT_EQ(recorder->names(), (std::vector<std::string>{"didSelectItem"}));
    EXPECT_EQ(recorder->entries()[0].indexPath, (IndexPath{0, 2}));

    recorder->clear();
    touches->down({150, 50});
    // 11 points from where the touch went down. Returning to the start does not make it a tap
    // again.
    touches->move({161, 50});
    touches->move({150, 50});
    touches->up();
    EXPECT_TRUE(recorder->entriesNamed("didSelectItem").empty()) << "moved more than 10 points";

    auto press = UILongPressGestureRecognizer::make();
    collectionView->addGestureRecognizer(press);
    touches->down({150, 50});
    // Held long enough for the long press to recognise, which takes the touch away from selection
    // although the finger has not moved.
    touches->advance(0.6);
    touches->up();
    EXPECT_TRUE(recorder->entriesNamed("didSelectItem").empty()) << "the long press took the touch";
}

TEST_F(CollectionViewTest, ShrinkingContentMovesTheOffsetBackOnlyWhenSwitchedOn) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        // The switch is static, so it applies to scroll views as a class and each round has to set
        // it.
        UIScrollView::setMovesOffsetBackWhenContentShrinks(on);
        auto recorder = std::make_shared<ScrollDelegateRecorder>();
        collectionView->delegate = recorder;
        source->counts = {10};
        collectionView->reloadData();
        // Also carries out the pending reload, so the content is 1000 wide again and offset 600 is
        // within the limit of 610.
        scrollTo(600);
        recorder->clear();
        source->counts = {5};
        collectionView->reloadData();
        collectionView->layoutIfNeeded();
        // Five items leave 500 points of content, so the largest offset is 500 - 390 = 110. With
        // the switch off, the offset stays at 600 and the delegate hears nothing.
        EXPECT_EQ(collectionView->contentOffset().x, on ? 110 : 600);
        EXPECT_EQ(recorder->entriesNamed("didScroll").size(), on ? 1u : 0u);
    }
}

TEST(CollectionViewCellTest, ContentAndBackgroundViewsFollowTheCellsBounds) {
    auto cell = UICollectionViewCell::make(CGRect{10, 10, 60, 60});
    // The content view uses the cell's bounds, so its origin is 0, 0 although the cell itself sits
    // at 10, 10.
    EXPECT_EQ(cell->contentView()->frame(), (CGRect{0, 0, 60, 60}));
    auto background = UIView::make();
    cell->setBackgroundView(background);
    EXPECT_EQ(cell->subviews().front(), background) << "behind the content view";
    cell->setFrame({0, 0, 100, 40});
    // The new size is checked after a layout pass, with both views expected to fill the cell
    // again.
    cell->layoutIfNeeded();
    EXPECT_EQ(background->frame(), (CGRect{0, 0, 100, 40}));
    EXPECT_EQ(cell->contentView()->frame(), (CGRect{0, 0, 100, 40}));
}

}  // namespace
}  // namespace platform
