#pragma once
// Which way the timeline layout scrolls by itself while a dragged item sits in an edge zone.
namespace vantrel {

enum class VantrelLayoutAutoScrollDirection { left, right };

}  // namespace vantrel
