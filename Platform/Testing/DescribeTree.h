#pragma once
// A text dump of a view tree for test failure messages and comparisons: one line per view,
// indented two spaces per level, as
//   ClassName frame=(x, y, w, h) hidden=NO alpha=1 background=#RRGGBBAA text="..." image=(w, h)
// where background is "none" without a colour, text appears for labels ("none" without
// text) and image for image views ("none" without one); numbers have at most three decimals.
#include <string>

namespace platform {

class UIView;

std::string describeTree(const UIView& view);

}  // namespace platform
