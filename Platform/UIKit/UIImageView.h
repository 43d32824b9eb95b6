#pragma once
// A view that shows an image as its layer's contents, placed by the content mode
// (scale-to-fill by default, aspect fit, aspect fill, centre). Its intrinsic size is the
// image's size in points ((0, 0) without one). Aspect-fill overflow is clipped only with
// clipsToBounds. A template image is drawn in the view's tint colour (re-tinted when the
// tint changes). Not interactive by default.
#include <memory>

#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIView.h"

namespace platform {

class UIImageView : public UIView {
public:
    static std::shared_ptr<UIImageView> make(const CGRect& frame = CGRectZero);
    static std::shared_ptr<UIImageView> make(std::shared_ptr<const UIImage> image);

    explicit UIImageView(const CGRect& frame = CGRectZero);

    std::shared_ptr<const UIImage> image() const { return image_; }
    void setImage(std::shared_ptr<const UIImage> image);

    CGSize intrinsicContentSize() const override;
    void tintColorDidChange() override;

    std::string className() const override { return "UIImageView"; }

private:
    void updateContents();

    std::shared_ptr<const UIImage> image_;
};

}  // namespace platform
