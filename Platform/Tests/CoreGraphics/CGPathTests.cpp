/*
 * Builds small paths and insets and compares element lists, coordinates, lengths and hit tests
 * with values worked out by hand. Most tests walk a table of named cases, and the name goes into
 * the failure message, so a broken row can be told from its neighbours. Paths are built through
 * CGMutablePath and inspected through elements() and currentPoint(); curves are also measured
 * through flattened(), length() or trimmed(), where looser tolerances apply because chords only
 * approximate an arc. No test shares paths with another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGMutablePath.h"
#include "Platform/CoreGraphics/UIEdgeInsets.h"

using namespace platform;

namespace {

constexpr CGFloat kPi = std::numbers::pi;
constexpr CGFloat kNaN = std::numeric_limits<CGFloat>::quiet_NaN();
constexpr CGFloat kInf = std::numeric_limits<CGFloat>::infinity();

// Checks x and y with non-fatal expectations, so one bad point reports both coordinates and the
// test carries on. The tolerance is absolute: 1e-9 suits points computed directly, while points
// cut from a flattened curve need a larger one passed in.
void expectNear(const CGPoint& actual, const CGPoint& expected, const std::string& what, CGFloat tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// Drops the coordinates and keeps the order, so a test can compare the structure of a path in one
// assertion and leave the positions to expectNear.
std::vector<CGPathElementType> types(const CGPath& path) {
    std::vector<CGPathElementType> out;
    for (const auto& e : path.elements()) out.push_back(e.type);
    return out;
}

}  // namespace

// The rounded corners of table sections are built from tangent arcs, so the tangent points
// and the arc's centre side decide the picture.
TEST(CGPathGeometry, TangentArcTable) {
    const CGFloat s3 = std::sqrt(3.0);
    struct Case {
        const char* name;
        CGPoint start, tangent1End, tangent2End;
        CGFloat radius;
        bool arc;            // false: only a line to tangent1End
        CGPoint firstTangent;  // where the line ends (the arc starts)
        CGPoint secondTangent; // where the arc ends
        CGPoint center;        // of the arc
    };
    // In a right-angled corner the tangent points lie exactly one radius from the corner: with the
    // corner at (100, 0) and radius 8 the line stops at x = 100 − 8 = 92 and the arc ends at y =
    // 8. Turning the other way mirrors the end point and the centre to y = −8. Rows without an arc
    // have no usable circle, because the radius is not positive, the points are collinear or two
    // of them coincide; they expect a plain line to the corner, and their centre is never read.
    const Case cases[] = {
        {"top-left corner, going up then right", {0, 100}, {0, 0}, {100, 0}, 10, true, {0, 10}, {10, 0}, {10, 10}},
        {"top-right corner, going right then down", {0, 0}, {100, 0}, {100, 100}, 8, true, {92, 0}, {100, 8}, {92, 8}},
        {"bottom-right corner, going down then left", {100, 0}, {100, 100}, {0, 100}, 8, true, {100, 92}, {92, 100},
         {92, 92}},
        {"turning the other way", {0, 0}, {100, 0}, {100, -100}, 8, true, {92, 0}, {100, -8}, {92, -8}},
        // A 60° corner: the tangent points lie r / tan(30°) = r·√3 from it, the centre
        // r / sin(30°) = 2r along the bisector.
        {"sixty degrees", {10, 0}, {0, 0}, {5, 5 * s3}, 2, true, {2 * s3, 0}, {s3, 3}, {2 * s3, 2}},
        {"radius zero", {0, 100}, {0, 0}, {100, 0}, 0, false, {0, 0}, {0, 0}, {}},
        {"negative radius", {0, 100}, {0, 0}, {100, 0}, -4, false, {0, 0}, {0, 0}, {}},
        {"collinear, straight on", {0, 0}, {50, 0}, {100, 0}, 10, false, {50, 0}, {50, 0}, {}},
        {"collinear, turning back", {0, 0}, {50, 0}, {20, 0}, 10, false, {50, 0}, {50, 0}, {}},
        {"corner at the current point", {0, 0}, {0, 0}, {100, 0}, 10, false, {0, 0}, {0, 0}, {}},
        {"second point on the corner", {0, 100}, {0, 0}, {0, 0}, 10, false, {0, 0}, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        CGMutablePath path;
        // This move is element 0, which puts the line joining the arc at index 1 and the curves
        // from index 2 on.
        path.moveTo(c.start);
        path.addArcTangent1End(c.tangent1End, c.tangent2End, c.radius);
        const auto& elements = path.elements();
        // A fatal assertion, since the next lines index element 1. It leaves the whole test, so
        // the remaining rows do not run after it fails.
        ASSERT_GE(elements.size(), 2u) << c.name;
        EXPECT_EQ(elements[1].type, CGPathElementType::addLineToPoint) << c.name;
        expectNear(elements[1].points[0], c.firstTangent, std::string(c.name) + ": first tangent point");
        if (!c.arc) {
            EXPECT_EQ(elements.size(), 2u) << c.name;
            continue;
        }
        ASSERT_GT(elements.size(), 2u) << c.name;
        // The number of curve segments is left open; only their type is fixed, so the arc may be
        // split differently without breaking the test.
        for (size_t i = 2; i < elements.size(); ++i) EXPECT_EQ(elements[i].type, CGPathElementType::addCurveToPoint);
        expectNear(*path.currentPoint(), c.secondTangent, std::string(c.name) + ": second tangent point");
        // Every point of the arc lies on the circle of that centre and radius.
        const auto flat = path.flattened().elements();
        // Starts at 2 because the path's own start point is not on the circle. The allowance of 1
        // % of the radius (0.08 for radius 8) covers both the curve approximation and the
        // flattening.
        for (size_t i = 2; i < flat.size(); ++i)
            EXPECT_NEAR(std::hypot(flat[i].points[0].x - c.center.x, flat[i].points[0].y - c.center.y), c.radius,
                        0.01 * c.radius)
                << c.name;
    }
}

// With no current point there is no incoming direction to be tangent to, so the call reduces to a
// move to the first tangent end; the second point and the radius have no effect.
TEST(CGPathGeometry, TangentArcWithoutCurrentPointStartsAtTheCorner) {
    CGMutablePath path;
    path.addArcTangent1End({5, 5}, {10, 0}, 3);
    ASSERT_EQ(types(path), std::vector{CGPathElementType::moveToPoint});
    expectNear(*path.currentPoint(), {5, 5}, "current point");
}

TEST(CGPathGeometry, EdgeInsetsTable) {
    struct Case {
        const char* name;
        CGRect rect;
        UIEdgeInsets insets;
        CGRect expected;
    };
    // Insets are given as top, left, bottom, right. In the plain row x = 2, y = 1, width = 100 − 2
    // − 4 = 94 and height = 50 − 1 − 3 = 46. Using up a side exactly leaves a valid rectangle of
    // zero height, whereas 6 + 5 = 11 out of a width of 10 gives the null rectangle. The negative
    // size is first turned into {0, 0, 10, 10} and only then inset to {1, 1, 8, 8}.
    const Case cases[] = {
        {"plain", {0, 0, 100, 50}, {1, 2, 3, 4}, {2, 1, 94, 46}},
        {"negative reaches out", {10, 10, 10, 10}, {-2, -2, -2, -2}, {8, 8, 14, 14}},
        {"exactly used up", {0, 0, 10, 10}, {5, 0, 5, 0}, {0, 5, 10, 0}},
        {"over-inset is null", {0, 0, 10, 10}, {0, 6, 0, 5}, CGRectNull},
        {"negative size standardised first", {10, 10, -10, -10}, {1, 1, 1, 1}, {1, 1, 8, 8}},
        {"null stays null", CGRectNull, {}, CGRectNull},
        {"NaN inset is null", {0, 0, 10, 10}, {kNaN, 0, 0, 0}, CGRectNull},
    };
    for (const Case& c : cases) {
        const CGRect got = UIEdgeInsetsInsetRect(c.rect, c.insets);
        // Null results are asked for through isNull(), so these rows do not depend on how ==
        // treats null rectangles.
        if (c.expected.isNull()) {
            EXPECT_TRUE(got.isNull()) << c.name << ": " << got;
        } else {
            EXPECT_EQ(got, c.expected) << c.name;
        }
    }
}

// Clockwise is clockwise on screen: angles grow toward +y, so the quarter from the top
// (−π/2) clockwise runs through the upper right.
TEST(CGPathArc, SweepTable) {
    struct Case {
        const char* name;
        CGFloat start, end;
        bool clockwise;
        CGFloat sweep;  // signed, radians
    };
    // A clockwise sweep is positive and a counter-clockwise one negative. From 0 to −π/2
    // clockwise, the end is taken one turn further on: −π/2 + 2π = 3π/2. Anything beyond a full
    // turn is cut to ±2π.
    const Case cases[] = {
        {"quarter clockwise", 0, kPi / 2, true, kPi / 2},
        {"the long way round", 0, kPi / 2, false, -3 * kPi / 2},
        {"end before start, clockwise", 0, -kPi / 2, true, 3 * kPi / 2},
        {"end before start, counter-clockwise", 0, -kPi / 2, false, -kPi / 2},
        {"full turn from the top", -kPi / 2, 3 * kPi / 2, true, 2 * kPi},
        {"more than a turn draws one", 0, 5 * kPi, true, 2 * kPi},
        {"more than a turn backwards", 0, -7 * kPi, false, -2 * kPi},
        {"no sweep", 1, 1, true, 0},
    };
    const CGPoint center{50, 50};
    const CGFloat radius = 20;
    for (const Case& c : cases) {
        CGMutablePath path;
        path.addArcCenter(center, radius, c.start, c.end, c.clockwise);
        ASSERT_FALSE(path.isEmpty()) << c.name;
        EXPECT_EQ(path.elements()[0].type, CGPathElementType::moveToPoint) << c.name;
        expectNear(path.elements()[0].points[0],
                   {center.x + radius * std::cos(c.start), center.y + radius * std::sin(c.start)}, c.name);
        // Length tells the short way from the long way between the same two angles: a quarter at
        // radius 20 is about 31.4, three quarters about 94.2.
        EXPECT_NEAR(path.length(), radius * std::abs(c.sweep), radius * 0.002) << c.name;
        // The end follows from the limited sweep and not from the requested end angle. For 0 to 5π
        // the arc stops after 2π, back at (70, 50), although the angle 5π itself would be (30,
        // 50).
        const CGFloat endAngle = c.start + c.sweep;
        expectNear(*path.currentPoint(), {center.x + radius * std::cos(endAngle), center.y + radius * std::sin(endAngle)},
                   std::string(c.name) + ": end", 1e-9);
        // Which way it went: the point a small step along the sweep lies on the arc.
        if (c.sweep != 0) {
            const CGFloat probe = c.start + c.sweep * 0.01;
            const CGPath flat = path.flattened();
            CGFloat nearest = kInf;
            for (const auto& e : flat.elements())
                nearest = std::min(nearest, std::hypot(e.points[0].x - (center.x + radius * std::cos(probe)),
                                                       e.points[0].y - (center.y + radius * std::sin(probe))));
            EXPECT_LT(nearest, radius * std::abs(c.sweep) * 0.02 + 0.05) << c.name;
        }
    }
}

TEST(CGPathArc, JoinsTheCurrentPointWithALineAndDegenerateRadiiArePoints) {
    CGMutablePath path;
    path.moveTo({0, 0});
    // The arc starts at angle 0, at (50 + 10, 50). As the path already has a current point, a line
    // to that start is added instead of a new move, which would have split the subpath.
    path.addArcCenter({50, 50}, 10, 0, kPi / 2, true);
    EXPECT_EQ(path.elements()[1].type, CGPathElementType::addLineToPoint);
    expectNear(path.elements()[1].points[0], {60, 50}, "line to the arc's start");

    // A view laid out at zero size computes a negative ring radius: a point, no failure.
    CGMutablePath degenerate;
    degenerate.addArcCenter({8.5, 8.5}, -1, -kPi / 2, 3 * kPi / 2, true);
    EXPECT_EQ(types(degenerate), std::vector{CGPathElementType::moveToPoint});
    expectNear(*degenerate.currentPoint(), {8.5, 8.5}, "centre");

    // Coordinates or radii that are NaN or infinite make the call a no-op. One check after all
    // three calls is enough, because a single added element would make the path non-empty.
    CGMutablePath ignored;
    ignored.addArcCenter({kNaN, 0}, 10, 0, 1, true);
    ignored.addArcCenter({0, 0}, kInf, 0, 1, true);
    ignored.moveTo({kInf, 0});
    EXPECT_TRUE(ignored.isEmpty());
}

TEST(CGPathValue, CopiesDoNotSeeLaterChanges) {
    CGMutablePath path;
    path.moveTo({1, 2});
    path.addLineTo({3, 4});
    // The snapshot and the mutable copy are taken before either path is changed again. Then the
    // original gains a line and the copy a close, so a write leaking in either direction would
    // show in the element counts or types below.
    const CGPath snapshot = path;
    CGMutablePath copy = path;
    path.addLineTo({5, 6});
    copy.closeSubpath();

    EXPECT_EQ(snapshot.elements().size(), 2u);
    EXPECT_EQ(types(copy), (std::vector{CGPathElementType::moveToPoint, CGPathElementType::addLineToPoint,
                                        CGPathElementType::closeSubpath}));
    EXPECT_EQ(path.elements().size(), 3u);
    EXPECT_FALSE(snapshot == path);

    // Built independently from the same calls, so equality has to come from the contents and not
    // from shared storage.
    CGMutablePath same;
    same.moveTo({1, 2});
    same.addLineTo({3, 4});
    EXPECT_TRUE(snapshot == same);
    expectNear(*copy.currentPoint(), {1, 2}, "a close returns to the subpath's start");
}

// A line with nothing to start from becomes a move to its end point. The second close directly
// after the first adds nothing, so repeated closes are harmless.
TEST(CGPathValue, LineWithoutCurrentPointStartsASubpath) {
    CGMutablePath path;
    path.addLineTo({4, 4});
    path.closeSubpath();
    path.closeSubpath();
    EXPECT_EQ(types(path), (std::vector{CGPathElementType::moveToPoint, CGPathElementType::closeSubpath}));
}

TEST(CGPathValue, BoundingBoxHoldsControlPoints) {
    EXPECT_TRUE(CGPath().boundingBox().isNull());
    CGMutablePath path;
    path.moveTo({0, 0});
    // The end point comes first, then the two control points. Their y values −8 and 12 give the
    // box its height of 20, although the curve itself stays inside those limits; the box is a
    // cheap bound and not the tight extent.
    path.addCurveTo({10, 0}, {0, -8}, {10, 12});
    EXPECT_EQ(path.boundingBox(), CGRect(0, -8, 10, 20));
    CGMutablePath rect;
    // A negative size is standardised: the rectangle runs from (5, 6) back to the origin.
    rect.addRect({5, 6, -5, -6});
    EXPECT_EQ(rect.boundingBox(), CGRect(0, 0, 5, 6));
}

TEST(CGPathValue, ContainsByFillRule) {
    struct Case {
        const char* name;
        bool innerReversed;
        CGPoint point;
        bool winding, evenOdd;
    };
    // At the centre, two squares drawn in the same direction give a winding number of 2, which is
    // inside by winding and outside by even-odd. Reversing the inner one gives 1 − 1 = 0, outside
    // by both. The edge rows fix a half-open rule: x = 0 belongs to the square and x = 100 does
    // not, so two squares side by side do not both claim their common edge.
    const Case cases[] = {
        {"hole, same direction", false, {50, 50}, true, false},
        {"ring, same direction", false, {10, 50}, true, true},
        {"hole, reversed inner", true, {50, 50}, false, false},
        {"outside", false, {150, 50}, false, false},
        {"left edge is inside", false, {0, 50}, true, true},
        {"right edge is outside", false, {100, 50}, false, false},
    };
    for (const Case& c : cases) {
        CGMutablePath path;
        path.addRect({0, 0, 100, 100});
        if (c.innerReversed) {
            // Walks the same inner square by hand in the opposite direction to addRect, because
            // addRect offers no choice of direction here.
            path.moveTo({25, 25});
            path.addLineTo({25, 75});
            path.addLineTo({75, 75});
            path.addLineTo({75, 25});
            path.closeSubpath();
        } else {
            path.addRect({25, 25, 50, 50});
        }
        EXPECT_EQ(path.contains(c.point), c.winding) << c.name;
        EXPECT_EQ(path.contains(c.point, CGPathFillRule::evenOdd), c.evenOdd) << c.name;
    }

    CGMutablePath rounded;
    rounded.addRoundedRectIn({0, 0, 20, 10}, 50, 50);  // clamped to 10 × 5: a stadium
    EXPECT_EQ(rounded.boundingBox(), CGRect(0, 0, 20, 10));
    // Inside the bounding box but outside the rounded corner: with radii 10 and 5 around (10, 5),
    // 0.95² + 0.9² is about 1.71, more than 1.
    EXPECT_FALSE(rounded.contains({0.5, 0.5}));
    EXPECT_TRUE(rounded.contains({10, 5}));
    EXPECT_FALSE(rounded.contains({kNaN, 5}));
}

// Shape layers stroke a fraction of the flattened length from the first point.
TEST(CGPathValue, TrimmedTable) {
    CGMutablePath circle;
    circle.addArcCenter({50, 50}, 40, -kPi / 2, 3 * kPi / 2, true);
    struct Case {
        const char* name;
        CGFloat start, end;
        bool empty;
        CGPoint first, last;
    };
    // The ring starts at the top and runs clockwise, so the fractions 0, 0.25, 0.5 and 0.75 fall
    // on (50, 10), (90, 50), (50, 90) and (10, 50). An end before the start gives no elements,
    // while an end of −1 with start 0 still gives a path that begins and ends at (50, 10).
    const Case cases[] = {
        {"a quarter ends at three o'clock", 0, 0.25, false, {50, 10}, {90, 50}},
        {"half, from a quarter", 0.25, 0.75, false, {90, 50}, {10, 50}},
        {"an end above 1 is the whole ring", 0, 1.7, false, {50, 10}, {50, 10}},
        {"NaN start counts as 0", kNaN, 0.5, false, {50, 10}, {50, 90}},
        {"end before start is empty", 0.6, 0.4, true, {}, {}},
        {"negative end is empty", 0, -1, false, {50, 10}, {50, 10}},
    };
    for (const Case& c : cases) {
        const CGPath part = circle.trimmed(c.start, c.end);
        if (c.empty) {
            EXPECT_TRUE(part.isEmpty()) << c.name;
            continue;
        }
        ASSERT_FALSE(part.isEmpty()) << c.name;
        // The cut points lie on chords of the flattened ring, hence the 0.05 in place of the
        // default tolerance.
        expectNear(part.elements().front().points[0], c.first, c.name, 0.05);
        expectNear(*part.currentPoint(), c.last, c.name, 0.05);
    }

    CGMutablePath square;
    square.addRect({0, 0, 10, 10});
    square.moveTo({20, 0});
    square.addLineTo({30, 0});
    // Four sides of 10 and the line of 10. The closing side counts towards the length, the jump to
    // (20, 0) does not.
    EXPECT_DOUBLE_EQ(square.length(), 50);
    // The square is the first 80 % and stays closed; the line is cut in half.
    const CGPath part = square.trimmed(0, 0.9);
    EXPECT_EQ(types(part), (std::vector{CGPathElementType::moveToPoint, CGPathElementType::addLineToPoint,
                                        CGPathElementType::addLineToPoint, CGPathElementType::addLineToPoint,
                                        CGPathElementType::closeSubpath, CGPathElementType::moveToPoint,
                                        CGPathElementType::addLineToPoint}));
    // 0.9 × 50 = 45; the square uses 40, and the remaining 5 reach from x = 20 to 25.
    expectNear(*part.currentPoint(), {25, 0}, "cut line");
}

TEST(CGPathValue, ReplaysIntoCairoWithTheSameExtents) {
    // One pixel is enough, since the path is only measured and never painted.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    CGMutablePath path;
    path.addEllipseIn({10, 20, 30, 40});
    path.moveTo({0, 0});
    // Cairo has no quadratic segment, so this one has to be raised to a cubic on replay. It starts
    // at the origin and supplies the minimum extents, while the ellipse supplies the maxima 10 +
    // 30 = 40 and 20 + 40 = 60.
    path.addQuadCurveTo({4, 0}, {2, 4});
    path.appendToCairo(cr);
    double x1, y1, x2, y2;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    EXPECT_NEAR(x1, 0, 1e-6);
    EXPECT_NEAR(y1, 0, 1e-6);
    EXPECT_NEAR(x2, 40, 1e-3);
    EXPECT_NEAR(y2, 60, 1e-3);
    // A Cairo context keeps its first error, so one check at the end covers all the calls before
    // it.
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
