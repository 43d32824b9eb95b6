#pragma once
// A drawing context over a cairo_t, in points with y growing downward: graphics state
// (transform, colours, line settings, alpha, clip) saved and restored as a stack, a
// current path, filling, stroking, clipping and image drawing. Fill and stroke colours are
// separate, as on the platform (Cairo has one source; it is set at each fill or stroke).
// The context holds a reference to the cairo_t for its life.
#include <cairo.h>

#include <vector>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/CoreGraphics/CGPathFillRule.h"

namespace platform {

enum class CGLineCap { butt, round, square };
enum class CGLineJoin { miter, round, bevel };

class CGContext {
public:
    // Draws into `cr` (a reference is taken; the caller keeps its own).
    explicit CGContext(cairo_t* cr);
    ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    cairo_t* cairo() const { return cr_; }

    // Graphics state. restoreGState without a matching save does nothing.
    void saveGState();
    void restoreGState();

    // Transforms applied before the current one (the platform's order).
    void translateBy(CGFloat tx, CGFloat ty);
    void scaleBy(CGFloat sx, CGFloat sy);
    // Clockwise on screen for positive angles.
    void rotateBy(CGFloat angle);
    void concatenate(const CGAffineTransform& transform);
    // The current transform from user space to the target's pixels.
    CGAffineTransform ctm() const;

    void setFillColor(const CGColor& color);
    void setStrokeColor(const CGColor& color);
    CGColor fillColor() const { return state_.fill; }
    CGColor strokeColor() const { return state_.stroke; }
    // Multiplies every fill, stroke and image drawn (clamped to 0...1).
    void setAlpha(CGFloat alpha);
    void setLineWidth(CGFloat width);
    void setLineCap(CGLineCap cap);
    void setLineJoin(CGLineJoin join);
    void setMiterLimit(CGFloat limit);
    // Dash lengths in points from `phase`; an empty list draws solid lines.
    void setLineDash(CGFloat phase, const std::vector<CGFloat>& lengths);
    void setShouldAntialias(bool antialias);

    // The current path (in user space at the time each part is added).
    void beginPath();
    void moveTo(const CGPoint& point);
    void addLineTo(const CGPoint& point);
    void addRect(const CGRect& rect);
    void addEllipseIn(const CGRect& rect);
    void addArcCenter(const CGPoint& center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
    void addPath(const CGPath& path);
    void closePath();
    bool isPathEmpty() const;

    // Fill or stroke the current path and clear it.
    void fillPath(CGPathFillRule rule = CGPathFillRule::winding);
    void fillPathUsing(CGPathFillRule rule) { fillPath(rule); }
    void strokePath();
    void fill(const CGRect& rect);
    void stroke(const CGRect& rect);
    void fillEllipseIn(const CGRect& rect);
    void strokeEllipseIn(const CGRect& rect);
    // Makes the rectangle transparent.
    void clear(const CGRect& rect);

    // Intersects the clip with the current path (and clears it), or with a rectangle.
    void clip(CGPathFillRule rule = CGPathFillRule::winding);
    void clipUsing(CGPathFillRule rule) { clip(rule); }
    void clipTo(const CGRect& rect);

    // The image scaled to fill the rectangle, upright, with Cairo's good filter and edges
    // padded (no transparent fringe inside the rectangle).
    void drawIn(const CGImage& image, const CGRect& rect);

private:
    struct State {
        CGColor fill{0, 0, 0, 1};
        CGColor stroke{0, 0, 0, 1};
        CGFloat alpha = 1;
    };
    cairo_t* cr_;
    State state_;
    std::vector<State> saved_;
};

}  // namespace platform
