// The end of a handle trim and the host's cancel of it: the item gets the overlay's last
// frame and the host hears. Without a trim to finish, the end only drops a left-over
// overlay and the auto-scroll timer and shows the cells again.
#include "Core/VantrelView.h"

namespace vantrel {

void VantrelView::endTimelineDurationAdjusting(platform::UIPanGestureRecognizer& gesture) {
    const auto& view = collectionView();
    if (gesture.view() && adjustingItemView && selectedModel_) {
        const Model model = selectedModel_;
        updateAdjustingModel();
        adjustingIndexPath.reset();
        forgetAdsorbTimeList();
        view->reloadData();
        view->layoutIfNeeded();
        adjustingItemView->removeFromSuperview();
        adjustingItemView = nullptr;
        stopAutoScroll();
        if (auto host = delegate.lock()) host->vantrelViewDidEndAdjustingEffect(*this, model, isLeftHandlerGesture(gesture));
        return;
    }
    cleanAjustingView();
    stopAutoScroll();
    forgetAdsorbTimeList();
    view->reloadData();
    view->layoutIfNeeded();
}

void VantrelView::cancelAditingStateIfNeed() {
    if (auto gesture = adjustingPanGesture_) {
        endTimelineDurationAdjusting(*gesture);
        adjustingPanGesture_ = nullptr;
    }
}

}  // namespace vantrel
