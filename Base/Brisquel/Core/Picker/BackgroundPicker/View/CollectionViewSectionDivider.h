#pragma once
// The thin vertical line the picker layout puts between two neighbouring groups of tiles.
#include <memory>
#include <string>

#include "Platform/UIKit/UICollectionReusableView.h"

namespace brisquel {

class CollectionViewSectionDivider : public platform::UICollectionReusableView {
public:
    static std::shared_ptr<CollectionViewSectionDivider> make(const platform::CGRect& frame = platform::CGRectZero);
    // Coloured "#F5F5F5" from the start.
    explicit CollectionViewSectionDivider(const platform::CGRect& frame = platform::CGRectZero);

    std::string className() const override { return "CollectionViewSectionDivider"; }
};

}  // namespace brisquel
