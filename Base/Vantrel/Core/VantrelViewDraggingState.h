#pragma once
// The phase of a continuous change the editor reports, such as a scroll turned into seeks.
#include <ostream>
#include <string>

namespace vantrel {

enum class VantrelViewDraggingState { start, change, end };

// "start", "change" or "end".
std::string description(VantrelViewDraggingState state);
std::ostream& operator<<(std::ostream& os, VantrelViewDraggingState state);

}  // namespace vantrel
