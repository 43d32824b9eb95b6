#include "Core/CustomView/VantrelPIPContainerView.h"

namespace vantrel {

std::shared_ptr<VantrelPIPContainerView> VantrelPIPContainerView::make(platform::CGFloat perThumbWidth,
                                                                       const platform::CMTime& perThumbDuration) {
    return platform::make<VantrelPIPContainerView>(platform::CGRectZero, perThumbWidth, perThumbDuration);
}

}  // namespace vantrel
