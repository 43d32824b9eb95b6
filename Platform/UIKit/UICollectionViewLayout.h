#pragma once
// The base of collection-view layouts: prepared before a pass whenever invalid, asked for
// the content size and for the attributes of the elements in a rectangle. The base lays out
// nothing. Decoration views are registered here by kind with a factory (again at every
// preparation is fine: the last registration wins).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/UICollectionReusableView.h"
#include "Platform/UIKit/UICollectionViewLayoutAttributes.h"

namespace platform {

class UICollectionView;

class UICollectionViewLayout : public NSObject {
public:
    using AttributesList = std::vector<std::shared_ptr<UICollectionViewLayoutAttributes>>;

    static std::shared_ptr<UICollectionViewLayout> make();
    UICollectionViewLayout() = default;

    std::shared_ptr<UICollectionView> collectionView() const { return collectionView_.lock(); }

    virtual void prepare() {}
    // Zero in the base.
    virtual CGSize collectionViewContentSize() const { return CGSizeZero; }
    // Empty in the base; a layout may return every element whatever the rectangle (the
    // collection view keeps only those inside its bounds), or none.
    virtual std::optional<AttributesList> layoutAttributesForElementsIn(const CGRect& rect);
    // None in the base.
    virtual std::shared_ptr<UICollectionViewLayoutAttributes> layoutAttributesForItemAt(const IndexPath& indexPath);
    virtual std::shared_ptr<UICollectionViewLayoutAttributes> layoutAttributesForDecorationViewOfKind(
        const std::string& kind, const IndexPath& indexPath);
    // Marks the collection view: it prepares this layout again in its next pass.
    virtual void invalidateLayout();
    // Asked at every bounds change of the collection view; true invalidates. False here.
    virtual bool shouldInvalidateLayoutForBoundsChange(const CGRect& newBounds);

    void registerForDecorationViewOfKind(UICollectionReusableView::Factory factory, const std::string& kind);
    // The factory registered for a decoration kind, or null.
    UICollectionReusableView::Factory decorationViewFactory(const std::string& kind) const;

    std::string className() const override { return "UICollectionViewLayout"; }

private:
    friend class UICollectionView;
    std::weak_ptr<UICollectionView> collectionView_;
    std::map<std::string, UICollectionReusableView::Factory> decorationFactories_;
};

}  // namespace platform
