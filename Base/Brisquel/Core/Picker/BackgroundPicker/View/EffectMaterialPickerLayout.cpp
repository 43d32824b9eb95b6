/*
 * Extends the flow layout's answer with one line per boundary between adjacent non-empty sections.
 * Counts are read from the collection view and tile frames from the flow layout at each call, so
 * no divider state is kept here. The kind string registered in prepare must match the one on the
 * attributes, because the collection view uses it to find the view class.
 */
#include "Core/Picker/BackgroundPicker/View/EffectMaterialPickerLayout.h"

#include "Core/Picker/BackgroundPicker/View/CollectionViewSectionDivider.h"
#include "Platform/UIKit/UICollectionView.h"

namespace brisquel {

using platform::IndexPath;
using platform::UICollectionViewLayoutAttributes;

std::shared_ptr<EffectMaterialPickerLayout> EffectMaterialPickerLayout::make() {
    return platform::make<EffectMaterialPickerLayout>();
}

void EffectMaterialPickerLayout::prepare() {
    UICollectionViewFlowLayout::prepare();
    registerForDecorationViewOfKind(platform::UICollectionReusableView::viewClass<CollectionViewSectionDivider>(),
                                    kSectionDividerKind);
}

std::optional<EffectMaterialPickerLayout::AttributesList> EffectMaterialPickerLayout::layoutAttributesForElementsIn(
    const platform::CGRect& rect) {
    auto attributes = UICollectionViewFlowLayout::layoutAttributesForElementsIn(rect);
    if (!attributes) return std::nullopt;
    auto collectionView = this->collectionView();
    if (!collectionView) return attributes;
    const int64_t sections = collectionView->numberOfSections();
    if (sections < 2) return attributes;

    for (int64_t section = 1; section < sections; ++section) {
        const int64_t previousCount = collectionView->numberOfItemsInSection(section - 1);
        const int64_t count = collectionView->numberOfItemsInSection(section);
        // An empty section loses the lines on both its sides: with counts 3, 0, 2 neither boundary
        // gets a divider.
        if (previousCount < 1 || count < 1) continue;
        auto last = layoutAttributesForItemAt(IndexPath{section - 1, previousCount - 1});
        auto first = layoutAttributesForItemAt(IndexPath{section, 0});
        if (!last || !first) continue;

        auto divider = UICollectionViewLayoutAttributes::make(kSectionDividerKind, IndexPath{0, section - 1});
        // With the last tile ending at x 60 and the next starting at 80, the line's left edge is
        // at 70; a tile centred at y 25 puts its top at 25 - 17.5 = 7.5.
        divider->frame = platform::CGRect{(last->frame.maxX() + first->frame.minX()) * 0.5,
                                          last->frame.midY() - kDividerHeight * 0.5, kDividerWidth, kDividerHeight};
        divider->zIndex = 1;
        attributes->push_back(divider);
    }
    return attributes;
}

bool EffectMaterialPickerLayout::shouldInvalidateLayoutForBoundsChange(const platform::CGRect& newBounds) {
    (void)newBounds;
    // Scrolling moves the bounds origin, so it invalidates the layout as well as a resize does.
    return true;
}

}  // namespace brisquel
