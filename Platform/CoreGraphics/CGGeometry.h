#pragma once
// Points, sizes and rectangles in points (CGFloat = double), with the platform's rectangle
// rules: every edge query works on the standardised rectangle (negative sizes flipped), the
// null rectangle is "no rectangle at all" and the infinite one covers the whole plane.
#include <iosfwd>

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
extern const CGRect CGRectNull;
extern const CGRect CGRectInfinite;

// Text forms for test failure messages: "(x, y)", "(w, h)", "(x, y, w, h)".
std::ostream& operator<<(std::ostream& out, const CGPoint& point);
std::ostream& operator<<(std::ostream& out, const CGSize& size);
std::ostream& operator<<(std::ostream& out, const CGRect& rect);

}  // namespace platform
