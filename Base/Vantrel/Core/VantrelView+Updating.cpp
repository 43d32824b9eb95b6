// The host's changed items taken into the editor view: swapped into their tracks with the
// visible cell drawn anew, re-placed by the placement rule, handed to the container as new
// content only, or given to a running trim's overlay.
#include "Core/VantrelView.h"

namespace vantrel {

void VantrelView::refreshVisibleCellOfModel(const Model& model, bool contentOnly) {
    for (const auto& visible : collectionView()->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<VantrelViewEffectCell>(visible);
        if (!cell || !cell->containerView || !cell->containerView->model) continue;
        if (cell->containerView->model->modelID != model->modelID) continue;
        if (contentOnly) {
            cell->containerView->updateContentModel(model);
        } else {
            cell->configModel(model, std::static_pointer_cast<VantrelBaseContainerViewDataSource>(strongSelfIfAlive()));
        }
        return;
    }
}

void VantrelView::replaceModelInPlace(const Model& model, bool contentOnly) {
    forgetAdsorbTimeList();
    if (!model) return;
    if (const auto path = indexPathOfModelID(model->modelID)) {
        effectSectionList[static_cast<size_t>(path->section)]->replaceWithItem(model, path->item);
        refreshVisibleCellOfModel(model, contentOnly);
    }
    if (selectedModel_ && selectedModel_->modelID == model->modelID) selectedModel_ = model;
}

std::shared_ptr<VantrelViewCheckResultModel> VantrelView::updateEffectWithModel(const Model& model, bool needReadd) {
    forgetAdsorbTimeList();
    if (!model) return nullptr;
    if (!needReadd) {
        replaceModelInPlace(model, false);
        return nullptr;
    }
    std::shared_ptr<VantrelViewCheckResultModel> answer;
    if (const auto path = indexPathOfModelID(model->modelID)) {
        // Held by value: a successful add replaces the track list.
        const auto track = effectSectionList[static_cast<size_t>(path->section)];
        track->removeSafe(path->item);
        answer = addEffectAddModel(model, false);
        if (!isAdoptable(answer)) {
            // Refused: the item goes back where it was instead of being lost.
            track->insertItem(model, path->item);
            reloadAfterTrackChange();
        }
    }
    if (selectedModel_ && selectedModel_->modelID == model->modelID) {
        selectedModel_ = model;
        if (const auto path = indexPathOfModelID(model->modelID)) {
            switchHighlightedStateIndexPath(path, true, false, EffectInteractionType::invoke());
        }
    }
    return answer;
}

void VantrelView::updateCellWithModel(const Model& model) { replaceModelInPlace(model, false); }

void VantrelView::updateRealtimeContentWithModel(const Model& model) { replaceModelInPlace(model, true); }

void VantrelView::updateAdjustingEffectWithModel(const Model& model) {
    if (!model || !adjustingItemView || !adjustingItemView->model) return;
    if (adjustingItemView->model->modelID == model->modelID) adjustingItemView->configModel(model);
}

}  // namespace vantrel
