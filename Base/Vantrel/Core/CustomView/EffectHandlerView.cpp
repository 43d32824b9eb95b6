/*
 * Shows a trim handle's image and decides which touches belong to it. The image view is created on
 * first use, so a handle that was never given an image has no subview.
 */
#include "Core/CustomView/EffectHandlerView.h"

#include "Platform/UIKit/UIScreen.h"

namespace vantrel {

using platform::CGFloat;
using platform::CGRect;

std::shared_ptr<EffectHandlerView> EffectHandlerView::make(EffectHandlerType handlerType) {
    return platform::make<EffectHandlerView>(handlerType);
}

EffectHandlerView::EffectHandlerView(EffectHandlerType handlerType)
    : UIView(platform::CGRectZero), handlerType_(handlerType) {}

bool EffectHandlerView::pointInside(const platform::CGPoint& point, const platform::UIEvent* event) const {
    const CGRect b = bounds();
    const auto& i = enlargeInset;
    // The origin moves out by left and top, and the size grows by both sides: bounds of 12 by 40
    // with insets of 10 give a rectangle at (-10, -10) of 32 by 60.
    const CGRect enlarged{b.minX() - i.left, b.minY() - i.top, b.width() + i.left + i.right,
                          b.height() + i.top + i.bottom};
    if (enlarged == b) return UIView::pointInside(point, event);
    return enlarged.contains(point) && !isHidden();
}

const std::shared_ptr<platform::UIImageView>& EffectHandlerView::imageView() {
    if (!imageView_) {
        imageView_ = platform::UIImageView::make(platform::CGRectZero);
        addSubview(imageView_);
    }
    return imageView_;
}

void EffectHandlerView::updateImageImage(std::shared_ptr<const platform::UIImage> image,
                                         std::optional<platform::CGSize> imageSize) {
    if (!image) return;
    imageView()->setImage(image);
    // On dense screens the image reaches one pixel further over the item's edge.
    const CGFloat scale = platform::UIScreen::main()->scale();
    // At scale 3 this is 1.33 points, exactly 4 pixels; at scale 2 it is 1 point, or 2 pixels. The
    // left handle moves right by it and the right handle moves left.
    const CGFloat inset = scale > 2.5 ? 1 / scale + 1 : 1;
    const platform::CGSize size = imageSize.value_or(image->size());
    const CGFloat x = handlerType_ == EffectHandlerType::left ? inset : -inset;
    const CGRect frame{x, 0, size.width, size.height};
    imageView()->setFrame(frame);
    setFrame(frame);
}

}  // namespace vantrel
