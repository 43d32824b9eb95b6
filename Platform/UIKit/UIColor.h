#pragma once
// An immutable colour, passed as std::shared_ptr<const UIColor> (null = no colour). The
// components are kept exactly as given, even outside 0...1; drawing clamps them. Every
// colour has an RGB form (there are no pattern colours), so the component getters always
// succeed.
#include <memory>
#include <string>

#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSObject.h"

namespace platform {

class Bundle;

class UIColor : public NSObject {
public:
    static std::shared_ptr<const UIColor> make(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    // From hue (turns; taken modulo 1), saturation and brightness, converted to RGB without
    // clamping.
    static std::shared_ptr<const UIColor> makeHue(CGFloat hue, CGFloat saturation, CGFloat brightness, CGFloat alpha);
    // The colour of a CGColor's components.
    static std::shared_ptr<const UIColor> make(const CGColor& color);
    // A colour of the bundle's "Colors.json" (an object of name → "#RRGGBB" or "#RRGGBBAA");
    // a null bundle means Bundle::main(). None for a missing or unreadable file, a missing
    // name, a malformed value, or a name that is empty or holds "/", ".." or a NUL.
    static std::shared_ptr<const UIColor> makeNamed(const std::string& name,
                                                    const std::shared_ptr<const Bundle>& bundle = nullptr);

    // A grey of brightness `white`.
    static std::shared_ptr<const UIColor> white(CGFloat white, CGFloat alpha);
    static std::shared_ptr<const UIColor> white();
    static std::shared_ptr<const UIColor> black();
    static std::shared_ptr<const UIColor> clear();
    // 0.5 grey.
    static std::shared_ptr<const UIColor> gray();
    // Pure red (the platform's red class colour; red() is the component getter).
    static std::shared_ptr<const UIColor> redColor();
    // 0, 122, 255 of 255.
    static std::shared_ptr<const UIColor> systemBlue();

    UIColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
        : red_(red), green_(green), blue_(blue), alpha_(alpha) {}

    CGFloat red() const { return red_; }
    CGFloat green() const { return green_; }
    CGFloat blue() const { return blue_; }
    CGFloat alpha() const { return alpha_; }

    std::shared_ptr<const UIColor> withAlphaComponent(CGFloat alpha) const;
    // The components through nullable out-pointers; always true.
    bool getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const;
    // Hue (0 ≤ h < 1), saturation and brightness of the RGB components as stored; always
    // true. Greys have hue and saturation 0.
    bool getHue(CGFloat* hue, CGFloat* saturation, CGFloat* brightness, CGFloat* alpha) const;
    CGColor cgColor() const { return {red_, green_, blue_, alpha_}; }

    // Make this the fill or stroke colour of the current drawing context (nothing without one).
    void setFill() const;
    void setStroke() const;
    // Both at once.
    void set() const;

    std::string className() const override { return "UIColor"; }

private:
    const CGFloat red_, green_, blue_, alpha_;
};

// Same components (both null counts as equal); pointer == is identity.
bool isEqual(const std::shared_ptr<const UIColor>& a, const std::shared_ptr<const UIColor>& b);

}  // namespace platform
