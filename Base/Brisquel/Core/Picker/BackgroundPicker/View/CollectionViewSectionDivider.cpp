/*
 * A decoration view with no content beyond its background colour, which is set once at
 * construction; its place and size come from the layout's attributes.
 */
#include "Core/Picker/BackgroundPicker/View/CollectionViewSectionDivider.h"

#include "Core/General/UIColorEMExtension.h"

namespace brisquel {

std::shared_ptr<CollectionViewSectionDivider> CollectionViewSectionDivider::make(const platform::CGRect& frame) {
    return platform::make<CollectionViewSectionDivider>(frame);
}

CollectionViewSectionDivider::CollectionViewSectionDivider(const platform::CGRect& frame)
    : UICollectionReusableView(frame) {
    setBackgroundColor(colorWithHex("#F5F5F5"));
}

}  // namespace brisquel
