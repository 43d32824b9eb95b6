/*
 * Builds a tile in two steps: the constructor only passes on the frame, and didCreate makes the
 * image view, sizes it from thumbnailSize and attaches it.
 */
#include "Core/CustomView/EffectThumbnail/VantrelCell.h"

#include "Platform/UIKit/UIScreen.h"

namespace vantrel {

std::shared_ptr<VantrelCell> VantrelCell::make(const platform::CGRect& frame) {
    return platform::make<VantrelCell>(frame);
}

VantrelCell::VantrelCell(const platform::CGRect& frame) : UIView(frame) {}

void VantrelCell::didCreate() {
    UIView::didCreate();
    thumbnailView = platform::UIImageView::make();
    setupThumbnailView();
}

void VantrelCell::setupThumbnailView() {
    // One device pixel in points: at scale 2, p is 0.5, so a tile 60 wide gets an image view from
    // -0.5 to 60.5.
    const double p = 1 / platform::UIScreen::main()->scale();
    thumbnailView->setFrame(platform::CGRect{-p, 0, thumbnailSize.width + 2 * p, thumbnailSize.height});
    thumbnailView->setContentMode(platform::UIViewContentMode::scaleAspectFill);
    thumbnailView->setClipsToBounds(true);
    addSubview(thumbnailView);
}

}  // namespace vantrel
