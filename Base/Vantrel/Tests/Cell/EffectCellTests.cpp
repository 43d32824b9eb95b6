// The effect cell: the container of the item's kind made once with the editor's scale and
// kept, pinned into the content view, and the look reset on reuse; and the one place that
// picks a container's class by kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "../Support/ContainerDataSourceStub.h"
#include "Core/Cell/VantrelContainerViewForType.h"
#include "Core/Cell/VantrelViewEffectCell.h"
#include "Core/CustomView/VantrelMusicBoxContainerView.h"
#include "Core/CustomView/VantrelMusicContainerView.h"
#include "Core/CustomView/VantrelPIPContainerView.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/UICollectionView.h"

namespace vantrel::testing {
namespace {

using platform::CGRect;
using platform::CMTime;
using platform::CMTimeMake;

using EffectCellTest = platform::UIFixture;

// The table checks what the factory hands back for each kind: the class name, the scale stored
// exactly as passed, and a view nobody has placed or wired yet.
TEST_F(EffectCellTest, KindPicksTheContainerClass) {
    struct Case {
        VantrelType type;
        std::string className;
    };
    for (const Case& c :
         {Case{VantrelType::musicBox, "VantrelMusicBoxContainerView"},
          Case{VantrelType::music, "VantrelMusicContainerView"}, Case{VantrelType::pip, "VantrelPIPContainerView"}}) {
        // 60 points for half a second is a scale of 120 points per second; the container keeps the
        // two factors and not only their quotient.
        auto container = containerViewForType(c.type, 60, CMTimeMake(1, 2));
        ASSERT_TRUE(container);
        EXPECT_EQ(container->className(), c.className);
        EXPECT_EQ(container->perThumbWidth, 60);
        EXPECT_EQ(container->perThumbDuration, CMTimeMake(1, 2));
        // Zero frame, no superview and no data source: attaching the container and giving it a
        // data source is left to the caller, which the cell does in its first configuration.
        EXPECT_EQ(container->frame(), platform::CGRectZero);
        EXPECT_EQ(container->superview(), nullptr);
        EXPECT_EQ(container->dataSource.lock(), nullptr);
        // Every kind's container takes the editor's notifications.
        EXPECT_NE(std::dynamic_pointer_cast<VantrelBaseContainerViewInterface>(container), nullptr);
    }
    const auto scale = CMTimeMake(1, 1);
    // The casts check the C++ type itself, because className() is only a string and would not show
    // that the object is of another class.
    EXPECT_TRUE(std::dynamic_pointer_cast<VantrelMusicBoxContainerView>(
        containerViewForType(VantrelType::musicBox, 48, scale)));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<VantrelMusicContainerView>(containerViewForType(VantrelType::music, 48, scale)));
    EXPECT_TRUE(std::dynamic_pointer_cast<VantrelPIPContainerView>(containerViewForType(VantrelType::pip, 48, scale)));
}

// Follows one item through an empty cell: configModel asks the data source for the scale, makes
// the container for the item's kind, hands it the item and the data source, and puts it in the
// content view.
TEST_F(EffectCellTest, FirstConfigurationMakesTheKindsContainerWithTheEditorsScale) {
    auto source = std::make_shared<ContainerDataSourceStub>();
    source->thumbWidth = 60;
    source->thumbDuration = CMTimeMake(2, 1);
    auto cell = VantrelViewEffectCell::make(CGRect{0, 0, 90, 29});
    // A new cell has no container, since the kind is known only once an item arrives; code that
    // reads containerView before the first configModel must expect null.
    EXPECT_EQ(cell->containerView, nullptr);
    auto item = itemOfType(VantrelType::musicBox);
    cell->configModel(item, source);

    auto container = cell->containerView;
    ASSERT_TRUE(container);
    EXPECT_EQ(container->className(), "VantrelMusicBoxContainerView");
    // Shared pointers compare by address, so this holds only if the container shows the very item
    // passed in and not a copy.
    EXPECT_EQ(container->model, item);
    EXPECT_EQ(container->perThumbWidth, 60);
    EXPECT_EQ(container->perThumbDuration, CMTimeMake(2, 1));
    EXPECT_EQ(container->dataSource.lock(), source);
    EXPECT_EQ(container->superview(), cell->contentView());
    // Configuring leaves the highlight alone.
    EXPECT_FALSE(cell->isShowHighlightView);
    EXPECT_FALSE(container->isShowHighlightView);
}

// Separates what the first configuration fixes (the container, its class and its data source) from
// what each later one replaces (the item and the scale).
TEST_F(EffectCellTest, LaterConfigurationsKeepTheContainerAndPassTheNewScale) {
    auto source = std::make_shared<ContainerDataSourceStub>();
    auto cell = VantrelViewEffectCell::make(CGRect{0, 0, 90, 29});
    cell->configModel(itemOfType(VantrelType::music), source);
    auto container = cell->containerView;

    // Another item (even of another kind), another scale and another data source.
    auto other = std::make_shared<ContainerDataSourceStub>();
    other->thumbWidth = 30;
    other->thumbDuration = CMTimeMake(1, 4);
    auto second = itemOfType(VantrelType::pip);
    cell->configModel(second, other);
    EXPECT_EQ(cell->containerView, container);
    // A music container now shows a picture-in-picture item. The cell does not swap the class, so
    // cells of different kinds have to be kept apart by their reuse identifiers, as the identifier
    // ending in "music" does further down.
    EXPECT_EQ(container->className(), "VantrelMusicContainerView");
    EXPECT_EQ(container->model, second);
    // The scale comes from the data source passed to this call, 30 points per quarter second,
    // although the container goes on pointing at the first one.
    EXPECT_EQ(container->perThumbWidth, 30);
    EXPECT_EQ(container->perThumbDuration, CMTimeMake(1, 4));
    EXPECT_EQ(container->dataSource.lock(), source);
    // Still a single subview: the second configuration did not add the container again or leave an
    // older one underneath.
    EXPECT_EQ(cell->contentView()->subviews().size(), 1u);
}

// A data source that offers no scale still gets a working container; the scale falls back to zero
// width and zero time.
TEST_F(EffectCellTest, WithoutAScaleSourceTheScaleIsZero) {
    auto source = std::make_shared<ContainerDataSourceWithoutScale>();
    auto cell = VantrelViewEffectCell::make(CGRect{0, 0, 90, 29});
    cell->configModel(itemOfType(VantrelType::pip), source);
    ASSERT_TRUE(cell->containerView);
    EXPECT_EQ(cell->containerView->perThumbWidth, 0);
    EXPECT_EQ(cell->containerView->perThumbDuration, CMTime::zero());
    // With a zero duration the points per second are reported as 0, so callers never meet the NaN
    // that dividing 0 by 0 would give.
    EXPECT_EQ(cell->containerView->perSecondScreenWidth(), 0);
    EXPECT_EQ(cell->containerView->dataSource.lock(), source);
}

// Cell and container may refer to the data source only weakly; a strong reference in either would
// keep it alive for as long as the cell waits for reuse.
TEST_F(EffectCellTest, TheCellNeverKeepsTheEditorAlive) {
    auto source = std::make_shared<ContainerDataSourceStub>();
    std::weak_ptr<ContainerDataSourceStub> watch = source;
    auto cell = VantrelViewEffectCell::make(CGRect{0, 0, 90, 29});
    cell->configModel(itemOfType(VantrelType::music), source);
    // This was the test's only strong reference, so the weak pointer expires here exactly when
    // neither the cell nor the container holds another.
    source.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(cell->containerView->dataSource.lock(), nullptr);
    // A released data source reads as none: the next configuration gives a zero scale.
    cell->configModel(itemOfType(VantrelType::music), nullptr);
    EXPECT_EQ(cell->containerView->perThumbWidth, 0);
}

TEST_F(EffectCellTest, ContainerStaysPinnedToTheContentView) {
    auto cell = VantrelViewEffectCell::make(CGRect{0, 0, 90, 29});
    // The data source is a temporary that dies with this statement, so the layout below also shows
    // that the pinning does not depend on it.
    cell->configModel(itemOfType(VantrelType::music), std::make_shared<ContainerDataSourceStub>());
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->containerView->frame(), (CGRect{0, 0, 90, 29}));
    // Moves and resizes at once. The container's frame is in the content view's coordinates, so
    // the new origin (200, 44) must not show in it, only the new size of 37.5 × 40.
    cell->setFrame(CGRect{200, 44, 37.5, 40});
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->contentView()->bounds(), (CGRect{0, 0, 37.5, 40}));
    EXPECT_EQ(cell->containerView->frame(), (CGRect{0, 0, 37.5, 40}));
}

