#pragma once
// The screen: its size in points and its scale (pixels per point). Both are settings here,
// so the host and tests can choose them; images looked up by name follow the scale.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSObject.h"

namespace platform {

class UIScreen : public NSObject {
public:
    static constexpr CGFloat kDefaultScale = 3;
    static constexpr CGRect kDefaultBounds{0, 0, 390, 844};

    // The one screen, created on first use.
    static std::shared_ptr<UIScreen> main();

    UIScreen() = default;

    CGFloat scale() const { return scale_.load(); }
    // A scale that is not a positive finite number is ignored.
    void setScale(CGFloat scale);
    CGRect bounds() const;
    void setBounds(const CGRect& bounds);
    // Back to 390 × 844 points at scale 3.
    void resetToDefaults();

    std::string className() const override { return "UIScreen"; }

private:
    std::atomic<CGFloat> scale_{kDefaultScale};
    mutable std::mutex mutex_;
    CGRect bounds_ = kDefaultBounds;
};

}  // namespace platform
