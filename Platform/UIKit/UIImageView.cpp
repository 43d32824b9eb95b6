/*
 * Keeps the layer's contents and contents scale in step with the image. A new image or a changed
 * tint leads to updateContents(), which gives the layer the bitmap itself or, for a template
 * image, a fresh copy filled with the tint. Setting an image also reports a new intrinsic size
 * when the size in points differs.
 */
#include "Platform/UIKit/UIImageView.h"

namespace platform {

std::shared_ptr<UIImageView> UIImageView::make(const CGRect& frame) { return platform::make<UIImageView>(frame); }

std::shared_ptr<UIImageView> UIImageView::make(std::shared_ptr<const UIImage> image) {
    auto view = platform::make<UIImageView>(CGRectZero);
    view->setImage(image);
    // Without an image the frame stays CGRectZero.
    if (image) view->setFrame(CGRect(CGPointZero, image->size()));
    return view;
}

UIImageView::UIImageView(const CGRect& frame) : UIView(frame) { isUserInteractionEnabled = false; }

void UIImageView::setImage(std::shared_ptr<const UIImage> image) {
    // Compares pointers, not pixels: an equal bitmap in another UIImage object still counts as a
    // change.
    if (image == image_) return;
    // Must be read before image_ is replaced, as intrinsicContentSize() is computed from it.
    const CGSize oldSize = intrinsicContentSize();
    image_ = std::move(image);
    updateContents();
    if (!(intrinsicContentSize() == oldSize)) invalidateIntrinsicContentSize();
}

CGSize UIImageView::intrinsicContentSize() const { return image_ ? image_->size() : CGSize{0, 0}; }

void UIImageView::tintColorDidChange() { updateContents(); }

namespace {

// The image's alpha filled with the tint colour.
std::optional<CGImage> tinted(const CGImage& image, const UIColor& tint) {
    // A new image surface starts fully transparent, so pixels the mask leaves out stay clear.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width(), image.height());
    cairo_t* cr = cairo_create(surface);
    setSourceColor(cr, tint.cgColor());
    cairo_mask_surface(cr, image.cairoSurface(), 0, 0);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return CGImage::makeByAdoptingSurface(surface);
}

}  // namespace

void UIImageView::updateContents() {
    if (!image_) {
        layer()->setContents(std::nullopt);
        return;
    }
    if (image_->renderingMode() == UIImage::RenderingMode::alwaysTemplate) {
        auto bitmap = tinted(image_->cgImage(), *tintColor());
        // If no tinted bitmap could be made, the image is shown with its own colours.
        layer()->setContents(bitmap ? bitmap : std::optional<CGImage>(image_->cgImage()));
    } else {
        layer()->setContents(image_->cgImage());
    }
    layer()->setContentsScale(image_->scale());
}

}  // namespace platform
