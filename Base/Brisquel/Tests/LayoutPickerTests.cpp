// The picker strip's layout: where the dividers between groups go, which boundaries get
// none, and that every divider comes with every rectangle.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Picker/BackgroundPicker/View/CollectionViewSectionDivider.h"
#include "Core/Picker/BackgroundPicker/View/EffectMaterialPickerLayout.h"
#include "Platform/Testing/PixelProbe.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/Render.h"
#include "Platform/UIKit/UICollectionView.h"
#include "Platform/UIKit/UICollectionViewDataSource.h"
#include "Platform/UIKit/UICollectionViewDelegateFlowLayout.h"

namespace brisquel {
namespace {

using platform::CGRect;
using platform::IndexPath;
using platform::UICollectionView;
using platform::UICollectionViewLayoutAttributes;

// Sections of plain white tiles with the picker's insets.
class Tiles : public platform::UICollectionViewDataSource, public platform::UICollectionViewDelegateFlowLayout {
public:
    explicit Tiles(std::vector<int64_t> counts) : counts(std::move(counts)) {}

    int64_t numberOfSectionsIn(UICollectionView&) override { return static_cast<int64_t>(counts.size()); }
    int64_t collectionViewNumberOfItemsInSection(UICollectionView&, int64_t section) override {
        // The section number is used without a range check, so it has to be below counts.size().
        // With no groups at all the count above is 0 and there is no valid section to ask for.
        return counts[static_cast<size_t>(section)];
    }
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAt(UICollectionView& collectionView,
                                                                                const IndexPath& indexPath) override {
        // The reuse identifier has to match the one registered in show(); the cell is painted
        // white so that a tile can be told from the gap and the divider in the rendered picture.
        auto cell = collectionView.dequeueReusableCellWithReuseIdentifier("tile", indexPath);
        cell->setBackgroundColor(platform::UIColor::make(1, 1, 1, 1));
        return cell;
    }
    std::optional<platform::UIEdgeInsets> collectionViewLayoutInsetForSectionAt(UICollectionView&,
                                                                                platform::UICollectionViewLayout&,
                                                                                int64_t section) override {
        // The first group gets no left inset because the collection view's own content inset
        // already puts 16 points before it. Later groups start with 16 points, and that inset is
        // the whole gap between two groups, in which the divider is centred.
        return platform::UIEdgeInsets{0, section == 0 ? 0.0 : 16.0, 0, 0};
    }

    std::vector<int64_t> counts;
};

// Holds one picker strip at a time. show() has to run before dividers(), which reads the layout
// without a null check, and each further call to show() replaces the data source, the layout and
// the view.
class LayoutPickerTest : public platform::UIFixture {
protected:
    void show(std::vector<int64_t> counts, CGRect frame = {0, 0, 390, 60}) {
        tiles = std::make_shared<Tiles>(std::move(counts));
        layout = EffectMaterialPickerLayout::make();
        layout->scrollDirection = platform::UICollectionViewFlowLayout::ScrollDirection::horizontal;
        layout->itemSize = {60, 60};
        // With horizontal scrolling the line spacing separates neighbouring columns. The 60-point
        // tiles fill the 60-point height, so a column holds one tile and tiles of one group start
        // 60 + 6 = 66 points apart.
        layout->minimumLineSpacing = 6;
        layout->minimumInteritemSpacing = 0;
        collectionView = UICollectionView::make(frame, layout);
        collectionView->registerForCellWithReuseIdentifier(UICollectionView::cellClass<platform::UICollectionViewCell>(),
                                                           "tile");
        collectionView->setContentInset({0, 16, 0, 16});
        // Scrolls the left content inset into view, so content x 0 appears at view x 16.
        collectionView->setContentOffset({-16, 0});
        collectionView->dataSource = tiles;
        collectionView->delegate = tiles;
        // Lays out at once, so the attributes can be queried without running the event loop. Cell
        // registration, data source and delegate have to be in place by now.
        collectionView->layoutIfNeeded();
    }

    // Asks the layout itself and filters by category, keeping the order in which the layout
    // returned the dividers. A missing result counts as no dividers.
    std::vector<std::shared_ptr<UICollectionViewLayoutAttributes>> dividers(const CGRect& rect) {
        std::vector<std::shared_ptr<UICollectionViewLayoutAttributes>> found;
        auto all = layout->layoutAttributesForElementsIn(rect);
        if (!all) return found;
        for (const auto& attributes : *all) {
            if (attributes->representedElementCategory() ==
                UICollectionViewLayoutAttributes::ElementCategory::decorationView) {
                found.push_back(attributes);
            }
        }
        return found;
    }

