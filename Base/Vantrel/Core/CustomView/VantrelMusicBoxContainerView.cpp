#include "Core/CustomView/VantrelMusicBoxContainerView.h"

namespace vantrel {

std::shared_ptr<VantrelMusicBoxContainerView> VantrelMusicBoxContainerView::make(
    platform::CGFloat perThumbWidth, const platform::CMTime& perThumbDuration) {
    return platform::make<VantrelMusicBoxContainerView>(platform::CGRectZero, perThumbWidth, perThumbDuration);
}

}  // namespace vantrel
