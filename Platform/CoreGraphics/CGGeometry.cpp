/*
 * Derives new rectangles from old ones, maps points, sizes and rectangles through affine
 * transforms, and compares and prints them. Rectangle arithmetic starts from standardised edges,
 * so a negative size gives a result equal to that of its flipped form. Null and infinite
 * rectangles act as sentinels and are settled before arithmetic that could spoil them.
 */
#include "Platform/CoreGraphics/CGGeometry.h"

#include "Platform/CoreGraphics/CGAffineTransform.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace platform {

bool CGRect::isInfinite() const {
    const CGRect r = standardized();
    return r.origin == CGRectInfinite.origin && r.size == CGRectInfinite.size;
}

CGRect CGRect::insetBy(CGFloat dx, CGFloat dy) const {
    if (isNull() || isInfinite()) return *this;
    CGRect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // Tested before returning, since a negative size would later be flipped into a real rectangle.
    // A width of 10 inset by 5 stays as width 0; inset by 6 it is -2, so null.
    if (r.size.width < 0 || r.size.height < 0) return CGRectNull;
    return r;
}

CGRect CGRect::offsetBy(CGFloat dx, CGFloat dy) const {
    if (isNull() || isInfinite()) return *this;
    CGRect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

CGRect CGRect::unionWith(const CGRect& other) const {
    // Null goes first: its edges are +infinity and would stretch the union without end.
    if (isNull()) return other.standardized();
    if (other.isNull()) return standardized();
    const CGFloat x0 = std::min(minX(), other.minX());
    const CGFloat y0 = std::min(minY(), other.minY());
    const CGFloat x1 = std::max(maxX(), other.maxX());
    const CGFloat y1 = std::max(maxY(), other.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

CGRect CGRect::intersection(const CGRect& other) const {
    if (isNull() || other.isNull()) return CGRectNull;
    const CGFloat x0 = std::max(minX(), other.minX());
    const CGFloat y0 = std::max(minY(), other.minY());
    const CGFloat x1 = std::min(maxX(), other.maxX());
    const CGFloat y1 = std::min(maxY(), other.maxY());
    // Strict, so touching edges survive: (0, 0, 10, 10) with (10, 0, 5, 10) gives (10, 0, 0, 10),
    // although intersects() is false for them.
    if (x1 < x0 || y1 < y0) return CGRectNull;
    return {x0, y0, x1 - x0, y1 - y0};
}

CGRect CGRect::integral() const {
    if (isNull() || isInfinite()) return *this;
    // Rounds edges, not the size: x 0.5 with width 1 spans 0 to 2, so the width becomes 2.
    const CGFloat x0 = std::floor(minX());
    const CGFloat y0 = std::floor(minY());
    const CGFloat x1 = std::ceil(maxX());
    const CGFloat y1 = std::ceil(maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

CGPoint CGPoint::applying(const CGAffineTransform& t) const {
    return {t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty};
}

CGSize CGSize::applying(const CGAffineTransform& t) const {
    return {t.a * width + t.c * height, t.b * width + t.d * height};
}

CGRect CGRect::applying(const CGAffineTransform& t) const {
    if (isNull() || isInfinite()) return *this;
    // All four corners are needed because a rotation can make any of them extreme: with a=0, b=1,
    // c=-1, d=0, (0, 0, 10, 20) becomes (-20, 0, 20, 10).
    const CGPoint corners[4] = {
        CGPoint{minX(), minY()}.applying(t), CGPoint{maxX(), minY()}.applying(t),
        CGPoint{minX(), maxY()}.applying(t), CGPoint{maxX(), maxY()}.applying(t)};
    CGFloat x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const CGPoint& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool CGRect::operator==(const CGRect& other) const {
    if (isNull() || other.isNull()) return isNull() && other.isNull();
    const CGRect a = standardized(), b = other.standardized();
    return a.origin == b.origin && a.size == b.size;
}

std::ostream& operator<<(std::ostream& out, const CGPoint& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}

std::ostream& operator<<(std::ostream& out, const CGSize& s) {
    return out << "(" << s.width << ", " << s.height << ")";
}

std::ostream& operator<<(std::ostream& out, const CGRect& r) {
    if (r.isNull()) return out << "null";
    // Prints the stored fields unstandardised, so equal rectangles can print differently.
    return out << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", "
               << r.size.height << ")";
}

}  // namespace platform
