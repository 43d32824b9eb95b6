/*
 * Gives each phase its word; streaming uses the same function, so both outputs agree.
 */
#include "Core/VantrelViewDraggingState.h"

namespace vantrel {

std::string description(VantrelViewDraggingState state) {
    switch (state) {
        case VantrelViewDraggingState::start:
            return "start";
        case VantrelViewDraggingState::change:
            return "change";
        case VantrelViewDraggingState::end:
            break;
    }
    // Outside the switch, so an out-of-range value also reads "end".
    return "end";
}

std::ostream& operator<<(std::ostream& os, VantrelViewDraggingState state) { return os << description(state); }

}  // namespace vantrel
