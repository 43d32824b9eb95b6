/*
 * Chooses a container class from the item's kind and passes the scale on unchanged to that class's
 * factory.
 */
#include "Core/Cell/VantrelContainerViewForType.h"

#include "Core/CustomView/VantrelMusicBoxContainerView.h"
#include "Core/CustomView/VantrelMusicContainerView.h"
#include "Core/CustomView/VantrelPIPContainerView.h"

namespace vantrel {

std::shared_ptr<VantrelBaseContainerView> containerViewForType(VantrelType type, platform::CGFloat perThumbWidth,
                                                               const platform::CMTime& perThumbDuration) {
    switch (type) {
        case VantrelType::musicBox:
            return VantrelMusicBoxContainerView::make(perThumbWidth, perThumbDuration);
        case VantrelType::music:
            return VantrelMusicContainerView::make(perThumbWidth, perThumbDuration);
        case VantrelType::pip:
            break;
    }
    // The pip case breaks out to here, and a value that no case lists arrives here too, so every
    // path ends in a factory call.
    return VantrelPIPContainerView::make(perThumbWidth, perThumbDuration);
}

}  // namespace vantrel
