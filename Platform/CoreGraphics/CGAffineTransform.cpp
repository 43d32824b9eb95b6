/*
 * Builds and combines affine transforms for row vectors. The modifying methods make an elementary
 * transform and pass it through concatenating(), so the order of the operands there fixes the
 * order of effects throughout.
 */
#include "Platform/CoreGraphics/CGAffineTransform.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace platform {

CGAffineTransform CGAffineTransform::makeTranslation(CGFloat tx, CGFloat ty) {
    return {1, 0, 0, 1, tx, ty};
}

CGAffineTransform CGAffineTransform::makeScale(CGFloat sx, CGFloat sy) {
    return {sx, 0, 0, sy, 0, 0};
}

CGAffineTransform CGAffineTransform::makeRotation(CGFloat angle) {
    const CGFloat s = std::sin(angle), c = std::cos(angle);
    return {c, s, -s, c, 0, 0};
}

// The matrix product this × o. Scale 2 then translation 10 gives tx = 10; the reverse gives 10 * 2
// = 20.
CGAffineTransform CGAffineTransform::concatenating(const CGAffineTransform& o) const {
    return {a * o.a + b * o.c,          a * o.b + b * o.d,          c * o.a + d * o.c,
            c * o.b + d * o.d,          tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

// The translation stands on the left, so it acts first and is scaled or turned by this transform.
CGAffineTransform CGAffineTransform::translatedBy(CGFloat dx, CGFloat dy) const {
    return makeTranslation(dx, dy).concatenating(*this);
}

CGAffineTransform CGAffineTransform::scaledBy(CGFloat sx, CGFloat sy) const {
    return makeScale(sx, sy).concatenating(*this);
}

CGAffineTransform CGAffineTransform::rotated(CGFloat angle) const {
    return makeRotation(angle).concatenating(*this);
}

CGAffineTransform CGAffineTransform::inverted() const {
    const CGFloat det = a * d - b * c;
    // A NaN or infinite determinant also returns the transform unchanged.
    if (det == 0 || !std::isfinite(det)) return *this;
    const CGFloat ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The old translation goes back through the inverted linear part: scale 2 with tx 10 gives ia
    // 0.5 and tx -5, so 16 returns to 3.
    return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

std::ostream& operator<<(std::ostream& out, const CGAffineTransform& t) {
    return out << "[" << t.a << ", " << t.b << ", " << t.c << ", " << t.d << ", " << t.tx << ", "
               << t.ty << "]";
}

}  // namespace platform