// Every property that a drag or a highlight may have changed is set to a non-default value first,
// so that each check after prepareForReuse can fail on its own.
TEST_F(EffectCellTest, ReuseShowsTheCellUnhighlightedAndOpaque) {
    auto cell = VantrelViewEffectCell::make(CGRect{0, 0, 90, 29});
    cell->configModel(itemOfType(VantrelType::music), std::make_shared<ContainerDataSourceStub>());
    auto container = cell->containerView;
    cell->setHidden(true);
    cell->setAlpha(0.3);
    cell->contentView()->setAlpha(0.5);
    cell->isShowHighlightView = true;
    // Set before updateHighlightState, because the base container takes its corners from this
    // field and not from the argument.
    container->isShowHighlightView = true;
    container->updateHighlightState(true);
    // Guards the later check: had the radius never left 4, finding 4 after reuse would prove
    // nothing.
    ASSERT_EQ(container->layer()->cornerRadius(), 0);

    cell->prepareForReuse();
    EXPECT_FALSE(cell->isHidden());
    EXPECT_EQ(cell->alpha(), 1);
    EXPECT_EQ(cell->contentView()->alpha(), 1);
    EXPECT_FALSE(cell->isShowHighlightView);
    EXPECT_FALSE(container->isShowHighlightView);
    // Clearing the flag alone would leave square corners; a radius of 4 shows that the look was
    // refreshed as well.
    EXPECT_EQ(container->layer()->cornerRadius(), 4);
    EXPECT_EQ(cell->containerView, container);

    // A cell that never got a container is reset the same way.
    auto bare = VantrelViewEffectCell::make(CGRect{0, 0, 10, 10});
    bare->setHidden(true);
    bare->setAlpha(0);
    bare->isShowHighlightView = true;
    bare->prepareForReuse();
    EXPECT_FALSE(bare->isHidden());
    EXPECT_EQ(bare->alpha(), 1);
    EXPECT_FALSE(bare->isShowHighlightView);
    EXPECT_EQ(bare->containerView, nullptr);
}

