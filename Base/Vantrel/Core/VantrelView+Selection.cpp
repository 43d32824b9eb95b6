// The editor view's selection core: items by index path, the one writer of the selection,
// its host notifications, and the trim handles and lines that frame the selected item.
#include <cmath>

#include "Core/VantrelView.h"

namespace vantrel {

VantrelView::Model VantrelView::itemAt(const IndexPath& indexPath) const {
    // The section is compared as a signed number, so a negative one is refused before the cast to
    // size_t could turn it into a huge index. A stale path therefore gives null.
    if (indexPath.section < 0 || indexPath.section >= static_cast<int64_t>(effectSectionList.size())) return nullptr;
    const auto& track = effectSectionList[static_cast<size_t>(indexPath.section)];
    return track ? track->itemSafe(indexPath.item) : nullptr;
}

VantrelView::Model VantrelView::collectionViewItemAt(platform::UICollectionView& view, const IndexPath& indexPath) {
    (void)view;
    return itemAt(indexPath);
}

// Gives null for an item that is off screen, since the collection view returns cells only for
// displayed items. Callers must test the result.
std::shared_ptr<VantrelViewEffectCell> VantrelView::displayedEffectCellAt(const IndexPath& indexPath) const {
    if (!collectionView_) return nullptr;
    return std::dynamic_pointer_cast<VantrelViewEffectCell>(collectionView_->cellForItemAt(indexPath));
}

void VantrelView::switchHighlightedStateIndexPath(const std::optional<IndexPath>& indexPath, bool highlighted,
                                                  bool needNotify, const EffectInteractionType& interaction) {
    if (highlighted && indexPath) {
        // An item that cannot be highlighted leaves the current selection, its cell and the
        // handles alone. The host still hears of the tap or call, even when needNotify is false.
        if (auto model = itemAt(*indexPath); model && !model->isHighlightable) {
            notifySelectionDidUpdateIndexPath(indexPath, interaction);
            return;
        }
    }
    if (indexPath) {
        if (auto cell = displayedEffectCellAt(*indexPath)) {
            setCellHighlighted(*cell, highlighted);
            cell->layoutIfNeeded();
        }
    }
    // The old cell is reset while selectedIndexPath still names it. Selecting the same path again
    // skips this, or the highlight just set would be removed.
    if (selectedIndexPath && !(indexPath && *indexPath == *selectedIndexPath)) {
        if (auto old = displayedEffectCellAt(*selectedIndexPath)) setCellHighlighted(*old, false);
    }
    // The path is stored whatever highlighted says; passing no path is what clears the selection.
    selectedIndexPath = indexPath;
    selectedModel_ = indexPath ? itemAt(*indexPath) : nullptr;
    // Images are set before the handles are laid out, because the layout places them by their
    // current frame sizes.
    if (selectedModel_) updateHandlerImageWithEffectModel(selectedModel_);
    showTimelineDurationHandlerViewsIfNeeded();
    // Comes last, so a host that reads or changes the selection from its callback meets the new
    // state.
    if (needNotify) notifySelectionDidUpdateIndexPath(indexPath, interaction);
}

void VantrelView::notifySelectionDidUpdateIndexPath(const std::optional<IndexPath>& indexPath,
                                                    const EffectInteractionType& interaction) {
    auto host = delegate.lock();
    if (!host) return;
    // A path that leads to no item is reported as a deselection. In both cases the host gets two
    // calls, first without the interaction and then with it.
    if (auto model = indexPath ? itemAt(*indexPath) : nullptr) {
        host->vantrelViewDidSelectEffect(*this, model);
        host->vantrelViewDidSelectEffect(*this, model, interaction);
    } else {
        host->vantrelViewDidDeselectEffect(*this, nullptr);
        host->vantrelViewDidDeselectEffect(*this, nullptr, interaction);
    }
}

void VantrelView::showTimelineDurationHandlerViewsIfNeeded() {
    std::shared_ptr<platform::UICollectionViewLayoutAttributes> attributes;
    if (selectedIndexPath) attributes = flowLayout()->layoutAttributesForItemAt(*selectedIndexPath);
    if (attributes) updateHandlerLayoutWithFrame(attributes->frame);
    // The handles and lines share one visibility: without a selection, or without layout
    // attributes for it, all four are hidden and keep their last frames.
    const bool hidden = !attributes;
    leftHandlerImageView()->setHidden(hidden);
    rightHandlerImageView()->setHidden(hidden);
    topLineView()->setHidden(hidden);
    bottomLineView()->setHidden(hidden);
}

void VantrelView::updateHandlerLayoutWithFrame(const CGRect& frame) {
    // The left handle ends at the item's left edge and the right one begins at its right
    // edge, both centred on it; the lines run along its top and bottom.
    const auto& left = leftHandlerImageView();
    const auto& right = rightHandlerImageView();
    const auto leftSize = left->frame().size;
    const auto rightSize = right->frame().size;
    // Rounding goes towards the item, so no gap opens beside it. For an item from x 100.4 to 300.6
    // with its middle at y 70, handles of 20 by 44 go to x 81 and x 300, both at y 48.
    left->setFrame({std::ceil(frame.minX() - leftSize.width), frame.midY() - leftSize.height / 2, leftSize.width,
                    leftSize.height});
    right->setFrame({std::floor(frame.maxX()), frame.midY() - rightSize.height / 2, rightSize.width,
                     rightSize.height});
    topLineView()->setFrame({frame.minX(), frame.minY(), frame.width(), 2});
    bottomLineView()->setFrame({frame.minX(), frame.minY() + frame.height() - 2, frame.width(), 2});
}

void VantrelView::updateHandlerImageWithEffectModel(const Model& model) {
    if (!model) return;
    // The handle is four points taller than defaultEffectHeight and keeps the image's proportions:
    // with a height of 40, an image of 20 by 80 becomes 11 by 44.
    const CGFloat height = defaultEffectHeight + 4;
    auto apply = [height](EffectHandlerView& handler, std::shared_ptr<const platform::UIImage> image) {
        std::optional<platform::CGSize> size;
        if (image) {
            const auto natural = image->size();
            const CGFloat width = height * natural.width / natural.height;
            // An image of zero height makes the width infinite or NaN; the handler then gets the
            // image without a size.
            if (std::isfinite(width) && std::isfinite(height)) size = platform::CGSize{width, height};
        }
        handler.updateImageImage(std::move(image), size);
    };
    apply(*leftHandlerImageView(), model->leftHandlerImage());
    apply(*rightHandlerImageView(), model->rightHandlerImage());
}

}  // namespace vantrel
