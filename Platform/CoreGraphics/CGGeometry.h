#pragma once
// Points, sizes and rectangles in points (CGFloat = double), with the platform's rectangle
// rules: every edge query works on the standardised rectangle (negative sizes flipped), the
// null rectangle is "no rectangle at all" and the infinite one covers the whole plane.
#include <cfloat>
#include <cmath>
#include <iosfwd>
#include <limits>

namespace platform {

using CGFloat = double;

struct CGAffineTransform;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;

    // The point mapped through the transform.
    CGPoint applying(const CGAffineTransform& t) const;

    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;

    // The size mapped through the transform's linear part (no translation); may turn negative.
    CGSize applying(const CGAffineTransform& t) const;

    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;

    constexpr CGRect() = default;
    constexpr CGRect(CGPoint o, CGSize s) : origin(o), size(s) {}
    constexpr CGRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
        : origin{x, y}, size{width, height} {}

    // Edges and centre of the standardised rectangle; +inf for the null rectangle.
    CGFloat minX() const;
    CGFloat midX() const;
    CGFloat maxX() const;
    CGFloat minY() const;
    CGFloat midY() const;
    CGFloat maxY() const;
    // Standardised (never negative) width and height; 0 for the null rectangle.
    CGFloat width() const;
    CGFloat height() const;

    // Same area with a non-negative size; the null rectangle stays null.
    CGRect standardized() const;

    // Null, or zero width or height.
    bool isEmpty() const;
    // The null rectangle (origin at +infinity): the result of intersecting disjoint rectangles.
    bool isNull() const;
    // The infinite rectangle (CGRectInfinite).
    bool isInfinite() const;

    // Shrinks each side by dx / dy (grows for negative values); null when a side would go
    // negative. Null stays null, infinite stays infinite.
    CGRect insetBy(CGFloat dx, CGFloat dy) const;
    // Moves the standardised rectangle; null and infinite stay as they are.
    CGRect offsetBy(CGFloat dx, CGFloat dy) const;

    // True when the two share interior area; rectangles that only touch along an edge, or a
    // null rectangle, do not intersect.
    bool intersects(const CGRect& other) const;
    // Half-open: minX <= x < maxX and minY <= y < maxY; never for the null rectangle.
    bool contains(const CGPoint& point) const;
    // Closed: the other lies wholly inside (edges may coincide); false when either is null.
    bool contains(const CGRect& other) const;

    // Smallest rectangle holding both; null is the identity, empty rectangles take part.
    CGRect unionWith(const CGRect& other) const;
    // The common part: null when disjoint (or either is null); rectangles sharing only an
    // edge give a zero-width (or zero-height) rectangle on that edge.
    CGRect intersection(const CGRect& other) const;
    // Smallest rectangle with integer edges holding this one; null stays null.
    CGRect integral() const;

    // The bounding box of the four corners mapped through the transform; null and infinite
    // stay as they are.
    CGRect applying(const CGAffineTransform& t) const;

    // Equal as standardised rectangles (so (0,0,-1,-1) == (-1,-1,1,1)); null equals null.
    bool operator==(const CGRect& other) const;
};

inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};
inline constexpr CGRect CGRectNull{std::numeric_limits<CGFloat>::infinity(), std::numeric_limits<CGFloat>::infinity(), 0, 0};
inline constexpr CGRect CGRectInfinite{-DBL_MAX / 2, -DBL_MAX / 2, DBL_MAX, DBL_MAX};

// The edge queries and the intersection and containment tests are inline: layouts call them
// for every item on every scroll step. Each standardises its rectangles once.
namespace cggeometry_detail {
inline constexpr CGFloat kInfinity = std::numeric_limits<CGFloat>::infinity();
// std::max and std::min, including which operand a NaN comparison picks.
constexpr CGFloat larger(CGFloat a, CGFloat b) { return a < b ? b : a; }
constexpr CGFloat smaller(CGFloat a, CGFloat b) { return b < a ? b : a; }
}  // namespace cggeometry_detail

inline bool CGRect::isNull() const {
    return origin.x == cggeometry_detail::kInfinity || origin.y == cggeometry_detail::kInfinity;
}

inline bool CGRect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

inline CGRect CGRect::standardized() const {
    if (isNull()) return CGRectNull;
    CGRect r = *this;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

inline CGFloat CGRect::minX() const { return isNull() ? cggeometry_detail::kInfinity : standardized().origin.x; }
inline CGFloat CGRect::minY() const { return isNull() ? cggeometry_detail::kInfinity : standardized().origin.y; }
inline CGFloat CGRect::maxX() const {
    if (isNull()) return cggeometry_detail::kInfinity;
    const CGRect r = standardized();
    return r.origin.x + r.size.width;
}
inline CGFloat CGRect::maxY() const {
    if (isNull()) return cggeometry_detail::kInfinity;
    const CGRect r = standardized();
    return r.origin.y + r.size.height;
}
inline CGFloat CGRect::midX() const {
    if (isNull()) return cggeometry_detail::kInfinity;
    const CGRect r = standardized();
    return r.origin.x + r.size.width / 2;
}
inline CGFloat CGRect::midY() const {
    if (isNull()) return cggeometry_detail::kInfinity;
    const CGRect r = standardized();
    return r.origin.y + r.size.height / 2;
}
inline CGFloat CGRect::width() const { return isNull() ? 0 : std::fabs(size.width); }
inline CGFloat CGRect::height() const { return isNull() ? 0 : std::fabs(size.height); }

// A standardised rectangle that is not null stays not null (a negative width only moves
// the origin down), so its edges are its origin and origin plus size.
inline bool CGRect::intersects(const CGRect& other) const {
    using namespace cggeometry_detail;
    if (isNull() || other.isNull()) return false;
    const CGRect a = standardized(), b = other.standardized();
    return larger(a.origin.x, b.origin.x) < smaller(a.origin.x + a.size.width, b.origin.x + b.size.width) &&
           larger(a.origin.y, b.origin.y) < smaller(a.origin.y + a.size.height, b.origin.y + b.size.height);
}

inline bool CGRect::contains(const CGPoint& point) const {
    if (isNull()) return false;
    const CGRect r = standardized();
    return point.x >= r.origin.x && point.x < r.origin.x + r.size.width && point.y >= r.origin.y &&
           point.y < r.origin.y + r.size.height;
}

inline bool CGRect::contains(const CGRect& other) const {
    if (isNull() || other.isNull()) return false;
    const CGRect a = standardized(), b = other.standardized();
    return b.origin.x >= a.origin.x && b.origin.x + b.size.width <= a.origin.x + a.size.width &&
           b.origin.y >= a.origin.y && b.origin.y + b.size.height <= a.origin.y + a.size.height;
}

// Text forms for test failure messages: "(x, y)", "(w, h)", "(x, y, w, h)".
std::ostream& operator<<(std::ostream& out, const CGPoint& point);
std::ostream& operator<<(std::ostream& out, const CGSize& size);
std::ostream& operator<<(std::ostream& out, const CGRect& rect);

}  // namespace platform
