/*
 * Stores a path as a shared list of elements and answers geometric questions about it by turning
 * curves into chords. polylines() is the common step: it walks the elements once and gives one
 * point list per subpath, which contains(), flattened(), length() and trimmed() then work on.
 * boundingBox(), applying() and appendToCairo() read the raw elements instead, so curves stay
 * curves there. Anything that writes elements goes through mutableStorage(), which separates the
 * path from its copies first.
 */
#include "Platform/CoreGraphics/CGPath.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Linear in t and not clamped; callers that need a point inside the segment limit t themselves.
CGPoint lerp(const CGPoint& a, const CGPoint& b, CGFloat t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

CGFloat distance(const CGPoint& a, const CGPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Weights the four points by the cubic Bernstein polynomials, which add up to 1. At t = 0.5 they
// are 1/8, 3/8, 3/8 and 1/8.
CGPoint cubicAt(const CGPoint& p0, const CGPoint& c1, const CGPoint& c2, const CGPoint& p3, CGFloat t) {
    const CGFloat u = 1 - t;
    const CGFloat a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y};
}

// Chord count for a cubic: grows with the square root of the control polygon's length, so
// the chords stay within about 0.02 point of a circular arc of any radius.
int chordCount(const CGPoint& p0, const CGPoint& c1, const CGPoint& c2, const CGPoint& p3) {
    const CGFloat polygon = distance(p0, c1) + distance(c1, c2) + distance(c2, p3);
    // A NaN length would pass through the clamp unchanged and has no int value, so such curves
    // become a single chord.
    if (!std::isfinite(polygon)) return 1;
    // A control polygon 40 points long gives sqrt(400) = 20 chords. The lower bound keeps n at
    // least 1 for a curve of zero length, since the caller divides by it.
    return static_cast<int>(std::clamp<CGFloat>(std::ceil(std::sqrt(10 * polygon)), 1, 512));
}

// A flattened subpath: its points in order and whether it was closed.
struct Polyline {
    std::vector<CGPoint> points;
    bool closed = false;
};

// Each polyline returned holds at least one point, which callers rely on when they read points[0].
// The closing point is not repeated; `closed` stands for that last segment.
std::vector<Polyline> polylines(const std::vector<CGPathElement>& elements) {
    std::vector<Polyline> out;
    CGPoint current{}, start{};
    bool open = false;  // `out.back()` is the subpath being built
    auto begin = [&](const CGPoint& at) {
        out.push_back({{at}, false});
        start = current = at;
        open = true;
    };
    for (const auto& e : elements) {
        switch (e.type) {
            case CGPathElementType::moveToPoint: begin(e.points[0]); break;
            case CGPathElementType::addLineToPoint:
                // After a close no subpath is open, so drawing on starts a new one at the point
                // the close returned to. With no earlier move that point is the origin.
                if (!open) begin(current);
                out.back().points.push_back(e.points[0]);
                current = e.points[0];
                break;
            case CGPathElementType::addQuadCurveToPoint:
            case CGPathElementType::addCurveToPoint: {
                if (!open) begin(current);
                CGPoint c1 = e.points[0], c2 = e.points[1], end = e.points[2];
                if (e.type == CGPathElementType::addQuadCurveToPoint) {
                    end = e.points[1];
                    // Raises the quadratic to the same curve in cubic form: each control lies two
                    // thirds of the way from an end to the quadratic's control. From (0,0) over
                    // (3,3) to (6,0) the controls become (2,2) and (4,2).
                    c1 = lerp(current, e.points[0], 2.0 / 3);
                    c2 = lerp(end, e.points[0], 2.0 / 3);
                }
                const int n = chordCount(current, c1, c2, end);
                // Only the inner points are computed; the end is added as given, so the next
                // element joins without a rounding gap.
                for (int i = 1; i < n; ++i) out.back().points.push_back(cubicAt(current, c1, c2, end, CGFloat(i) / n));
                out.back().points.push_back(end);
                current = end;
                break;
            }
            case CGPathElementType::closeSubpath:
                // A close with no open subpath, such as a second close in a row, adds nothing.
                if (open) {
                    out.back().closed = true;
                    open = false;
                    current = start;
                }
                break;
        }
    }
    return out;
}

// NaN is tested first because std::clamp would return it unchanged.
CGFloat clampFraction(CGFloat value) { return std::isnan(value) ? 0 : std::clamp<CGFloat>(value, 0, 1); }

}  // namespace

