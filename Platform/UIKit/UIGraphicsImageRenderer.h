#pragma once
// Draws a bitmap image with a closure. The bitmap is ceil(width × scale) × ceil(height ×
// scale) pixels, user space scaled so the closure draws in points, and it is the current
// context while the closure runs. The image has the format's scale. A size that is zero,
// negative or not finite, a scale that is not a positive finite number, or a bitmap over
// the image limits gives none, and the closure is not called.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIGraphicsImageRendererContext.h"
#include "Platform/UIKit/UIGraphicsImageRendererFormat.h"

namespace platform {

class UIImage;

class UIGraphicsImageRenderer : public NSObject {
public:
    using Actions = std::function<void(UIGraphicsImageRendererContext&)>;

    // The default format: the main screen's scale, not opaque.
    static std::shared_ptr<UIGraphicsImageRenderer> make(CGSize size);
    static std::shared_ptr<UIGraphicsImageRenderer> make(CGSize size, const UIGraphicsImageRendererFormat& format);

    UIGraphicsImageRenderer(CGSize size, const UIGraphicsImageRendererFormat& format)
        : size_(size), format_(format) {}

    CGSize size() const { return size_; }
    const UIGraphicsImageRendererFormat& format() const { return format_; }

    // The bitmap's pixel width and height by the rule above; none when no image can be made.
    // Products within 1e-9 above a whole number count as that number, so 0.1 × 30 is 3.
    std::optional<std::pair<int, int>> pixelSize() const;

    std::shared_ptr<const UIImage> imageActions(const Actions& actions) const;

    std::string className() const override { return "UIGraphicsImageRenderer"; }

private:
    const CGSize size_;
    const UIGraphicsImageRendererFormat format_;
};

}  // namespace platform
