/*
 * Binds a timeline item to a reusable cell by creating a container once and then updating it in
 * place. Configuration takes the scale from the data source and the content from the model, while
 * reuse resets visibility, opacity and highlight and leaves the container in the content view.
 */
#include "Core/Cell/VantrelViewEffectCell.h"

#include "Core/Cell/VantrelContainerViewForType.h"
#include "Core/Cell/VantrelTimelineScaleSource.h"
#include "Platform/UIKit/ConstraintMaker.h"

namespace vantrel {

std::shared_ptr<VantrelViewEffectCell> VantrelViewEffectCell::make(const platform::CGRect& frame) {
    return platform::make<VantrelViewEffectCell>(frame);
}

VantrelViewEffectCell::VantrelViewEffectCell(const platform::CGRect& frame) : UICollectionViewCell(frame) {}

void VantrelViewEffectCell::configModel(const std::shared_ptr<VantrelBaseModel>& model,
                                        const std::shared_ptr<VantrelBaseContainerViewDataSource>& dataSource) {
    if (!model) return;
    platform::CGFloat perThumbWidth = 0;
    platform::CMTime perThumbDuration = platform::CMTime::zero();
    // Casting a null pointer gives null, so a missing data source is handled like one that has no
    // scale.
    if (auto scale = std::dynamic_pointer_cast<VantrelTimelineScaleSource>(dataSource)) {
        perThumbWidth = scale->perThumbWidth();
        perThumbDuration = scale->perThumbDuration();
    }
    // The new scale goes in before the new model. The container's data source is not reassigned
    // here, and the model's kind is not compared with the container's.
    if (containerView) {
        containerView->updatePerThumbWidth(perThumbWidth, perThumbDuration, true);
        containerView->configModel(model);
        return;
    }
    auto container = containerViewForType(model->effectType, perThumbWidth, perThumbDuration);
    container->dataSource = dataSource;
    container->configModel(model);
    contentView()->addSubview(container);
    platform::makeConstraints(container, [](platform::ConstraintMaker& make) { make.edges.equalToSuperview(); });
    containerView = container;
}

void VantrelViewEffectCell::prepareForReuse() {
    UICollectionViewCell::prepareForReuse();
    setHidden(false);
    isShowHighlightView = false;
    if (containerView) {
        containerView->isShowHighlightView = false;
        containerView->updateHighlightState(false);
    }
    setAlpha(1);
    contentView()->setAlpha(1);
}

}  // namespace vantrel