    std::shared_ptr<Tiles> tiles;
    std::shared_ptr<EffectMaterialPickerLayout> layout;
    std::shared_ptr<UICollectionView> collectionView;
};

TEST_F(LayoutPickerTest, DividersSitMidwayBetweenGroupsAndAboveTheTiles) {
    show({2, 1, 3});
    auto found = dividers({0, 0, 390, 60});
    ASSERT_EQ(found.size(), 2u);
    // Group A: tiles at 0 and 66; group B starts 16 after A's last tile: 142; C at 218.
    const CGRect expected[] = {{134, 12.5, 1, 35}, {210, 12.5, 1, 35}};
    // Group A ends at 66 + 60 = 126 and B starts at 142, so the middle is 134. B ends at 202 and C
    // starts at 218, which gives 210. Vertically, (60 - 35) / 2 = 12.5.
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i]->representedElementKind(), "SectionDivider");
        EXPECT_EQ(found[i]->indexPath, (IndexPath{0, static_cast<int64_t>(i)}));
        EXPECT_EQ(found[i]->frame, expected[i]);
        EXPECT_EQ(found[i]->zIndex, 1);
    }
    // The flow layout's own attributes come first, the dividers last.
    auto all = *layout->layoutAttributesForElementsIn({0, 0, 390, 60});
    // Six tiles and two dividers. The last tile of group C spans 350 to 410, so it still
    // intersects the 390-point rectangle and is counted.
    ASSERT_EQ(all.size(), 8u);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->representedElementCategory() == UICollectionViewLayoutAttributes::ElementCategory::cell, i < 6)
            << i;
    }
    EXPECT_EQ(all[6]->frame, expected[0]);
    EXPECT_EQ(all[7]->frame, expected[1]);
}

TEST_F(LayoutPickerTest, OnlyBoundariesBetweenTwoGroupsWithTilesGetADivider) {
    struct Case {
        // Tiles per group, one entry for each section.
        std::vector<int64_t> counts;
        std::vector<int64_t> dividerItems;  // index-path items of the dividers, in order
    };
    const Case cases[] = {
        {{}, {}},
        {{3}, {}},
        {{2, 0, 2}, {}},  // none on either side of an empty group, nor across it
        {{0, 2}, {}},
        {{2, 0}, {}},
        {{1, 1, 0, 1, 1}, {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.counts));
        show(c.counts);
        std::vector<int64_t> items;
        // The item is the number of the group before the boundary, not a running count of
        // dividers. For {1, 1, 0, 1, 1} the boundaries 1 and 2 touch the empty group and drop out,
        // leaving 0 and 3.
        for (const auto& divider : dividers({0, 0, 390, 60})) items.push_back(divider->indexPath.item);
        EXPECT_EQ(items, c.dividerItems);
    }
}

TEST_F(LayoutPickerTest, EveryRectangleGetsEveryDividerAndBoundsChangesRelayout) {
    // Each group is 10 * 60 + 9 * 6 = 654 points wide, so the dividers are at 662 and 1332 and the
    // content ends at 1994. Neither rectangle below touches a divider, and the first lies past the
    // content.
    show({10, 10, 10});
    EXPECT_EQ(dividers({5000, 0, 10, 10}).size(), 2u);
    EXPECT_EQ(dividers({0, 0, 1, 1}).size(), 2u);
    // These bounds have the size of the current ones and differ in the origin, so this is the case
    // of plain scrolling.
    EXPECT_TRUE(layout->shouldInvalidateLayoutForBoundsChange({100, 0, 390, 60}));
}

TEST_F(LayoutPickerTest, TheDividerIsDrawnBetweenTheGroups) {
    show({2, 2});
    auto window = makeKeyWindow();
    window->addSubview(collectionView);
    // Black shows through the gap, which keeps it distinct from both the white tiles and the light
    // grey divider.
    collectionView->setBackgroundColor(platform::UIColor::make(0, 0, 0, 1));
    runUntilIdle();
    auto image = platform::render(collectionView, 2);
    platform::writePNG(image, "BrisquelTests/layout-divider");
    // Content x 134 is screen x 150 with the 16-point inset scrolled to.
    platform::expectPixelNear(image, {150.5, 30}, {245, 245, 245, 255});
    // The divider runs from y 12.5 to 47.5, so the probes at 12 and 48 fall just outside its two
    // ends.
    platform::expectPixelNear(image, {150.5, 12}, {0, 0, 0, 255});   // 35 points tall, centred
    platform::expectPixelNear(image, {150.5, 48}, {0, 0, 0, 255});
    platform::expectPixelNear(image, {146, 30}, {0, 0, 0, 255});     // the gap before it
    // Group B starts at content x 142, which is screen x 158.
    platform::expectPixelNear(image, {160, 30}, {255, 255, 255, 255});  // group B's first tile
    bool foundDivider = false;
    // The pixels alone would not tell which view drew the line, so the view's class is looked for
    // as well.
    for (const auto& subview : collectionView->subviews()) {
        if (std::dynamic_pointer_cast<CollectionViewSectionDivider>(subview)) foundDivider = true;
    }
    EXPECT_TRUE(foundDivider);
}

}  // namespace
}  // namespace brisquel
