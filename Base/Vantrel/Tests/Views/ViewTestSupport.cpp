/*
 * Builds the solid images the view tests use and renders a view at one pixel per point.
 */
#include "ViewTestSupport.h"

#include <cstdint>
#include <vector>

#include "Platform/UIKit/Render.h"

namespace vantrel::testing {

std::shared_ptr<const platform::UIImage> solidImage(int width, int height, platform::CGFloat scale) {
    const int w = static_cast<int>(width * scale);
    const int h = static_cast<int>(height * scale);
    // Four bytes per pixel, all 255, give opaque white; widening `w` first keeps the product out
    // of int.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 255);
    auto image = platform::CGImage::makeWithRGBAPixels(w, h, pixels);
    return image ? platform::UIImage::make(*image, scale) : nullptr;
}

std::shared_ptr<const platform::UIImage> renderAtScale1(const std::shared_ptr<platform::UIView>& view) {
    return platform::render(view, 1.0);
}

}  // namespace vantrel::testing
