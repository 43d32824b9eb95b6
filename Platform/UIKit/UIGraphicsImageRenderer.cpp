/*
 * Lets a closure draw into a cairo bitmap and returns the result as an image. imageActions takes
 * its dimensions from pixelSize, creates the surface, makes it the current context while the
 * closure runs, then hands it to a CGImage. A failure at any step gives null.
 */
#include "Platform/UIKit/UIGraphicsImageRenderer.h"

#include <cmath>
#include <memory>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/UIKit/UIImage.h"

namespace platform {

namespace {

// Pops the current context again however the closure leaves.
struct PushedContext {
    explicit PushedContext(CGContext& context) { UIGraphicsPushContext(context); }
    ~PushedContext() { UIGraphicsPopContext(); }
    // A copy would pop the context stack a second time.
    PushedContext(const PushedContext&) = delete;
    PushedContext& operator=(const PushedContext&) = delete;
};

std::optional<int> pixels(CGFloat points, CGFloat scale) {
    if (!std::isfinite(points) || points <= 0) return std::nullopt;
    const CGFloat product = points * scale;
    // Two finite factors can still overflow to infinity.
    if (!std::isfinite(product)) return std::nullopt;
    // Rounds up so partly covered pixels are kept: 10.5 points at scale 3 is 31.5, giving 32.
    const CGFloat whole = std::ceil(product - 1e-9);
    // Checked before the cast, because converting a double outside int's range is undefined. A
    // product below 1e-9 rounds to 0 and is refused here.
    if (whole < 1 || whole > CGImage::kMaxSide) return std::nullopt;
    return static_cast<int>(whole);
}

}  // namespace

std::shared_ptr<UIGraphicsImageRenderer> UIGraphicsImageRenderer::make(CGSize size) {
    return make(size, UIGraphicsImageRendererFormat());
}

std::shared_ptr<UIGraphicsImageRenderer> UIGraphicsImageRenderer::make(CGSize size,
                                                                       const UIGraphicsImageRendererFormat& format) {
    return platform::make<UIGraphicsImageRenderer>(size, format);
}

std::optional<std::pair<int, int>> UIGraphicsImageRenderer::pixelSize() const {
    const CGFloat scale = format_.scale;
    if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
    const auto width = pixels(size_.width, scale), height = pixels(size_.height, scale);
    // Each side already fits kMaxSide; this tests the two together.
    if (!width || !height || !CGImage::isAcceptableSize(*width, *height)) return std::nullopt;
    return std::pair{*width, *height};
}

std::shared_ptr<const UIImage> UIGraphicsImageRenderer::imageActions(const Actions& actions) const {
    const auto size = pixelSize();
    if (!size) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(format_.opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                          size->first, size->second);
    // Cairo reports failure through an error surface rather than null, and that must be destroyed
    // too.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Frees the surface if the closure throws.
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> ownedSurface(surface, cairo_surface_destroy);
    {
        // The scope ends in reverse order: the context is popped first and the cairo_t destroyed
        // last, all before the surface is handed on.
        std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(surface), cairo_destroy);
        cairo_scale(cr.get(), format_.scale, format_.scale);
        CGContext context(cr.get());
        UIGraphicsImageRendererContext rendererContext(context, format_);
        PushedContext pushed(context);
        if (actions) actions(rendererContext);
    }
    // Cairo requires a flush before pixels are read outside its own drawing calls.
    cairo_surface_flush(surface);
    // release gives up local ownership, so the surface is not destroyed twice.
    const auto image = CGImage::makeByAdoptingSurface(ownedSurface.release());
    if (!image) return nullptr;
    return UIImage::make(*image, format_.scale);
}

}  // namespace platform
