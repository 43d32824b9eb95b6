#include "Platform/UIKit/UIImageView.h"

namespace platform {

std::shared_ptr<UIImageView> UIImageView::make(const CGRect& frame) { return platform::make<UIImageView>(frame); }

std::shared_ptr<UIImageView> UIImageView::make(std::shared_ptr<const UIImage> image) {
    auto view = platform::make<UIImageView>(CGRectZero);
    view->setImage(image);
    if (image) view->setFrame(CGRect(CGPointZero, image->size()));
    return view;
}

UIImageView::UIImageView(const CGRect& frame) : UIView(frame) { isUserInteractionEnabled = false; }

void UIImageView::setImage(std::shared_ptr<const UIImage> image) {
    if (image == image_) return;
    const CGSize oldSize = intrinsicContentSize();
    image_ = std::move(image);
    updateContents();
    if (!(intrinsicContentSize() == oldSize)) invalidateIntrinsicContentSize();
}

CGSize UIImageView::intrinsicContentSize() const { return image_ ? image_->size() : CGSize{0, 0}; }

void UIImageView::tintColorDidChange() { updateContents(); }

void UIImageView::updateContents() {
    if (!image_) {
        layer()->setContents(std::nullopt);
        return;
    }
    layer()->setContents(image_->cgImage());
    layer()->setContentsScale(image_->scale());
}

}  // namespace platform
