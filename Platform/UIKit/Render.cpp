/*
 * Draws a view or layer tree into a bitmap and returns it as an image. The view overload settles
 * layout and display first, then passes its layer to the layer overload, which sizes a Cairo
 * surface in pixels and draws in points.
 */
#include "Platform/UIKit/Render.h"

#include <cmath>

#include "Platform/Dispatch/MainThread.h"
#include "Platform/UIKit/UIScreen.h"

namespace platform {

std::shared_ptr<const UIImage> render(const std::shared_ptr<UIView>& view, std::optional<CGFloat> scale) {
    if (!view) return nullptr;
    assertMainThread();
    // One round can leave views marked for layout again, so rounds repeat until no view in the
    // subtree is marked. The limit ends a tree that keeps marking itself.
    for (int round = 0; round < UIView::kMaxLayoutRounds; ++round) {
        view->layoutIfNeeded();
        view->layer()->displayTreeIfNeeded();
        bool marked = false;
        std::function<void(const UIView&)> check = [&](const UIView& v) {
            marked = marked || v.needsLayout();
            for (auto& child : v.subviews()) check(*child);
        };
        check(*view);
        if (!marked) break;
    }
    return render(view->layer(), scale);
}

std::shared_ptr<const UIImage> render(const std::shared_ptr<CALayer>& layer, std::optional<CGFloat> scale) {
    if (!layer) return nullptr;
    assertMainThread();
    layer->displayTreeIfNeeded();
    const CGFloat s = scale.value_or(UIScreen::main()->scale());
    const CGRect b = layer->bounds();
    if (!(std::isfinite(s) && s > 0 && std::isfinite(b.width()) && std::isfinite(b.height()))) return nullptr;
    // The tiny subtraction keeps rounding noise from adding a pixel: 100.0000000001 gives 100,
    // while 100.5 gives 101.
    const double pw = std::ceil(b.width() * s - 1e-9), ph = std::ceil(b.height() * s - 1e-9);
    if (!(pw >= 1 && ph >= 1) || !CGImage::isAcceptableSize(static_cast<int64_t>(pw), static_cast<int64_t>(ph)))
        return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pw), static_cast<int>(ph));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, s, s);
    // Moves a bounds origin other than zero to the bitmap's corner.
    cairo_translate(cr, -b.minX(), -b.minY());
    layer->renderIn(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto image = CGImage::makeByAdoptingSurface(surface);
    if (!image) return nullptr;
    return UIImage::make(*image, s);
}

}  // namespace platform
