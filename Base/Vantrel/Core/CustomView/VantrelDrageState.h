#pragma once
// The look of an item container while it floats as the copy of a dragged item.
namespace vantrel {

enum class VantrelDrageState { none, dragging, invalid };

}  // namespace vantrel
