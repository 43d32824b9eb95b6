/*
 * Pins down the arithmetic of rectangles and affine transforms, mostly through tables whose rows
 * pair an input with the exact result expected. A loop runs each table and traces the current row,
 * so a failure names its case and the remaining rows still run. The rectangle tests rest on one
 * shared rule: negative sizes are standardised before anything is compared or combined, and null
 * is a value of its own with an infinite origin. The transform tests then fix the order in which
 * combined transforms act, which is easy to reverse by mistake.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGGeometry.h"

using namespace platform;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Field-by-field identity, so the tables check more than the standardised ==.
void expectSameFields(const CGRect& actual, const CGRect& expected, const char* what) {
    // Null has more than one representation, for example an origin of (inf, 3) with a 10 × 10
    // size, so only nullness is compared and the fields are left alone.
    if (expected.isNull()) {
        EXPECT_TRUE(actual.isNull()) << what << ": got " << actual;
        return;
    }
    // A result left as {10, 10, -5, -5} would equal {5, 5, 5, 5} under the rectangle's ==, but it
    // fails here because origin and size are compared separately.
    EXPECT_EQ(actual.origin, expected.origin) << what << ": got " << actual;
    EXPECT_EQ(actual.size, expected.size) << what << ": got " << actual;
}

}  // namespace

// For {10, 20, -30, -40} the x edges are 10 - 30 = -20 and 10, so midX is -5 and the width is +30,
// not -30. Null reports infinity for each edge and midpoint but 0 for width and height.
TEST(CGRect, EdgesComeFromTheStandardisedRectangle) {
    struct Case {
        CGRect rect;
        double minX, midX, maxX, minY, midY, maxY, width, height;
    };
    const Case cases[] = {
        {{10, 20, 30, 40}, 10, 25, 40, 20, 40, 60, 30, 40},
        {{10, 20, -30, -40}, -20, -5, 10, -20, 0, 20, 30, 40},
        {{0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, 0, 0},
        {CGRectNull, kInf, kInf, kInf, kInf, kInf, kInf, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rect);
        EXPECT_EQ(c.rect.minX(), c.minX);
        EXPECT_EQ(c.rect.midX(), c.midX);
        EXPECT_EQ(c.rect.maxX(), c.maxX);
        EXPECT_EQ(c.rect.minY(), c.minY);
        EXPECT_EQ(c.rect.midY(), c.midY);
        EXPECT_EQ(c.rect.maxY(), c.maxY);
        EXPECT_EQ(c.rect.width(), c.width);
        EXPECT_EQ(c.rect.height(), c.height);
    }
}

// One zero dimension is enough to be empty, and one infinite origin coordinate is enough to be
// null, even with a 10 × 10 size. Null also counts as empty, so code that must tell the two apart
// has to ask isNull().
TEST(CGRect, EmptyNullAndInfiniteAreDistinct) {
    struct Case {
        CGRect rect;
        bool empty, null, infinite;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, false, false, false},
        {{5, 5, 0, 10}, true, false, false},
        {{5, 5, 10, 0}, true, false, false},
        {CGRectZero, true, false, false},
        {CGRectNull, true, true, false},
        {{kInf, 3, 10, 10}, true, true, false},
        {CGRectInfinite, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rect);
        EXPECT_EQ(c.rect.isEmpty(), c.empty);
        EXPECT_EQ(c.rect.isNull(), c.null);
        EXPECT_EQ(c.rect.isInfinite(), c.infinite);
    }
}

// The minimum edges belong to the rectangle and the maximum edges do not, so two rectangles
// sharing an edge never both claim a point on it: x = 9.999 is inside and x = 10 is outside.
TEST(CGRect, PointContainmentIsHalfOpen) {
    const CGRect rect{0, 0, 10, 20};
    struct Case {
        CGPoint point;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0}, true},     {{9.999, 19.999}, true}, {{10, 5}, false},  {{5, 20}, false},
        {{-0.001, 5}, false}, {{5, -0.001}, false},  {{10, 20}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(rect.contains(c.point), c.inside) << c.point;
    // A flipped rectangle covers the same half-open area.
    EXPECT_TRUE(CGRect(10, 20, -10, -20).contains(CGPoint{0, 0}));
    // Once standardised to (0, 0, 10, 20), the origin this rectangle was given is its far corner,
    // and so lies outside.
    EXPECT_FALSE(CGRect(10, 20, -10, -20).contains(CGPoint{10, 20}));
    // With zero size no x can satisfy 0 <= x < 0, so even the rectangle's own origin is outside.
    EXPECT_FALSE(CGRectZero.contains(CGPointZero));
    EXPECT_FALSE(CGRectNull.contains(CGPoint{kInf, kInf}));
}

// Here far edges may coincide, unlike in the point test: an empty rectangle at (10, 10) is
// contained although the point (10, 10) is not. (5, 5, 6, 1) fails because its right edge is 5 + 6
// = 11. Null neither contains nor is contained.
TEST(CGRect, RectContainmentIsClosed) {
    const CGRect outer{0, 0, 10, 10};
    EXPECT_TRUE(outer.contains(outer));
    EXPECT_TRUE(outer.contains(CGRect(0, 0, 10, 5)));
    EXPECT_TRUE(outer.contains(CGRect(10, 10, 0, 0)));
    EXPECT_TRUE(outer.contains(CGRect(10, 10, -10, -10)));
    EXPECT_FALSE(outer.contains(CGRect(5, 5, 6, 1)));
    EXPECT_FALSE(outer.contains(CGRectNull));
    EXPECT_FALSE(CGRectNull.contains(outer));
}

// The result spans from the larger minimum to the smaller maximum on each axis, so 0...10 and
// 5...15 give 5...10. Touching rectangles yield an empty but non-null result while intersects() is
// false, so testing the intersection for null is no substitute for calling intersects().
TEST(CGRect, IntersectionTable) {
    struct Case {
        CGRect a, b, intersection;
        bool intersects;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, true},
        // Sharing only an edge: a zero-width (or zero-height) rectangle on it, no intersection.
        {{0, 0, 10, 10}, {10, 2, 5, 5}, {10, 2, 0, 5}, false},
        {{0, 0, 10, 10}, {2, 10, 5, 5}, {2, 10, 5, 0}, false},
        {{0, 0, 10, 10}, {10, 10, 5, 5}, {10, 10, 0, 0}, false},
        // Disjoint: null.
        {{0, 0, 10, 10}, {10.5, 0, 5, 5}, CGRectNull, false},
        {{0, 0, 10, 10}, {0, -6, 5, 5}, CGRectNull, false},
        // Negative sizes are standardised first.
        {{10, 10, -10, -10}, {15, 15, -10, -10}, {5, 5, 5, 5}, true},
        {{0, 0, 10, 10}, CGRectNull, CGRectNull, false},
        {CGRectNull, CGRectNull, CGRectNull, false},
        {CGRectInfinite, {1, 2, 3, 4}, {1, 2, 3, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " ∩ " << c.b);
        // Both operand orders are checked, since neither the result nor the answer may depend on
        // which rectangle is the receiver.
        expectSameFields(c.a.intersection(c.b), c.intersection, "a ∩ b");
        expectSameFields(c.b.intersection(c.a), c.intersection, "b ∩ a");
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
        EXPECT_EQ(c.b.intersects(c.a), c.intersects);
    }
}

// The union runs from the smallest minimum to the largest maximum: 0...10 and 20...25 give a width
// of 25, gap included. Null adds nothing, whereas CGRectZero pulls {5, 5, 5, 5} out to the origin,
// so an accumulating union should start from null and not from zero.
TEST(CGRect, UnionTable) {
    struct Case {
        CGRect a, b, result;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {20, 5, 5, 20}, {0, 0, 25, 25}},
        {{0, 0, 10, 10}, CGRectNull, {0, 0, 10, 10}},
        {CGRectNull, {1, 2, -1, -2}, {0, 0, 1, 2}},
        {CGRectNull, CGRectNull, CGRectNull},
        // An empty, non-null rectangle still takes part.
        {{5, 5, 5, 5}, CGRectZero, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " ∪ " << c.b);
        expectSameFields(c.a.unionWith(c.b), c.result, "a ∪ b");
        expectSameFields(c.b.unionWith(c.a), c.result, "b ∪ a");
    }
    EXPECT_TRUE(CGRectInfinite.unionWith(CGRect(1, 2, 3, 4)).isInfinite());
}

// An inset comes off both sides, so 10 × 20 inset by (2, 3) leaves 10 - 4 = 6 by 20 - 6 = 14; at
// 5.5 the width would be -1, which gives null and not a flipped rectangle. Integral rounds the
// edges outwards, not the size: y from 1.2 to 5.1 becomes 1 to 6, a height of 5.
TEST(CGRect, InsetOffsetAndIntegralTable) {
    struct Case {
        const char* what;
        CGRect actual, expected;
    };
    const Case cases[] = {
        {"inset", CGRect(0, 0, 10, 20).insetBy(2, 3), {2, 3, 6, 14}},
        {"negative inset grows", CGRect(0, 0, 10, 20).insetBy(-1, -2), {-1, -2, 12, 24}},
        {"inset to exactly zero", CGRect(0, 0, 10, 20).insetBy(5, 0), {5, 0, 0, 20}},
        {"over-inset gives null", CGRect(0, 0, 10, 20).insetBy(5.5, 0), CGRectNull},
        {"over-inset height", CGRect(0, 0, 10, 20).insetBy(0, 11), CGRectNull},
        {"inset standardises", CGRect(10, 10, -10, -10).insetBy(1, 1), {1, 1, 8, 8}},
        {"inset of null", CGRectNull.insetBy(-5, -5), CGRectNull},
        {"offset", CGRect(1, 2, 3, 4).offsetBy(10, -20), {11, -18, 3, 4}},
        {"offset standardises", CGRect(1, 2, -3, -4).offsetBy(1, 1), {-1, -1, 3, 4}},
        {"offset of null", CGRectNull.offsetBy(1, 1), CGRectNull},
        {"integral", CGRect(0.5, 1.2, 2.0, 3.9).integral(), {0, 1, 3, 5}},
        {"integral of negative", CGRect(-0.5, -1.5, 1, 1).integral(), {-1, -2, 2, 2}},
        {"integral keeps whole rects", CGRect(1, 2, 3, 4).integral(), {1, 2, 3, 4}},
        {"integral of null", CGRectNull.integral(), CGRectNull},
    };
    for (const Case& c : cases) expectSameFields(c.actual, c.expected, c.what);
    // The infinite rectangle must still be recognised as infinite afterwards, so ordinary
    // arithmetic on its fields may not shrink or shift it.
    EXPECT_TRUE(CGRectInfinite.insetBy(10, 10).isInfinite());
    EXPECT_TRUE(CGRectInfinite.offsetBy(10, 10).isInfinite());
}

// Null equals any other null whatever its size, here 5 × 5, yet differs from CGRectZero although
// both are empty.
TEST(CGRect, EqualityComparesStandardisedRectangles) {
    EXPECT_EQ(CGRect(0, 0, -10, -10), CGRect(-10, -10, 10, 10));
    EXPECT_NE(CGRect(0, 0, 10, 10), CGRect(0, 0, 10, 11));
    EXPECT_EQ(CGRectNull, CGRect(kInf, kInf, 5, 5));
    EXPECT_NE(CGRectNull, CGRectZero);
    EXPECT_EQ(CGRect(CGPoint{1, 2}, CGSize{3, 4}), CGRect(1, 2, 3, 4));
}

// Translation moves points and rectangles but leaves sizes alone. A mapped size keeps its sign, so
// makeScale(2, -3) turns (4, 2) into (8, -6), while a rectangle comes out standardised: its y
// range 1...3 maps to -3...-9, giving origin y -9 and height 6.
TEST(CGAffineTransform, AppliedToPointsSizesAndRects) {
    const double halfPi = std::numbers::pi / 2;
    struct Case {
        const char* what;
        CGAffineTransform t;
        CGPoint point, mappedPoint;
        CGSize mappedSize;  // of (4, 2)
        CGRect mappedRect;  // of (1, 1, 4, 2): the bounding box
    };
    // The last two rows differ only in order. With concatenating the receiver acts first, so 1
    // becomes (1 + 1) · 2 = 4; with scaledBy the new scale acts first, so 1 becomes 1 · 2 + 1 = 3.
    const Case cases[] = {
        {"identity", CGAffineTransform::identity(), {3, 4}, {3, 4}, {4, 2}, {1, 1, 4, 2}},
        {"translation", CGAffineTransform::makeTranslation(10, -5), {3, 4}, {13, -1}, {4, 2}, {11, -4, 4, 2}},
        {"scale", CGAffineTransform::makeScale(2, -3), {3, 4}, {6, -12}, {8, -6}, {2, -9, 8, 6}},
        {"quarter turn", CGAffineTransform::makeRotation(halfPi), {1, 0}, {0, 1}, {-2, 4}, {-3, 1, 2, 4}},
        {"translate then scale", CGAffineTransform::makeTranslation(1, 1).concatenating(
                                     CGAffineTransform::makeScale(2, 2)),
         {1, 1}, {4, 4}, {8, 4}, {4, 4, 8, 4}},
        {"scale then translate", CGAffineTransform::makeTranslation(1, 1).scaledBy(2, 2),
         {1, 1}, {3, 3}, {8, 4}, {3, 3, 8, 4}},
    };
    // The cosine of a rounded π / 2 is not exactly zero, so the quarter turn needs a tolerance
    // where the other rows would match exactly.
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-12; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CGPoint p = c.point.applying(c.t);
        EXPECT_TRUE(near(p.x, c.mappedPoint.x) && near(p.y, c.mappedPoint.y)) << p;
        const CGSize s = CGSize{4, 2}.applying(c.t);
        EXPECT_TRUE(near(s.width, c.mappedSize.width) && near(s.height, c.mappedSize.height)) << s;
        const CGRect r = CGRect(1, 1, 4, 2).applying(c.t);
        EXPECT_TRUE(near(r.origin.x, c.mappedRect.origin.x) && near(r.origin.y, c.mappedRect.origin.y) &&
                    near(r.size.width, c.mappedRect.size.width) &&
                    near(r.size.height, c.mappedRect.size.height))
            << r;
    }
    // An eighth turn maps a unit square to a diamond; its bounding box is √2 wide.
    const CGRect diamond = CGRect(0, 0, 1, 1).applying(CGAffineTransform::makeRotation(std::numbers::pi / 4));
    // The corners land at (0, 0), (√2/2, √2/2), (0, √2) and (-√2/2, √2/2), so the box is centred
    // on x = 0.
    EXPECT_NEAR(diamond.width(), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(diamond.height(), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(diamond.midX(), 0, 1e-12);
    EXPECT_TRUE(CGRectNull.applying(CGAffineTransform::makeScale(2, 2)).isNull());
}

// The point (1, 1) moves to (6, 1) and then scales to (12, 2); the opposite order would give (7,
// 2). Likewise (1, 0) turns to (-1, 0) before the translation takes it to x = 9.
TEST(CGAffineTransform, BuildersPrependToTheExistingTransform) {
    // translatedBy/rotated act before the receiver: a point is first moved, then scaled.
    const auto t = CGAffineTransform::makeScale(2, 2).translatedBy(5, 0);
    EXPECT_EQ(CGPoint({1, 1}).applying(t), (CGPoint{12, 2}));
    const auto r = CGAffineTransform::makeTranslation(10, 0).rotated(std::numbers::pi);
    const CGPoint p = CGPoint{1, 0}.applying(r);
    EXPECT_NEAR(p.x, 9, 1e-12);
    EXPECT_NEAR(p.y, 0, 1e-12);
}

// The transform followed by its inverse must give the identity, so 1 is taken off a and d and all
// six fields are compared with 0. The tolerance absorbs rounding from the sine and cosine.
TEST(CGAffineTransform, InversionUndoesAndSingularStaysUnchanged) {
    const auto t = CGAffineTransform::makeTranslation(3, -7).rotated(0.3).scaledBy(2, 0.5);
    EXPECT_FALSE(t.isIdentity());
    const auto roundTrip = t.concatenating(t.inverted());
    for (double v : {roundTrip.a - 1, roundTrip.b, roundTrip.c, roundTrip.d - 1, roundTrip.tx, roundTrip.ty})
        EXPECT_NEAR(v, 0, 1e-12) << roundTrip;
    const CGPoint p = CGPoint{5, 6}.applying(t).applying(t.inverted());
    EXPECT_NEAR(p.x, 5, 1e-12);
    EXPECT_NEAR(p.y, 6, 1e-12);

    // A horizontal scale of 0 makes the determinant 0 and loses x for good, so no inverse exists.
    // inverted() then returns the transform itself and reports nothing, so a caller that needs a
    // true inverse must check for this case first.
    const auto singular = CGAffineTransform::makeScale(0, 2).translatedBy(1, 1);
    EXPECT_EQ(singular.inverted(), singular);
    EXPECT_TRUE(CGAffineTransform::identity().inverted().isIdentity());
}
