#pragma once
// Resolution of the constraint builder's constraints, run by UIView's base layoutSubviews().
//
// For each constrained subview and each axis: the superview's edges are 0 and its bounds
// size (its bounds origin is ignored); siblings are resolved in dependency order (a cycle
// is a usage error and leaves those frames alone). Two constraints fix an axis (two edges,
// or an edge or centre plus a size); a third is ignored with a usage error; an axis with no
// constraint keeps its values. The size on an axis comes from, first match wins: a width or
// height constraint; both edges; the intrinsic size; the content (a chain of the view's own
// subviews' constraints from its leading to its trailing edge through subviews of known
// size, an empty image view or label counting 0); the current size. A less-or-equal
// constraint then caps it. There are no priorities.
#include "Platform/CoreGraphics/CGGeometry.h"

namespace platform {

class UIView;

void resolveSubviewConstraints(UIView& superview);

// The size `view` takes from its content on one axis (horizontal when `horizontal`), or a
// negative value when no chain of its subviews' constraints spans it.
CGFloat contentSizeFromConstraints(const UIView& view, bool horizontal);

}  // namespace platform
