// The editor view's edits: add, batch placement, copy, split and delete. Every placement is
// asked of the model's rules; the view adopts a successful answer's tracks, keeps the
// selection on its item and reloads without sending a seek.
#include "Core/Model/EffectModel/VantrelTransformEffectModel.h"
#include "Core/Model/EffectModel/VantrelViewCheckModel.h"
#include "Core/VantrelView.h"

namespace vantrel {

namespace {

// The answer when there is nothing to act on: a fresh model, not the looked-for one.
std::shared_ptr<VantrelViewCheckResultModel> refusal() {
    return VantrelViewCheckResultModel::make(VantrelAddState::fail, VantrelBaseModel::make());
}

// The start is passed apart from the model because it is not always the model's own: a split
// passes the playhead time here.
std::shared_ptr<VantrelViewCheckModel> requestFor(const VantrelView::Model& model,
                                                  const VantrelView::SectionList& sections,
                                                  const VantrelView::ClipList& clips, const platform::CMTime& start) {
    auto check = VantrelViewCheckModel::make();
    check->checkModel = model;
    check->effectSectionList = sections;
    check->videoClipList = clips;
    check->addStartTime = start;
    return check;
}

}  // namespace

// Callers dereference resultlist right after this passes, so the list is tested along with the
// state; a failed answer is turned down even when it carries a list.
bool VantrelView::isAdoptable(const std::shared_ptr<VantrelViewCheckResultModel>& answer) {
    return answer && answer->resultlist && answer->state == VantrelAddState::success;
}

// On a refused answer the tracks, the snap times and the selection all stay as they were. The add,
// copy and split methods return the answer itself, so their caller learns of a refusal from its
// state.
bool VantrelView::adoptEditAnswer(const std::shared_ptr<VantrelViewCheckResultModel>& answer) {
    if (!isAdoptable(answer)) return false;
    // The kept snap times were gathered from the tracks that are about to be replaced.
    forgetAdsorbTimeList();
    effectSectionList = *answer->resultlist;
    reloadAfterTrackChange();
    return true;
}

// The selection is settled before the reload, so the cells are rebuilt with an index path that
// fits the new tracks.
void VantrelView::reloadAfterTrackChange() {
    keepSelectionOnItsItem();
    reloadCollectionViewQuietly();
    showTimelineDurationHandlerViewsIfNeeded();
}

// ---- add ----

std::shared_ptr<VantrelViewCheckResultModel> VantrelView::addEffectAddModel(const Model& model) {
    return addEffectAddModel(model, false);
}

std::shared_ptr<VantrelViewCheckResultModel> VantrelView::addEffectAddModel(const Model& model,
                                                                             bool isAddDefaultTime) {
    if (!model) return refusal();
    auto check = requestFor(model, effectSectionList, videoClipList, model->startTime);
    check->isAddDefaultTime = isAddDefaultTime;
    auto answer = VantrelBaseModel::addEffectWithCheckModel(check);
    adoptEditAnswer(answer);
    return answer;
}

// Works on its own track list and leaves the view's tracks alone; the clips are the parameter, not
// the member. Each accepted model joins the list the next one is checked against, so the order of
// models matters. If A is accepted and B refused, C is checked against the existing items plus A,
// and B is absent from the result.
VantrelView::ModelList VantrelView::addEffectsExistEffectList(const ModelList& models, const ModelList& existEffectList,
                                                              const ClipList& videoClipList) {
    auto sections = VantrelTransformEffectModel::generateSectionListWithModelList(existEffectList);
    for (const auto& model : models) {
        if (!model) continue;
        auto answer = VantrelBaseModel::addEffectWithCheckModel(
            requestFor(model, sections, videoClipList, model->startTime));
        if (isAdoptable(answer)) sections = *answer->resultlist;
    }
    return modelsOfSections(sections);
}

// ---- copy and split ----

std::shared_ptr<VantrelViewCheckResultModel> VantrelView::copySelectEffect() {
    auto model = selectedIndexPath ? itemAt(*selectedIndexPath) : nullptr;
    if (!model) return refusal();
    return copyEffectWithEffectModelID(model->modelID);
}

std::shared_ptr<VantrelViewCheckResultModel> VantrelView::copyEffectWithEffectModelID(const std::string& modelID) {
    auto model = effectModelWithModelID(modelID);
    if (!model) return refusal();
    auto answer = VantrelBaseModel::copyEffectWithCheckModel(
        requestFor(model, effectSectionList, videoClipList, model->startTime));
    adoptEditAnswer(answer);
    return answer;
}

// The request carries the playhead time as its start, and the split is called on the selected item
// itself, whereas add and copy go through static functions of the base model.
std::shared_ptr<VantrelViewCheckResultModel> VantrelView::splitSelectedEffect() {
    auto model = selectedIndexPath ? itemAt(*selectedIndexPath) : nullptr;
    if (!model) return refusal();
    auto answer =
        model->splitEffectOfClass(requestFor(model, effectSectionList, videoClipList, currentVideoTime()));
    adoptEditAnswer(answer);
    return answer;
}

// ---- delete ----

VantrelView::Model VantrelView::deleteSelectedEffect() {
    auto model = selectedIndexPath ? itemAt(*selectedIndexPath) : nullptr;
    return model ? deleteEffectWithModel(model) : nullptr;
}

VantrelView::Model VantrelView::deleteEffectWithModel(const Model& model) {
    return model ? deleteEffectWithModelID(model->modelID) : nullptr;
}

// The snap times, the trim overlay and the seek flag are reset before the lookup, so this happens
// even for an unknown ID, which then returns null with the tracks untouched.
VantrelView::Model VantrelView::deleteEffectWithModelID(const std::string& modelID) {
    forgetAdsorbTimeList();
    cleanAjustingView();
    ignoreSeekCallback = true;
    const auto path = indexPathOfModelID(modelID);
    if (!path) return nullptr;
    auto removed = effectSectionList[static_cast<size_t>(path->section)]->removeSafe(path->item);
    // The removed item is matched by ID, and its highlight is cleared before the reload below
    // tries to keep the selection on an item that is no longer in any track.
    if (removed && selectedModel_ && selectedModel_->modelID == removed->modelID) {
        switchHighlightedStateIndexPath(std::nullopt, false, true, EffectInteractionType::invoke());
    }
    adjustSectionItemList();
    reloadAfterTrackChange();
    return removed;
}

// ---- the trim overlay ----

void VantrelView::cleanAjustingView() {
    // The superview holds the overlay too, so dropping the pointer alone would leave it on screen.
    if (adjustingItemView) adjustingItemView->removeFromSuperview();
    adjustingItemView = nullptr;
    adjustingIndexPath.reset();
}

}  // namespace vantrel
