/*
 * Answers the collection view's questions about counts and cells from the view model's
 * cellViewModels table, and turns host calls into view model changes followed by a reload or a
 * scroll. loadData() rebuilds that table and reports back through onReloadData. A tap goes to the
 * view model's selectItemAt() and comes back through onDidSelectModel to the host's delegate; that
 * path leaves the highlight alone, which selectModel() moves. config_ and the view model's config
 * point at one object, which updateDataSource() edits in place.
 */
#include "Core/Picker/BackgroundPicker/View/BackgroundMaterialPicker.h"

#include <cassert>
#include <utility>

#include "Core/Picker/BackgroundPicker/View/BackgroundMaterialPickerCell.h"
#include "Core/Picker/BackgroundPicker/View/EffectMaterialPickerLayout.h"
#include "Core/Picker/BackgroundPicker/ViewModel/BackgroundMaterialPickerViewModel.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UIKit/ConstraintMaker.h"

namespace brisquel {

using platform::IndexPath;
using platform::UICollectionView;

namespace {

// A null configuration is replaced by a fresh one from make(), so updateDataSource() can write
// through the view model's pointer without testing it first.
std::shared_ptr<BackgroundMaterialPickerConfig> orEmpty(std::shared_ptr<BackgroundMaterialPickerConfig> config) {
    return config ? std::move(config) : BackgroundMaterialPickerConfig::make();
}

}  // namespace

std::shared_ptr<BackgroundMaterialPicker> BackgroundMaterialPicker::make(
    std::shared_ptr<BackgroundMaterialPickerConfig> config) {
    return platform::make<BackgroundMaterialPicker>(std::move(config));
}

// The parameter has been moved from by the time viewModel_ is built, so the view model is given
// config_. This relies on config_ being declared before viewModel_.
BackgroundMaterialPicker::BackgroundMaterialPicker(std::shared_ptr<BackgroundMaterialPickerConfig> config)
    : UIView(platform::CGRectZero),
      config_(orEmpty(std::move(config))),
      viewModel_(BackgroundMaterialPickerViewModel::make(config_)) {}

void BackgroundMaterialPicker::didCreate() {
    assert(platform::isMainThread());
    UIView::didCreate();
    // The callbacks come first because loadData() ends by calling onReloadData; without them the
    // first load would fill the table and the strip would not be told.
    setupBindings();
    addSubview(collectionView());
    platform::makeConstraints(collectionView(), [](platform::ConstraintMaker& make) { make.edges.equalToSuperview(); });
    viewModel_->loadData();
}

// Both pointers are replaced together so that they keep naming the same object. selectedModel
// stays, so the highlight shows again if the new groups contain that same model object.
void BackgroundMaterialPicker::setConfig(std::shared_ptr<BackgroundMaterialPickerConfig> config) {
    assert(platform::isMainThread());
    config_ = orEmpty(std::move(config));
    viewModel_->config = config_;
    viewModel_->loadData();
}

std::shared_ptr<BackgroundMaterialModel> BackgroundMaterialPicker::selectedModel() const {
    assert(platform::isMainThread());
    return viewModel_->selectedModel;
}

void BackgroundMaterialPicker::updateDataSource(std::vector<std::shared_ptr<BackgroundMaterialGroupModel>> dataSource) {
    assert(platform::isMainThread());
    viewModel_->config->groups = std::move(dataSource);
    viewModel_->loadData();
}

void BackgroundMaterialPicker::reloadData() {
    assert(platform::isMainThread());
    viewModel_->loadData();
}

void BackgroundMaterialPicker::selectModel(const std::shared_ptr<BackgroundMaterialModel>& model) {
    assert(platform::isMainThread());
    std::vector<IndexPath> redraw;
    // The old place is looked up before selectedModel is overwritten, and the redraw comes last
    // because the cells read selectedModel for their mask. Moving the highlight from section 0,
    // item 2 to section 1, item 0 redraws (1, 0) and (0, 2); a material that is not shown adds
    // nothing.
    if (auto indexPath = viewModel_->findIndexPathFor(model)) redraw.push_back(*indexPath);
    if (auto indexPath = viewModel_->findIndexPathFor(viewModel_->selectedModel)) redraw.push_back(*indexPath);
    viewModel_->selectedModel = model;
    collectionView()->reloadItemsAt(redraw);
}

void BackgroundMaterialPicker::scrollToModel(const std::shared_ptr<BackgroundMaterialModel>& model, bool animated) {
    assert(platform::isMainThread());
    if (auto indexPath = viewModel_->findIndexPathFor(model)) scrollToIndexPath(*indexPath, animated);
}

void BackgroundMaterialPicker::scrollToDefaultAnimated(bool animated) {
    assert(platform::isMainThread());
    const auto& sections = viewModel_->cellViewModels;
    if (sections.empty() || sections.front().empty()) return;
    scrollToIndexPath(IndexPath{0, 0}, animated);
}

void BackgroundMaterialPicker::autoLocationToSelectedItem(bool animated) {
    assert(platform::isMainThread());
    // A highlighted material that is not in the table leaves the strip where it is; the default
    // position is used only when nothing is highlighted.
    if (auto selected = viewModel_->selectedModel) {
        scrollToModel(selected, animated);
    } else {
        scrollToDefaultAnimated(animated);
    }
}

int64_t BackgroundMaterialPicker::numberOfSectionsIn(UICollectionView& collectionView) {
    (void)collectionView;
    return static_cast<int64_t>(viewModel_->cellViewModels.size());
}

int64_t BackgroundMaterialPicker::collectionViewNumberOfItemsInSection(UICollectionView& collectionView,
                                                                      int64_t section) {
    (void)collectionView;
    const auto& sections = viewModel_->cellViewModels;
    if (section < 0 || static_cast<size_t>(section) >= sections.size()) return 0;
    return static_cast<int64_t>(sections[static_cast<size_t>(section)].size());
}

std::shared_ptr<platform::UICollectionViewCell> BackgroundMaterialPicker::collectionViewCellForItemAt(
    UICollectionView& collectionView, const IndexPath& indexPath) {
    auto dequeued = collectionView.dequeueReusableCellWithReuseIdentifier(kCellReuseIdentifier, indexPath);
    auto cell = std::dynamic_pointer_cast<BackgroundMaterialPickerCell>(dequeued);
    if (!cell) return platform::UICollectionViewCell::make();

    const auto& sections = viewModel_->cellViewModels;
    if (indexPath.section < 0 || indexPath.item < 0 || static_cast<size_t>(indexPath.section) >= sections.size() ||
        static_cast<size_t>(indexPath.item) >= sections[static_cast<size_t>(indexPath.section)].size()) {
        return cell;
    }
    const auto& cellViewModel = sections[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.item)];
    // The location has to be stored before updateWith(), whose preview log prints the item number
    // from it.
    cellViewModel->model->location = indexPath;
    cell->updateWith(cellViewModel);
    const auto& selected = viewModel_->selectedModel;
    // Compares object identity, not content. The mask is set on each pass, so a recycled cell
    // cannot keep the highlight of its former tile.
    cell->selectedMaskView->setHidden(!(selected && selected == cellViewModel->model));
    return cell;
}

