#pragma once
// One trim handle beside the selected item: an image whose touch area reaches beyond its
// bounds by `enlargeInset`, so the narrow handle is easy to grab. Main thread only.
#include <memory>
#include <optional>

#include "Core/CustomView/EffectHandlerType.h"
#include "Platform/CoreGraphics/UIEdgeInsets.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UIView.h"

namespace vantrel {

class EffectHandlerView : public platform::UIView {
public:
    // A handle of the given side with a zero frame and no enlargement.
    static std::shared_ptr<EffectHandlerView> make(EffectHandlerType handlerType);
    explicit EffectHandlerView(EffectHandlerType handlerType);

    std::string className() const override { return "EffectHandlerView"; }

    // How far the touch area reaches beyond the bounds on each side; set by the owner.
    platform::UIEdgeInsets enlargeInset = platform::UIEdgeInsetsZero;

    // With no enlargement the ordinary test; otherwise inside the enlarged rectangle and
    // only while the handle is shown.
    bool pointInside(const platform::CGPoint& point, const platform::UIEvent* event) const override;

    // Shows `image` at `imageSize` (its own size when none) and sizes the handle to it,
    // shifted by a pixel-aligned inset towards the item so it reaches over the item's edge.
    // Without an image nothing changes.
    void updateImageImage(std::shared_ptr<const platform::UIImage> image,
                          std::optional<platform::CGSize> imageSize = std::nullopt);

private:
    const std::shared_ptr<platform::UIImageView>& imageView();

    EffectHandlerType handlerType_;
    std::shared_ptr<platform::UIImageView> imageView_;
};

}  // namespace vantrel
