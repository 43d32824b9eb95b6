#pragma once
// A 2-D affine transform in the platform's row-vector form: a point (x, y) maps to
// (a·x + c·y + tx, b·x + d·y + ty). Rectangles map to the bounding box of their corners.
#include <iosfwd>

#include "Platform/CoreGraphics/CGGeometry.h"

namespace platform {

struct CGAffineTransform {
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr CGAffineTransform identity() { return {}; }
    static CGAffineTransform makeTranslation(CGFloat tx, CGFloat ty);
    static CGAffineTransform makeScale(CGFloat sx, CGFloat sy);
    // Counter-clockwise in a y-up space (clockwise on screen, where y grows downward).
    static CGAffineTransform makeRotation(CGFloat angle);

    bool isIdentity() const { return *this == identity(); }

    // This transform followed by `other`.
    CGAffineTransform concatenating(const CGAffineTransform& other) const;
    // A translation, scale or rotation applied before this transform.
    CGAffineTransform translatedBy(CGFloat tx, CGFloat ty) const;
    CGAffineTransform scaledBy(CGFloat sx, CGFloat sy) const;
    CGAffineTransform rotated(CGFloat angle) const;
    // The inverse; a transform that cannot be inverted (determinant 0) comes back unchanged.
    CGAffineTransform inverted() const;

    bool operator==(const CGAffineTransform&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CGAffineTransform& t);

}  // namespace platform
