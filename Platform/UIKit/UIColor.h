#pragma once
// An immutable colour, passed as std::shared_ptr<const UIColor> (null = no colour). The
// components are kept exactly as given, even outside 0...1; drawing clamps them.
#include <memory>
#include <string>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSObject.h"

namespace platform {

class UIColor : public NSObject {
public:
    static std::shared_ptr<const UIColor> make(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    // A grey of brightness `white`.
    static std::shared_ptr<const UIColor> white(CGFloat white, CGFloat alpha);
    static std::shared_ptr<const UIColor> white();
    static std::shared_ptr<const UIColor> black();
    static std::shared_ptr<const UIColor> clear();

    UIColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
        : red_(red), green_(green), blue_(blue), alpha_(alpha) {}

    CGFloat red() const { return red_; }
    CGFloat green() const { return green_; }
    CGFloat blue() const { return blue_; }
    CGFloat alpha() const { return alpha_; }

    std::string className() const override { return "UIColor"; }

private:
    const CGFloat red_, green_, blue_, alpha_;
};

// Same components (both null counts as equal); pointer == is identity.
bool isEqual(const std::shared_ptr<const UIColor>& a, const std::shared_ptr<const UIColor>& b);

}  // namespace platform
