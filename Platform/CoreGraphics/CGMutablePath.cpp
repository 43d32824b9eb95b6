/*
 * Turns lines, curves, rectangles, ellipses and arcs into path elements. Shapes are reduced to
 * moves, lines, cubics and closes, all stored through append, which also keeps the current point
 * and the subpath start up to date. Arcs go through appendArcSegments, which adds no move or line
 * of its own: callers must first bring the current point to the arc's start. Input is checked for
 * finite values before elements are added.
 */
#include "Platform/CoreGraphics/CGMutablePath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr CGFloat kPi = std::numbers::pi;
constexpr CGFloat kTwoPi = 2 * std::numbers::pi;

bool finite(const CGPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool finite(const CGRect& r) {
    return !r.isNull() && std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// Cosine and sine, exact at whole quarter turns, so rounded rectangles and circles end
// exactly on their boxes.
void cosSin(CGFloat angle, CGFloat& c, CGFloat& s) {
    // std::cos(kPi / 2) is a tiny non-zero number, so near-whole quarters use a table instead. For
    // -π/2, nearest is -1 and q = 3, giving cosine 0 and sine cosines[2] = -1. Adding 4 before the
    // final % keeps q from going negative.
    const CGFloat quarters = angle / (kPi / 2);
    const CGFloat nearest = std::round(quarters);
    // Near 1e15 neighbouring doubles are 0.125 apart, too coarse for the closeness test to mean
    // much.
    if (std::abs(quarters - nearest) < 1e-12 && std::abs(nearest) < 1e15) {
        static const CGFloat cosines[4] = {1, 0, -1, 0};
        const int q = static_cast<int>(std::fmod(nearest, 4.0) + 4) % 4;
        c = cosines[q];
        s = cosines[(q + 3) % 4];
        return;
    }
    c = std::cos(angle);
    s = std::sin(angle);
}

// The angle is the ellipse's parameter: with rx and ry unequal it is generally not the direction
// seen from the centre.
CGPoint onEllipse(const CGPoint& center, CGFloat rx, CGFloat ry, CGFloat angle) {
    CGFloat c = 0, s = 0;
    cosSin(angle, c, s);
    return {center.x + rx * c, center.y + ry * s};
}

}  // namespace

// Points come in drawing order, controls first and end point last, so the last one becomes the
// current point. Only a move changes the subpath start.
void CGMutablePath::append(CGPathElementType type, std::initializer_list<CGPoint> points) {
    Storage& s = mutableStorage();
    CGPathElement element{type, {}};
    std::copy(points.begin(), points.end(), element.points.begin());
    s.elements.push_back(element);
    if (type == CGPathElementType::closeSubpath) {
        // A close carries no points; the current point returns to the subpath's start, and a line
        // added next begins there.
        s.current = s.subpathStart;
    } else {
        s.current = element.points[static_cast<size_t>(element.pointCount() - 1)];
        if (type == CGPathElementType::moveToPoint) s.subpathStart = s.current;
    }
    s.hasCurrent = true;
}

void CGMutablePath::moveTo(const CGPoint& point) {
    if (finite(point)) append(CGPathElementType::moveToPoint, {point});
}

void CGMutablePath::addLineTo(const CGPoint& point) {
    if (!finite(point)) return;
    append(currentPoint() ? CGPathElementType::addLineToPoint : CGPathElementType::moveToPoint, {point});
}

void CGMutablePath::addQuadCurveTo(const CGPoint& end, const CGPoint& control) {
    if (!finite(end) || !finite(control)) return;
    // With nothing to curve from, the control point is dropped and only the end is kept, as a
    // move.
    if (!currentPoint()) return moveTo(end);
    append(CGPathElementType::addQuadCurveToPoint, {control, end});
}

void CGMutablePath::addCurveTo(const CGPoint& end, const CGPoint& control1, const CGPoint& control2) {
    if (!finite(end) || !finite(control1) || !finite(control2)) return;
    if (!currentPoint()) return moveTo(end);
    append(CGPathElementType::addCurveToPoint, {control1, control2, end});
}

void CGMutablePath::closeSubpath() {
    // A path that was just closed still has a current point, so this test alone would let a
    // repeated close through.
    if (!currentPoint()) return;
    // A second close in a row adds nothing.
    if (!elements().empty() && elements().back().type == CGPathElementType::closeSubpath) return;
    append(CGPathElementType::closeSubpath, {});
}

void CGMutablePath::addRect(const CGRect& rect) {
    if (!finite(rect)) return;
    // Flipping negative sizes first keeps the corner order fixed: (10, 10, -4, -6) starts at (6,
    // 4) and has its opposite corner at (10, 10).
    const CGRect r = rect.standardized();
    moveTo({r.minX(), r.minY()});
    addLineTo({r.maxX(), r.minY()});
    addLineTo({r.maxX(), r.maxY()});
    addLineTo({r.minX(), r.maxY()});
    closeSubpath();
}

void CGMutablePath::appendArcSegments(const CGPoint& center, CGFloat rx, CGFloat ry, CGFloat startAngle,
                                      CGFloat sweep) {
    // Pieces of at most a quarter turn; each a cubic with the usual 4/3·tan(θ/4) handles.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
    const CGFloat step = sweep / pieces;
    // k takes the sign of step, so the same handle formulas serve both directions. For a quarter
    // turn it is about 0.5523.
    const CGFloat k = 4.0 / 3.0 * std::tan(step / 4);
    CGFloat a0 = startAngle;
    for (int i = 0; i < pieces; ++i) {
        // Worked out from startAngle each time, so rounding errors do not add up from piece to
        // piece.
        const CGFloat a1 = startAngle + step * (i + 1);
        const CGPoint p0 = onEllipse(center, rx, ry, a0);
        const CGPoint p1 = onEllipse(center, rx, ry, a1);
        CGFloat cos0 = 0, sin0 = 0, cos1 = 0, sin1 = 0;
        cosSin(a0, cos0, sin0);
        cosSin(a1, cos1, sin1);
        // The handles follow the tangent (-rx·sin, ry·cos), forward from p0 and back from p1. On a
        // unit circle from 0 to π/2 they are (1, 0.5523) and (0.5523, 1).
        const CGPoint c1{p0.x - k * rx * sin0, p0.y + k * ry * cos0};
        const CGPoint c2{p1.x + k * rx * sin1, p1.y - k * ry * cos1};
        append(CGPathElementType::addCurveToPoint, {c1, c2, p1});
        a0 = a1;
    }
}

void CGMutablePath::addEllipseIn(const CGRect& rect) {
    if (!finite(rect)) return;
    const CGRect r = rect.standardized();
    const CGPoint center{r.midX(), r.midY()};
    // This is the ellipse's point at angle 0, where the full-turn arc below starts and ends.
    moveTo({r.maxX(), r.midY()});
    appendArcSegments(center, r.width() / 2, r.height() / 2, 0, kTwoPi);
    closeSubpath();
}

void CGMutablePath::addRoundedRectIn(const CGRect& rect, CGFloat cornerWidth, CGFloat cornerHeight) {
    if (!finite(rect) || !std::isfinite(cornerWidth) || !std::isfinite(cornerHeight)) return;
    const CGRect r = rect.standardized();
    // Each axis is clamped on its own: corners of 30 × 30 in a 100 × 20 rectangle become 30 × 10.
    // Negative sizes become 0 and take the plain rectangle path.
    const CGFloat cw = std::clamp<CGFloat>(cornerWidth, 0, r.width() / 2);
    const CGFloat ch = std::clamp<CGFloat>(cornerHeight, 0, r.height() / 2);
    if (cw == 0 || ch == 0) return addRect(r);
    // Starts just after the top-left corner. Each line ends where the next quarter arc begins, and
    // the last arc returns to this point. Corners of half a side leave zero-length lines between
    // the arcs.
    moveTo({r.minX() + cw, r.minY()});
    addLineTo({r.maxX() - cw, r.minY()});
    appendArcSegments({r.maxX() - cw, r.minY() + ch}, cw, ch, -kPi / 2, kPi / 2);
    addLineTo({r.maxX(), r.maxY() - ch});
    appendArcSegments({r.maxX() - cw, r.maxY() - ch}, cw, ch, 0, kPi / 2);
    addLineTo({r.minX() + cw, r.maxY()});
    appendArcSegments({r.minX() + cw, r.maxY() - ch}, cw, ch, kPi / 2, kPi / 2);
    addLineTo({r.minX(), r.minY() + ch});
    appendArcSegments({r.minX() + cw, r.minY() + ch}, cw, ch, kPi, kPi / 2);
    closeSubpath();
}

void CGMutablePath::addArcCenter(const CGPoint& center, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                                 bool clockwise) {
    if (!finite(center) || !std::isfinite(radius) || !std::isfinite(startAngle) || !std::isfinite(endAngle)) return;
    if (radius <= 0) return addLineTo(center);
    CGFloat sweep = endAngle - startAngle;
    if (clockwise) {
        // Brings a negative sweep into the positive range: from 0 to -π/2 clockwise becomes 3π/2.
        // A sweep of exactly -2π leaves remainder 0 and becomes a full turn.
        if (sweep < 0) sweep = std::fmod(sweep, kTwoPi) + kTwoPi;
        sweep = std::min(sweep, kTwoPi);
    } else {
        // The mirror case: from 0 to π/2 counterclockwise becomes -3π/2.
        if (sweep > 0) sweep = std::fmod(sweep, kTwoPi) - kTwoPi;
        sweep = std::max(sweep, -kTwoPi);
    }
    const CGPoint start = onEllipse(center, radius, radius, startAngle);
    const auto current = currentPoint();
    // No zero-length joining line when the path already stands at the arc's start.
    if (!current || std::hypot(current->x - start.x, current->y - start.y) > 1e-9) addLineTo(start);
    // Equal angles draw no arc, but the joining line or move above has still been made.
    if (sweep != 0) appendArcSegments(center, radius, radius, startAngle, sweep);
}

void CGMutablePath::addArcTangent1End(const CGPoint& tangent1End, const CGPoint& tangent2End, CGFloat radius) {
    if (!finite(tangent1End) || !finite(tangent2End) || !std::isfinite(radius)) return;
    const auto current = currentPoint();
    if (!current) return moveTo(tangent1End);
    const CGPoint p0 = *current, p1 = tangent1End, p2 = tangent2End;
    // Unit directions from the corner back along the first line and on along the second.
    const CGFloat l1 = std::hypot(p0.x - p1.x, p0.y - p1.y), l2 = std::hypot(p2.x - p1.x, p2.y - p1.y);
    if (radius <= 0 || l1 == 0 || l2 == 0) return addLineTo(p1);
    const CGPoint u1{(p0.x - p1.x) / l1, (p0.y - p1.y) / l1};
    const CGPoint u2{(p2.x - p1.x) / l2, (p2.y - p1.y) / l2};
    // For unit vectors these are the signed sine and the cosine of the corner angle.
    const CGFloat cross = u1.x * u2.y - u1.y * u2.x;
    const CGFloat dot = u1.x * u2.x + u1.y * u2.y;
    // Covers both a straight continuation and a path that doubles back, where half would be 0 and
    // the tangent distance would divide by zero.
    if (std::abs(cross) < 1e-12) return addLineTo(p1);  // on one line
    // The angle at the corner is 2·half; the tangent points lie radius / tan(half) from it.
    const CGFloat half = std::atan2(std::abs(cross), dot) / 2;
    const CGFloat along = radius / std::tan(half);
    const CGPoint t1{p1.x + u1.x * along, p1.y + u1.y * along};
    const CGPoint t2{p1.x + u2.x * along, p1.y + u2.y * along};
    // The sum of the unit directions points along the corner's bisector, where the centre lies. It
    // cannot be zero here, as opposite directions returned above.
    const CGFloat bx = u1.x + u2.x, by = u1.y + u2.y, bl = std::hypot(bx, by);
    const CGFloat toCenter = radius / std::sin(half);
    const CGPoint center{p1.x + bx / bl * toCenter, p1.y + by / bl * toCenter};
    const CGFloat a1 = std::atan2(t1.y - center.y, t1.x - center.x);
    const CGFloat a2 = std::atan2(t2.y - center.y, t2.x - center.x);
    // The short way round, which is less than half a turn.
    CGFloat sweep = std::remainder(a2 - a1, kTwoPi);
    addLineTo(t1);
    if (sweep != 0) appendArcSegments(center, radius, radius, a1, sweep);
}

// Mapping the control points is enough, because an affine transform of a Bézier curve is the curve
// of its transformed points. Replaying through the public methods applies their finite checks,
// current-point rules and handling of repeated closes to the mapped elements too.
void CGMutablePath::addPath(const CGPath& path, const CGAffineTransform& transform) {
    for (const auto& e : path.elements()) {
        CGPathElement mapped = e;
        for (int i = 0; i < e.pointCount(); ++i) mapped.points[static_cast<size_t>(i)] = e.points[static_cast<size_t>(i)].applying(transform);
        switch (e.type) {
            case CGPathElementType::moveToPoint: moveTo(mapped.points[0]); break;
            case CGPathElementType::addLineToPoint: addLineTo(mapped.points[0]); break;
            // Elements store controls before the end point while these methods take the end first,
            // hence the changed order.
            case CGPathElementType::addQuadCurveToPoint: addQuadCurveTo(mapped.points[1], mapped.points[0]); break;
            case CGPathElementType::addCurveToPoint:
                addCurveTo(mapped.points[2], mapped.points[0], mapped.points[1]);
                break;
            case CGPathElementType::closeSubpath: closeSubpath(); break;
        }
    }
}

}  // namespace platform