void BackgroundMaterialPicker::collectionViewDidSelectItemAt(UICollectionView& collectionView,
                                                             const IndexPath& indexPath) {
    (void)collectionView;
    viewModel_->selectItemAt(indexPath);
}

std::optional<platform::UIEdgeInsets> BackgroundMaterialPicker::collectionViewLayoutInsetForSectionAt(
    UICollectionView& collectionView, platform::UICollectionViewLayout& layout, int64_t section) {
    (void)collectionView;
    (void)layout;
    // Section 0 needs no gap of its own because the strip's content inset already leaves 16 points
    // before it; later sections get 16 on the left.
    return platform::UIEdgeInsets{0, section == 0 ? 0 : kEdgeInset, 0, 0};
}

void BackgroundMaterialPicker::setupBindings() {
    // The picker owns the view model, which owns these callbacks, so a strong capture would form a
    // cycle and neither would be freed. Locking also keeps the picker alive while the delegate's
    // code runs.
    auto weakPicker = weakSelf<BackgroundMaterialPicker>();
    viewModel_->onReloadData = [weakPicker] {
        if (auto picker = weakPicker.lock()) picker->collectionView()->reloadData();
    };
    viewModel_->onReloadItems = [weakPicker](const std::vector<IndexPath>& indexPaths) {
        if (auto picker = weakPicker.lock()) picker->collectionView()->reloadItemsAt(indexPaths);
    };
    viewModel_->onScrollToItem = [weakPicker](const IndexPath& indexPath) {
        if (auto picker = weakPicker.lock()) picker->scrollToIndexPath(indexPath, true);
    };
    viewModel_->onDidSelectModel = [weakPicker](const std::shared_ptr<BackgroundMaterialModel>& model,
                                                const std::optional<std::string>& localPath) {
        auto picker = weakPicker.lock();
        if (!picker) return;
        if (auto delegate = picker->delegate.lock()) delegate->backgroundMaterialPickerDidSelect(*picker, model, localPath);
    };
    viewModel_->onWillDonwload = [weakPicker](const std::shared_ptr<BackgroundMaterialModel>& model) {
        auto picker = weakPicker.lock();
        if (!picker) return;
        if (auto delegate = picker->delegate.lock()) delegate->backgroundMaterialPickerWillDownload(*picker, model);
    };
    viewModel_->onDownloadFinash = [](const std::shared_ptr<BackgroundMaterialModel>&) {};
}

const std::shared_ptr<UICollectionView>& BackgroundMaterialPicker::collectionView() {
    if (collectionView_) return collectionView_;
    auto layout = EffectMaterialPickerLayout::make();
    // In a single row, tiles start every 66 points (60 plus 6). A first group of three covers 0 to
    // 192, and the second group begins at 208, after its left inset of 16.
    layout->itemSize = {kItemSide, kItemSide};
    layout->scrollDirection = platform::UICollectionViewFlowLayout::ScrollDirection::horizontal;
    layout->minimumInteritemSpacing = 0;
    layout->minimumLineSpacing = kLineSpacing;

    collectionView_ = UICollectionView::make(platform::CGRectZero, layout);
    auto self = strongSelf<BackgroundMaterialPicker>();
    collectionView_->dataSource = std::static_pointer_cast<platform::UICollectionViewDataSource>(self);
    collectionView_->delegate = std::static_pointer_cast<platform::UICollectionViewDelegateFlowLayout>(self);
    collectionView_->showsHorizontalScrollIndicator = false;
    collectionView_->setContentInset({0, kEdgeInset, 0, kEdgeInset});
    // The strip rests at its start with the inset showing, as a scroll view does when its
    // inset is set while it rests.
    collectionView_->setContentOffset({-kEdgeInset, 0});
    collectionView_->registerForCellWithReuseIdentifier(UICollectionView::cellClass<BackgroundMaterialPickerCell>(),
                                                        kCellReuseIdentifier);
    return collectionView_;
}

// Does no range check itself: callers pass a path that was checked against the view model's table.
void BackgroundMaterialPicker::scrollToIndexPath(const IndexPath& indexPath, bool animated) {
    collectionView()->scrollToItemAt(indexPath, UICollectionView::ScrollPosition::centeredHorizontally, animated);
}

}  // namespace brisquel
