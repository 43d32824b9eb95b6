#pragma once
// The decorations of one item: top-left chips, a bottom-left text and the colour masks
// over its start and end.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Model/EffectModel/EffectMediaTopLeftDecorateItem.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIColor.h"

namespace vantrel {

class EffectMediaDecorateItem : public platform::NSObject {
public:
    static std::shared_ptr<EffectMediaDecorateItem> make();
    EffectMediaDecorateItem() = default;

    // A new record with the same values: the chip list is duplicated, the colours shared.
    std::shared_ptr<EffectMediaDecorateItem> copy() const;

    std::string className() const override { return "EffectMediaDecorateItem"; }

    std::vector<EffectMediaTopLeftDecorateItem> topLeftDecorates;
    std::optional<std::string> bottomLeftString;
    std::shared_ptr<const platform::UIColor> leftMaskColor;
    platform::CMTime leftMaskTime = platform::CMTime::zero();
    std::shared_ptr<const platform::UIColor> rightMaskColor;
    platform::CMTime rightMaskTime = platform::CMTime::zero();
};

}  // namespace vantrel
