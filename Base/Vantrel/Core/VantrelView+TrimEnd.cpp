// The end of a handle trim and the host's cancel of it. Without a trim to finish, the end
// only drops a left-over overlay and the auto-scroll timer and shows the cells again.
#include "Core/VantrelView.h"

namespace vantrel {

void VantrelView::endTimelineDurationAdjusting(platform::UIPanGestureRecognizer& gesture) {
    (void)gesture;
    cleanAjustingView();
    if (scrollTimer) {
        scrollTimer->invalidate();
        scrollTimer = nullptr;
    }
    const auto& view = collectionView();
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
