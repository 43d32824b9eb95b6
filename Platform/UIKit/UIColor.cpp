#include "Platform/UIKit/UIColor.h"

namespace platform {

std::shared_ptr<const UIColor> UIColor::make(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    return platform::make<UIColor>(red, green, blue, alpha);
}

std::shared_ptr<const UIColor> UIColor::white(CGFloat white, CGFloat alpha) {
    return make(white, white, white, alpha);
}

std::shared_ptr<const UIColor> UIColor::white() {
    static const auto color = make(1, 1, 1, 1);
    return color;
}

std::shared_ptr<const UIColor> UIColor::black() {
    static const auto color = make(0, 0, 0, 1);
    return color;
}

std::shared_ptr<const UIColor> UIColor::clear() {
    static const auto color = make(0, 0, 0, 0);
    return color;
}

bool isEqual(const std::shared_ptr<const UIColor>& a, const std::shared_ptr<const UIColor>& b) {
    if (!a || !b) return !a && !b;
    return a->red() == b->red() && a->green() == b->green() && a->blue() == b->blue() &&
           a->alpha() == b->alpha();
}

}  // namespace platform