// The static empty list lets a path without storage still return a reference.
const std::vector<CGPathElement>& CGPath::elements() const {
    static const std::vector<CGPathElement> empty;
    return storage_ ? storage_->elements : empty;
}

std::optional<CGPoint> CGPath::currentPoint() const {
    if (!storage_ || !storage_->hasCurrent) return std::nullopt;
    return storage_->current;
}

// Creates storage on first use, clones it when shared, and edits in place when this path is the
// sole owner. A reference from an earlier call may name the old list once the path has been
// copied, so fetch it again before writing.
CGPath::Storage& CGPath::mutableStorage() {
    if (!storage_)
        storage_ = std::make_shared<Storage>();
    else if (storage_.use_count() > 1)
        storage_ = std::make_shared<Storage>(*storage_);
    return *storage_;
}

CGRect CGPath::boundingBox() const {
    // The limits start inverted, so the first point sets all four. If no element has a point they
    // stay inverted, and the check after the loop returns the null rectangle.
    CGFloat minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& e : elements()) {
        for (int i = 0; i < e.pointCount(); ++i) {
            minX = std::min(minX, e.points[i].x);
            maxX = std::max(maxX, e.points[i].x);
            minY = std::min(minY, e.points[i].y);
            maxY = std::max(maxY, e.points[i].y);
        }
    }
    if (minX > maxX) return CGRectNull;
    return {minX, minY, maxX - minX, maxY - minY};
}

