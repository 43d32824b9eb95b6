#pragma once
// A layout that flows items into lines. Sections follow one another along the scroll axis,
// each inside its section insets; items fill lines across it (the bounds across, less the
// content insets and the section insets), a new line starting when an item does not fit, lines
// minimumLineSpacing apart and items at least minimumInteritemSpacing apart. A line holding
// one item centres it; otherwise its items spread edge to edge, except on a section's last
// line, which packs from the start. Items are centred along the line's thickness. The content
// size across is the bounds less the content insets; a bounds change that alters it
// invalidates the layout. Per-item and per-section answers of the collection view's delegate
// (UICollectionViewDelegateFlowLayout) replace the layout's own settings.
#include <map>
#include <memory>
#include <optional>

#include "Platform/CoreGraphics/UIEdgeInsets.h"
#include "Platform/UIKit/UICollectionViewLayout.h"

namespace platform {

class UICollectionViewFlowLayout : public UICollectionViewLayout {
public:
    enum class ScrollDirection { vertical, horizontal };

    static std::shared_ptr<UICollectionViewFlowLayout> make();
    UICollectionViewFlowLayout() = default;

    ScrollDirection scrollDirection = ScrollDirection::vertical;
    CGSize itemSize{50, 50};
    CGFloat minimumLineSpacing = 10;
    CGFloat minimumInteritemSpacing = 10;
    UIEdgeInsets sectionInset;

    void prepare() override;
    CGSize collectionViewContentSize() const override { return contentSize_; }
    std::optional<AttributesList> layoutAttributesForElementsIn(const CGRect& rect) override;
    std::shared_ptr<UICollectionViewLayoutAttributes> layoutAttributesForItemAt(const IndexPath& indexPath) override;
    bool shouldInvalidateLayoutForBoundsChange(const CGRect& newBounds) override;

    std::string className() const override { return "UICollectionViewFlowLayout"; }

private:
    CGFloat acrossExtent(const CGRect& bounds) const;

    std::map<IndexPath, std::shared_ptr<UICollectionViewLayoutAttributes>> attributes_;
    CGSize contentSize_;
    std::optional<CGFloat> preparedAcross_;
};

}  // namespace platform
