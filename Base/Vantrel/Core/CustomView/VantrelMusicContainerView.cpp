#include "Core/CustomView/VantrelMusicContainerView.h"

namespace vantrel {

std::shared_ptr<VantrelMusicContainerView> VantrelMusicContainerView::make(platform::CGFloat perThumbWidth,
                                                                           const platform::CMTime& perThumbDuration) {
    return platform::make<VantrelMusicContainerView>(platform::CGRectZero, perThumbWidth, perThumbDuration);
}

}  // namespace vantrel
