/*
 * Creates plain reusable views through platform::make and passes their frame straight on to the
 * UIView base.
 */
#include "Platform/UIKit/UICollectionReusableView.h"

namespace platform {

std::shared_ptr<UICollectionReusableView> UICollectionReusableView::make(const CGRect& frame) {
    return platform::make<UICollectionReusableView>(frame);
}

UICollectionReusableView::UICollectionReusableView(const CGRect& frame) : UIView(frame) {}

}  // namespace platform
