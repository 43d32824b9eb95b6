#pragma once
// Where a layout puts one element of a collection view (a cell or a decoration view): its
// frame, stacking order, alpha and hidden flag.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/IndexPath.h"

namespace platform {

class UICollectionViewLayoutAttributes : public NSObject {
public:
    enum class ElementCategory { cell, decorationView };

    // For the cell of an item.
    static std::shared_ptr<UICollectionViewLayoutAttributes> make(const IndexPath& indexPath);
    // For a decoration view of a kind.
    static std::shared_ptr<UICollectionViewLayoutAttributes> make(const std::string& kind, const IndexPath& indexPath);

    UICollectionViewLayoutAttributes(ElementCategory category, std::optional<std::string> kind, const IndexPath& indexPath);

    IndexPath indexPath;
    CGRect frame;
    CGPoint center() const { return {frame.midX(), frame.midY()}; }
    void setCenter(const CGPoint& center);
    CGSize size() const { return frame.size; }
    void setSize(const CGSize& size);
    int64_t zIndex = 0;
    CGFloat alpha = 1;
    bool isHidden = false;

    ElementCategory representedElementCategory() const { return category_; }
    // The decoration kind; none for cells.
    const std::optional<std::string>& representedElementKind() const { return kind_; }

    std::string className() const override { return "UICollectionViewLayoutAttributes"; }

private:
    ElementCategory category_;
    std::optional<std::string> kind_;
};

}  // namespace platform
