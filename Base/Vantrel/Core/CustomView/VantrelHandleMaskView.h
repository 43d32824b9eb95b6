#pragma once
// Shades the two ends of a picture-in-picture item with the colours of its decoration
// record, each mask as wide as the record's time on the editor's scale. While a trim handle
// is dragged, the mask on the dragged side gives way so the two never overlap. Main thread
// only.
#include <memory>

#include "Core/CustomView/VantrelHandleMaskDatasourceDelegate.h"
#include "Core/Model/EffectModel/EffectMediaDecorateItem.h"
#include "Platform/UIKit/UIView.h"

namespace vantrel {

class VantrelHandleMaskView : public platform::UIView {
public:
    static std::shared_ptr<VantrelHandleMaskView> make(const platform::CGRect& frame = platform::CGRectZero);
    explicit VantrelHandleMaskView(const platform::CGRect& frame = platform::CGRectZero);
    void didCreate() override;

    std::string className() const override { return "VantrelHandleMaskView"; }

    std::weak_ptr<VantrelHandleMaskDatasourceDelegate> delegate;

    const std::shared_ptr<platform::UIView>& leftMaskView() const { return leftMaskView_; }
    const std::shared_ptr<platform::UIView>& rightMaskView() const { return rightMaskView_; }

    // Colours and widths of both masks from the record; the colours also without a
    // delegate (then both widths are 0). A null record counts as an empty one.
    void updateDecorateItem(const std::shared_ptr<EffectMediaDecorateItem>& decorateItem);

private:
    void setupViews();

    std::shared_ptr<platform::UIView> leftMaskView_;
    std::shared_ptr<platform::UIView> rightMaskView_;
};

}  // namespace vantrel
