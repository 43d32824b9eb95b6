/*
 * Holds the one shared screen, with an atomic scale and mutex-guarded bounds, so that no reader
 * sees a half-written rectangle.
 */
#include "Platform/UIKit/UIScreen.h"

#include <cmath>

namespace platform {

std::shared_ptr<UIScreen> UIScreen::main() {
    static const std::shared_ptr<UIScreen> screen = make<UIScreen>();
    return screen;
}

void UIScreen::setScale(CGFloat scale) {
    if (std::isfinite(scale) && scale > 0) scale_.store(scale);
}

CGRect UIScreen::bounds() const {
    std::lock_guard lock(mutex_);
    return bounds_;
}

void UIScreen::setBounds(const CGRect& bounds) {
    std::lock_guard lock(mutex_);
    bounds_ = bounds;
}

void UIScreen::resetToDefaults() {
    scale_.store(kDefaultScale);
    // setBounds() locks mutex_ itself, so the mutex must not be held here.
    setBounds(kDefaultBounds);
}

}  // namespace platform
