#pragma once
// The picker strip's layout: the flow layout (set up by the picker) plus one divider
// between every two neighbouring groups that both hold tiles. Every divider is returned for
// every rectangle asked for; the layout is recomputed at every bounds change.
#include <memory>
#include <optional>
#include <string>

#include "Platform/UIKit/UICollectionViewFlowLayout.h"

namespace brisquel {

class EffectMaterialPickerLayout : public platform::UICollectionViewFlowLayout {
public:
    // The decoration kind of the dividers.
    static constexpr const char* kSectionDividerKind = "SectionDivider";
    static constexpr platform::CGFloat kDividerWidth = 1;
    static constexpr platform::CGFloat kDividerHeight = 35;

    static std::shared_ptr<EffectMaterialPickerLayout> make();
    EffectMaterialPickerLayout() = default;

    std::string className() const override { return "EffectMaterialPickerLayout"; }

    void prepare() override;
    // The flow layout's attributes, then the dividers in boundary order. The divider between
    // sections s - 1 and s has the index path (section 0, item s - 1), lies midway between
    // the two tiles facing each other, is centred on the last tile of s - 1 and sits above
    // the tiles.
    std::optional<AttributesList> layoutAttributesForElementsIn(const platform::CGRect& rect) override;
    bool shouldInvalidateLayoutForBoundsChange(const platform::CGRect& newBounds) override;
};

}  // namespace brisquel
