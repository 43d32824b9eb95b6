#pragma once
// A path with its drawing settings (line width 1, butt caps, miter joins, non-zero fill),
// filled or stroked into the current drawing context with its colours. A reference type;
// cgPath() hands out the path as an immutable value.
#include <memory>
#include <string>

#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGMutablePath.h"
#include "Platform/CoreGraphics/UIRectCorner.h"
#include "Platform/Foundation/NSObject.h"

namespace platform {

class UIBezierPath : public NSObject {
public:
    static std::shared_ptr<UIBezierPath> make();
    static std::shared_ptr<UIBezierPath> make(const CGRect& rect);
    // Round corners of `cornerRadius`, clamped to half the shorter side.
    static std::shared_ptr<UIBezierPath> make(const CGRect& roundedRect, CGFloat cornerRadius);
    // Only the chosen corners rounded, by cornerRadii.width (as on the platform, the height
    // is not read), clamped to half the shorter side. Starts after the top-left corner and
    // runs clockwise.
    static std::shared_ptr<UIBezierPath> make(const CGRect& roundedRect, UIRectCorner byRoundingCorners,
                                              CGSize cornerRadii);
    // An open arc; clockwise on screen (angles grow toward +y).
    static std::shared_ptr<UIBezierPath> make(const CGPoint& arcCenter, CGFloat radius, CGFloat startAngle,
                                              CGFloat endAngle, bool clockwise);
    static std::shared_ptr<UIBezierPath> make(const CGPath& path);
    static std::shared_ptr<UIBezierPath> makeOvalIn(const CGRect& rect);

    void moveTo(const CGPoint& point) { path_.moveTo(point); }
    void addLineTo(const CGPoint& point) { path_.addLineTo(point); }
    void addCurveTo(const CGPoint& end, const CGPoint& control1, const CGPoint& control2) {
        path_.addCurveTo(end, control1, control2);
    }
    void addQuadCurveTo(const CGPoint& end, const CGPoint& control) { path_.addQuadCurveTo(end, control); }
    void addArcWithCenter(const CGPoint& center, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                          bool clockwise) {
        path_.addArcCenter(center, radius, startAngle, endAngle, clockwise);
    }
    void close() { path_.closeSubpath(); }
    void append(const UIBezierPath& other) { path_.addPath(other.path_); }
    void removeAllPoints() { path_ = CGMutablePath(); }
    void apply(const CGAffineTransform& transform);

    bool isEmpty() const { return path_.isEmpty(); }
    std::optional<CGPoint> currentPoint() const { return path_.currentPoint(); }
    CGRect bounds() const { return path_.boundingBox(); }
    bool contains(const CGPoint& point) const;

    CGPath cgPath() const { return path_; }
    void setCgPath(const CGPath& path) { path_ = CGMutablePath(path); }

    // With the current context's fill colour / stroke colour and this path's settings.
    void fill() const;
    void stroke() const;

    CGFloat lineWidth = 1;
    CGLineCap lineCapStyle = CGLineCap::butt;
    CGLineJoin lineJoinStyle = CGLineJoin::miter;
    bool usesEvenOddFillRule = false;

    std::string className() const override { return "UIBezierPath"; }

private:
    CGMutablePath path_;
};

}  // namespace platform
