// The editor view's edits: add, batch placement, copy, split and delete, each asked of the
// model's rules, and the trim overlay they drop.
#include "Core/VantrelView.h"

namespace vantrel {

void VantrelView::cleanAjustingView() {
    if (adjustingItemView) adjustingItemView->removeFromSuperview();
    adjustingItemView = nullptr;
    adjustingIndexPath.reset();
}

}  // namespace vantrel
