/*
 * Renders an interaction as text for streams; taps and double taps nest the description of their
 * click, so those two cases need click_ to be set.
 */
#include "Core/EffectInteractionType.h"

namespace vantrel {

std::string EffectInteractionType::description() const {
    switch (case_) {
        case Case::tap:
            return "tap(" + click_->description() + ")";
        case Case::doubleTap:
            return "doubleTap(" + click_->description() + ")";
        case Case::invoke:
            return "invoke";
        case Case::swipe:
            return "swipe";
        case Case::pinch:
            return "pinch";
        case Case::rotate:
            return "rotate";
        // Leaves the switch so that the function ends in a return on each path.
        case Case::drag:
            break;
    }
    return "drag";
}

std::ostream& operator<<(std::ostream& os, const EffectInteractionType& interaction) {
    return os << interaction.description();
}

}  // namespace vantrel
