/*
 * Builds paths for rectangles, rounded rectangles, arcs and ovals, and draws them into the current
 * graphics context. The factories start from an empty path object and add segments to its path_,
 * which fill(), stroke() and contains() later read together with the public drawing settings.
 * Drawing needs a current context and does nothing without one.
 */
#include "Platform/UIKit/UIBezierPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Platform/UIKit/UIGraphicsImageRendererContext.h"

namespace platform {

namespace {

constexpr CGFloat kPi = std::numbers::pi;

// Keeps opposite arcs from overlapping: a radius of 40 on a 100 by 30 rectangle becomes 15. NaN,
// infinite, zero and negative radii give 0, which means square corners.
CGFloat clampedRadius(CGFloat radius, const CGRect& rect) {
    if (!std::isfinite(radius) || radius <= 0) return 0;
    return std::min(radius, std::min(rect.width(), rect.height()) / 2);
}

}  // namespace

std::shared_ptr<UIBezierPath> UIBezierPath::make() { return platform::make<UIBezierPath>(); }

std::shared_ptr<UIBezierPath> UIBezierPath::make(const CGRect& rect) {
    auto path = make();
    path->path_.addRect(rect);
    return path;
}

std::shared_ptr<UIBezierPath> UIBezierPath::make(const CGRect& roundedRect, CGFloat cornerRadius) {
    return make(roundedRect, UIRectCorner::allCorners, {cornerRadius, cornerRadius});
}

std::shared_ptr<UIBezierPath> UIBezierPath::make(const CGRect& roundedRect, UIRectCorner byRoundingCorners,
                                                 CGSize cornerRadii) {
    auto path = make();
    // A null rectangle has no usable edges, so the result is an empty path.
    if (roundedRect.isNull()) return path;
    const CGRect r = roundedRect.standardized();
    const CGFloat radius = clampedRadius(cornerRadii.width, r);
    auto corner = [&](UIRectCorner c) { return platform::contains(byRoundingCorners, c) ? radius : CGFloat(0); };
    const CGFloat tl = corner(UIRectCorner::topLeft), tr = corner(UIRectCorner::topRight);
    const CGFloat bl = corner(UIRectCorner::bottomLeft), br = corner(UIRectCorner::bottomRight);
    CGMutablePath& p = path->path_;
    // Each edge stops one radius short of its corner, exactly where the next arc begins. With a
    // radius of 0 the edge runs to the corner itself and the arc is skipped.
    p.moveTo({r.minX() + tl, r.minY()});
    p.addLineTo({r.maxX() - tr, r.minY()});
    // Angles grow toward +y, so -kPi / 2 points up and 0 points right; the four arcs each continue
    // from the angle where the previous one ended.
    if (tr > 0) p.addArcCenter({r.maxX() - tr, r.minY() + tr}, tr, -kPi / 2, 0, true);
    p.addLineTo({r.maxX(), r.maxY() - br});
    if (br > 0) p.addArcCenter({r.maxX() - br, r.maxY() - br}, br, 0, kPi / 2, true);
    p.addLineTo({r.minX() + bl, r.maxY()});
    if (bl > 0) p.addArcCenter({r.minX() + bl, r.maxY() - bl}, bl, kPi / 2, kPi, true);
    p.addLineTo({r.minX(), r.minY() + tl});
    if (tl > 0) p.addArcCenter({r.minX() + tl, r.minY() + tl}, tl, kPi, 3 * kPi / 2, true);
    p.closeSubpath();
    return path;
}

std::shared_ptr<UIBezierPath> UIBezierPath::make(const CGPoint& arcCenter, CGFloat radius, CGFloat startAngle,
                                                 CGFloat endAngle, bool clockwise) {
    auto path = make();
    path->path_.addArcCenter(arcCenter, radius, startAngle, endAngle, clockwise);
    return path;
}

std::shared_ptr<UIBezierPath> UIBezierPath::make(const CGPath& cgPath) {
    auto path = make();
    path->setCgPath(cgPath);
    return path;
}

std::shared_ptr<UIBezierPath> UIBezierPath::makeOvalIn(const CGRect& rect) {
    auto path = make();
    path->path_.addEllipseIn(rect);
    return path;
}

void UIBezierPath::apply(const CGAffineTransform& transform) { path_ = CGMutablePath(path_.applying(transform)); }

bool UIBezierPath::contains(const CGPoint& point) const {
    return path_.contains(point, usesEvenOddFillRule ? CGPathFillRule::evenOdd : CGPathFillRule::winding);
}

void UIBezierPath::fill() const {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    // The saved state keeps line width, cap and join changes from leaking to the caller.
    // beginPath() is still needed, because segments already in the context's path would otherwise
    // be painted too.
    context->saveGState();
    context->beginPath();
    context->addPath(path_);
    context->fillPath(usesEvenOddFillRule ? CGPathFillRule::evenOdd : CGPathFillRule::winding);
    context->restoreGState();
}

void UIBezierPath::stroke() const {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    context->saveGState();
    context->beginPath();
    context->addPath(path_);
    context->setLineWidth(lineWidth);
    context->setLineCap(lineCapStyle);
    context->setLineJoin(lineJoinStyle);
    context->strokePath();
    context->restoreGState();
}

}  // namespace platform
