#pragma once
// An immutable path value: moves, lines, curves and closes in points (y grows downward).
// Copies share one element list; CGMutablePath copies it before its first change
// (copy-on-write), so a path handed to a layer never changes behind its back.
#include <cairo.h>

#include <memory>
#include <optional>
#include <vector>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGPathElement.h"
#include "Platform/CoreGraphics/CGPathFillRule.h"

namespace platform {

class CGPath {
public:
    CGPath() = default;

    const std::vector<CGPathElement>& elements() const;
    bool isEmpty() const { return elements().empty(); }
    // Where the next element starts; none for an empty path. After a close it is the
    // start of the closed subpath.
    std::optional<CGPoint> currentPoint() const;

    // The box of every point of the path, control points included; null for an empty path.
    CGRect boundingBox() const;
    // Whether a filled path covers the point (subpaths closed implicitly). Curves are
    // flattened first; points on an edge follow the half-open crossing rule.
    bool contains(const CGPoint& point, CGPathFillRule rule = CGPathFillRule::winding) const;

    // Every point mapped through the transform.
    CGPath applying(const CGAffineTransform& transform) const;
    // Curves replaced by line segments (chords within about 0.02 point of the curve).
    CGPath flattened() const;
    // The length of the flattened path, closing segments included.
    CGFloat length() const;
    // The part from `start` to `end`, as fractions of length() measured from the first
    // point; both are clamped to [0, 1] (NaN counts as 0), an end before the start gives
    // an empty path. A subpath that lies wholly inside stays closed.
    CGPath trimmed(CGFloat start, CGFloat end) const;

    // Replays the path as the current path of `cr` (appended to what it holds), in cr's
    // user space; quadratic curves become cubic ones.
    void appendToCairo(cairo_t* cr) const;

    // Same elements in the same order.
    bool operator==(const CGPath& other) const;

protected:
    struct Storage {
        std::vector<CGPathElement> elements;
        CGPoint current{};
        CGPoint subpathStart{};
        bool hasCurrent = false;
    };
    const Storage* storage() const { return storage_.get(); }
    // The storage, copied first when another path shares it.
    Storage& mutableStorage();

private:
    std::shared_ptr<Storage> storage_;
};

}  // namespace platform
