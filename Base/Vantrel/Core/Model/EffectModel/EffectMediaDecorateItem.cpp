/*
 * Makes decoration records and duplicates them field by field, so a field added to the class must
 * be added to copy too. The chips' images are shared between both lists, not duplicated.
 */
#include "Core/Model/EffectModel/EffectMediaDecorateItem.h"

namespace vantrel {

std::shared_ptr<EffectMediaDecorateItem> EffectMediaDecorateItem::make() {
    return platform::make<EffectMediaDecorateItem>();
}

std::shared_ptr<EffectMediaDecorateItem> EffectMediaDecorateItem::copy() const {
    auto record = make();
    record->topLeftDecorates = topLeftDecorates;
    record->bottomLeftString = bottomLeftString;
    record->leftMaskColor = leftMaskColor;
    record->leftMaskTime = leftMaskTime;
    record->rightMaskColor = rightMaskColor;
    record->rightMaskTime = rightMaskTime;
    return record;
}

}  // namespace vantrel
