#pragma once
// Distances inward from each edge of a rectangle (top, left, bottom, right), in points;
// negative values reach outward.
#include "Platform/CoreGraphics/CGGeometry.h"

namespace platform {

struct UIEdgeInsets {
    CGFloat top = 0;
    CGFloat left = 0;
    CGFloat bottom = 0;
    CGFloat right = 0;

    bool operator==(const UIEdgeInsets&) const = default;
};

inline constexpr UIEdgeInsets UIEdgeInsetsZero{};

// The rectangle moved in by the insets (out for negative ones); null when a side would go
// negative. Null stays null.
CGRect UIEdgeInsetsInsetRect(const CGRect& rect, const UIEdgeInsets& insets);

}  // namespace platform
