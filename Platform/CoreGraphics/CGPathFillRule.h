#pragma once
// Which points a filled path covers: a non-zero winding number, or an odd count of
// crossings.
namespace platform {

enum class CGPathFillRule { winding, evenOdd };

}  // namespace platform