// Casts a ray from the point towards greater x and tallies the edges it meets. For the square
// (0,0), (10,0), (10,10), (0,10) and the point (5,5), only the edge at x = 10 lies to the right,
// giving winding 1 and one crossing, so both rules say inside.
bool CGPath::contains(const CGPoint& point, CGPathFillRule rule) const {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    int winding = 0, crossings = 0;
    for (const auto& line : polylines(elements())) {
        const auto& p = line.points;
        for (size_t i = 0; i < p.size(); ++i) {
            const CGPoint& a = p[i];
            const CGPoint& b = p[(i + 1) % p.size()];  // every subpath counts as closed
            // Half-open in y, so a vertex on the ray is counted once.
            if ((a.y <= point.y) == (b.y <= point.y)) continue;
            // The half-open test has already skipped edges with equal y, so the divisor is not
            // zero.
            const CGFloat x = a.x + (point.y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (x <= point.x) continue;
            ++crossings;
            winding += b.y > a.y ? 1 : -1;
        }
    }
    return rule == CGPathFillRule::winding ? winding != 0 : (crossings % 2) == 1;
}

CGPath CGPath::applying(const CGAffineTransform& transform) const {
    // The copy shares this path's storage until mutableStorage() below clones it, so the source
    // keeps its points.
    CGPath out = *this;
    if (!storage_) return out;
    Storage& s = out.mutableStorage();
    for (auto& e : s.elements)
        for (int i = 0; i < e.pointCount(); ++i) e.points[i] = e.points[i].applying(transform);
    // The current point and subpath start are kept apart from the elements and must be mapped as
    // well, or later additions would start from the old position.
    s.current = s.current.applying(transform);
    s.subpathStart = s.subpathStart.applying(transform);
    return out;
}

CGPath CGPath::flattened() const {
    CGPath out;
    for (const auto& line : polylines(elements())) {
        // Fetched inside the loop, so a path without subpaths gives a result without storage.
        Storage& s = out.mutableStorage();
        s.elements.push_back({CGPathElementType::moveToPoint, {line.points[0]}});
        for (size_t i = 1; i < line.points.size(); ++i)
            s.elements.push_back({CGPathElementType::addLineToPoint, {line.points[i]}});
        if (line.closed) s.elements.push_back({CGPathElementType::closeSubpath, {}});
        s.subpathStart = line.points[0];
        // A closed subpath leaves the current point at its start, as the next element expects.
        s.current = line.closed ? line.points[0] : line.points.back();
        s.hasCurrent = true;
    }
    return out;
}

CGFloat CGPath::length() const {
    CGFloat total = 0;
    for (const auto& line : polylines(elements())) {
        for (size_t i = 1; i < line.points.size(); ++i) total += distance(line.points[i - 1], line.points[i]);
        if (line.closed) total += distance(line.points.back(), line.points.front());
    }
    return total;
}

// Walks the subpaths in the order length() adds them up, with `walked` as the distance covered so
// far. On a closed square of side 10, 0.125 to 0.375 means distances 5 to 15: the second half of
// the first side and the first half of the second, as one open subpath.
CGPath CGPath::trimmed(CGFloat start, CGFloat end) const {
    start = clampFraction(start);
    end = clampFraction(end);
    CGPath out;
    const CGFloat total = length();
    if (end < start || isEmpty()) return out;
    // The full range skips the distance arithmetic, so rounding cannot cut off an end.
    if (start == 0 && end == 1) return flattened();
    const CGFloat from = start * total, to = end * total;
    CGFloat walked = 0;
    for (auto line : polylines(elements())) {
        // Repeating the first point makes the closing segment an ordinary one for the loops below.
        if (line.closed) line.points.push_back(line.points.front());
        CGFloat subpathLength = 0;
        for (size_t i = 1; i < line.points.size(); ++i) subpathLength += distance(line.points[i - 1], line.points[i]);
        if (line.closed && walked >= from && walked + subpathLength <= to) {
            // Wholly inside: kept closed, so its joins stay joins.
            Storage& s = out.mutableStorage();
            s.elements.push_back({CGPathElementType::moveToPoint, {line.points[0]}});
            // Stops before the repeated first point, because closeSubpath draws that segment.
            for (size_t i = 1; i + 1 < line.points.size(); ++i)
                s.elements.push_back({CGPathElementType::addLineToPoint, {line.points[i]}});
            s.elements.push_back({CGPathElementType::closeSubpath, {}});
            s.current = s.subpathStart = line.points[0];
            s.hasCurrent = true;
            // The segment loop below is skipped, so the distance has to be advanced here.
            walked += subpathLength;
            continue;
        }
        bool drawing = false;
        for (size_t i = 1; i < line.points.size(); ++i) {
            const CGPoint a = line.points[i - 1], b = line.points[i];
            const CGFloat piece = distance(a, b);
            const CGFloat segStart = walked, segEnd = walked + piece;
            walked = segEnd;
            // Strict comparisons keep a segment that only touches the range at one end, so equal
            // fractions still give a zero-length line.
            if (segEnd < from || segStart > to) continue;
            // Repeated points make pieces of zero length, which are taken whole to avoid dividing
            // by zero. The max and min hold the cut inside the segment when the range extends past
            // it.
            const CGPoint first = piece > 0 ? lerp(a, b, std::max<CGFloat>(0, (from - segStart) / piece)) : a;
            const CGPoint last = piece > 0 ? lerp(a, b, std::min<CGFloat>(1, (to - segStart) / piece)) : b;
            Storage& s = out.mutableStorage();
            // The range is one unbroken stretch, so the pieces kept from a subpath follow on from
            // each other and need a single move.
            if (!drawing) {
                s.elements.push_back({CGPathElementType::moveToPoint, {first}});
                s.subpathStart = first;
                drawing = true;
            }
            s.elements.push_back({CGPathElementType::addLineToPoint, {last}});
            s.current = last;
            s.hasCurrent = true;
        }
    }
    return out;
}

void CGPath::appendToCairo(cairo_t* cr) const {
    if (!cr) return;
    // Tracked because cairo draws only cubic curves, and converting a quadratic needs its start
    // point.
    CGPoint current{};
    for (const auto& e : elements()) {
        switch (e.type) {
            case CGPathElementType::moveToPoint:
                cairo_move_to(cr, e.points[0].x, e.points[0].y);
                current = e.points[0];
                break;
            case CGPathElementType::addLineToPoint:
                cairo_line_to(cr, e.points[0].x, e.points[0].y);
                current = e.points[0];
                break;
            case CGPathElementType::addQuadCurveToPoint: {
                const CGPoint c1 = lerp(current, e.points[0], 2.0 / 3), c2 = lerp(e.points[1], e.points[0], 2.0 / 3);
                cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, e.points[1].x, e.points[1].y);
                current = e.points[1];
                break;
            }
            case CGPathElementType::addCurveToPoint:
                cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                               e.points[2].y);
                current = e.points[2];
                break;
            case CGPathElementType::closeSubpath: {
                cairo_close_path(cr);
                double x = 0, y = 0;
                // Closing moves cairo's current point back to the subpath's start, so it is read
                // back instead of being remembered here.
                cairo_get_current_point(cr, &x, &y);
                current = {x, y};
                break;
            }
        }
    }
}

bool CGPath::operator==(const CGPath& other) const {
    // Paths sharing storage are equal without a walk through the elements; this also covers two
    // paths that both have none.
    return storage_ == other.storage_ || elements() == other.elements();
}

}  // namespace platform
