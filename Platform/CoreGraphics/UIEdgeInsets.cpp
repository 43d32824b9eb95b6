/*
 * Moves each edge of a rectangle by its own inset.
 */
#include "Platform/CoreGraphics/UIEdgeInsets.h"

namespace platform {

CGRect UIEdgeInsetsInsetRect(const CGRect& rect, const UIEdgeInsets& insets) {
    if (rect.isNull()) return CGRectNull;
    const CGRect r = rect.standardized();
    const CGFloat width = r.size.width - insets.left - insets.right;
    const CGFloat height = r.size.height - insets.top - insets.bottom;
    // Negated tests also turn a NaN side into null, while a side of exactly 0 is kept.
    if (!(width >= 0) || !(height >= 0)) return CGRectNull;
    return {r.origin.x + insets.left, r.origin.y + insets.top, width, height};
}

}  // namespace platform
