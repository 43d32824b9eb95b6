#pragma once
// The decorations the host attaches to a picture-in-picture item, drawn over its
// thumbnails: a row of small chips at the top left (an image, a text or both each) and one
// text tip at the bottom left. Chips are made on demand and reused, never removed; unused
// ones are hidden. Main thread only.
#include <memory>
#include <vector>

#include "Core/CustomView/EffectCornerRadiusView.h"
#include "Core/CustomView/VantrelHandleDecorateModel.h"
#include "Core/Model/EffectModel/EffectMediaDecorateItem.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIView.h"

namespace vantrel {

class VantrelHandleDecorateView : public platform::UIView {
public:
    static std::shared_ptr<VantrelHandleDecorateView> make(const platform::CGRect& frame = platform::CGRectZero);
    explicit VantrelHandleDecorateView(const platform::CGRect& frame = platform::CGRectZero);
    void didCreate() override;

    std::string className() const override { return "VantrelHandleDecorateView"; }

    // Shows the record's top-left entries as the chip row; entries with neither image nor
    // text leave a hidden chip that takes no room. A null record hides every chip.
    void updateTopLeftDecoratesDecorateItem(const std::shared_ptr<EffectMediaDecorateItem>& decorateItem);
    // Shows the record's bottom-left text as the tip (an empty text still shows the tip);
    // without a text, or without a record, the tip is hidden.
    void updateBottomLeftTipsDecorateItem(const std::shared_ptr<EffectMediaDecorateItem>& decorateItem);

    // The chips made so far, in row order.
    const std::vector<VantrelHandleDecorateModel>& topLeftContainerViews() const { return topLeftContainerViews_; }
    const std::shared_ptr<EffectCornerRadiusView>& bottomLeftTipsContainerView() const {
        return bottomLeftTipsContainerView_;
    }
    const std::shared_ptr<platform::UILabel>& bottomLeftLabel() const { return bottomLeftLabel_; }

private:
    void setupBottomLeftView();
    void addDecorateView();
    // Fills the chip with the entry and returns the width its constraints give it.
    platform::CGFloat configDecorateView(const VantrelHandleDecorateModel& chip,
                                         const EffectMediaTopLeftDecorateItem& entry);

    std::vector<VantrelHandleDecorateModel> topLeftContainerViews_;
    std::shared_ptr<EffectCornerRadiusView> bottomLeftTipsContainerView_;
    std::shared_ptr<platform::UILabel> bottomLeftLabel_;
};

}  // namespace vantrel