// Through a collection view's registration and reuse, as the editor view uses the cell.
class CellSource : public platform::UICollectionViewDataSource {
public:
    // Held strongly here because the containers keep only a weak reference; it has to outlive the
    // cells that ask it for the scale.
    std::shared_ptr<ContainerDataSourceStub> editor = std::make_shared<ContainerDataSourceStub>();
    int64_t items = 3;
    int64_t collectionViewNumberOfItemsInSection(platform::UICollectionView&, int64_t) override { return items; }
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAt(
        platform::UICollectionView& view, const platform::IndexPath& indexPath) override {
        // The cast is unchecked and relies on this identifier being registered for
        // VantrelViewEffectCell before the first layout.
        auto cell = std::static_pointer_cast<VantrelViewEffectCell>(
            view.dequeueReusableCellWithReuseIdentifier("VantrelViewEffectCellmusic", indexPath));
        cell->configModel(itemOfType(VantrelType::music), editor);
        return cell;
    }
};

// A single row of cells 40 points wide, one every 50 points: three items lie at x 0, 50 and 100
// and end at 140, inside the 300-point view, so all of them are visible at once.
class RowLayout : public platform::UICollectionViewLayout {
public:
    std::optional<AttributesList> layoutAttributesForElementsIn(const CGRect&) override {
        AttributesList list;
        auto view = collectionView();
        // The view is tested first in the condition, so a layout without a collection view returns
        // an empty list.
        for (int64_t i = 0; view && i < view->numberOfItemsInSection(0); ++i) {
            auto attributes = platform::UICollectionViewLayoutAttributes::make(platform::IndexPath{0, i});
            attributes->frame = CGRect{static_cast<double>(i) * 50, 0, 40, 29};
            list.push_back(attributes);
        }
        return list;
    }
    platform::CGSize collectionViewContentSize() const override { return {400, 29}; }
};

TEST_F(EffectCellTest, RegisteredCellsKeepTheirContainersThroughReuse) {
    auto source = std::make_shared<CellSource>();
    auto view = platform::UICollectionView::make(CGRect{0, 0, 300, 40}, std::make_shared<RowLayout>());
    view->registerForCellWithReuseIdentifier(platform::UICollectionView::cellClass<VantrelViewEffectCell>(),
                                             "VantrelViewEffectCellmusic");
    view->dataSource = source;
    view->layoutIfNeeded();
    // Keeping the containers alive matters: if one were freed, a new container could take the same
    // address and be mistaken for it below.
    std::vector<std::shared_ptr<VantrelBaseContainerView>> containers;
    for (auto& cell : view->visibleCells())
        containers.push_back(std::static_pointer_cast<VantrelViewEffectCell>(cell)->containerView);
    ASSERT_EQ(containers.size(), 3u);

    view->reloadData();
    view->layoutIfNeeded();
    std::vector<std::shared_ptr<VantrelBaseContainerView>> again;
    for (auto& cell : view->visibleCells())
        again.push_back(std::static_pointer_cast<VantrelViewEffectCell>(cell)->containerView);
    ASSERT_EQ(again.size(), 3u);
    // Looks for membership and not for equal positions, since a reused cell may come back at
    // another index.
    for (auto& container : again)
        EXPECT_NE(std::find(containers.begin(), containers.end(), container), containers.end());
    for (auto& cell : view->visibleCells()) {
        auto effectCell = std::static_pointer_cast<VantrelViewEffectCell>(cell);
        EXPECT_EQ(effectCell->containerView->frame().size, cell->bounds().size);
    }
}

}  // namespace
}  // namespace vantrel::testing
