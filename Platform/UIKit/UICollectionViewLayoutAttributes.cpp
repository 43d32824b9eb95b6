/*
 * Builds the attributes for cells and decoration views, and moves or resizes them by rewriting
 * frame, from which centre and size are both derived.
 */
#include "Platform/UIKit/UICollectionViewLayoutAttributes.h"

#include <utility>

namespace platform {

std::shared_ptr<UICollectionViewLayoutAttributes> UICollectionViewLayoutAttributes::make(
    const IndexPath& indexPath) {
    return platform::make<UICollectionViewLayoutAttributes>(ElementCategory::cell, std::nullopt, indexPath);
}

std::shared_ptr<UICollectionViewLayoutAttributes> UICollectionViewLayoutAttributes::make(
    const std::string& kind, const IndexPath& indexPath) {
    return platform::make<UICollectionViewLayoutAttributes>(ElementCategory::decorationView, kind, indexPath);
}

UICollectionViewLayoutAttributes::UICollectionViewLayoutAttributes(ElementCategory category,
                                                                   std::optional<std::string> kind,
                                                                   const IndexPath& indexPath)
    : indexPath(indexPath), category_(category), kind_(std::move(kind)) {}

// Keeps the size: a 40 by 20 frame centred on (100, 50) gets its origin at (80, 40).
void UICollectionViewLayoutAttributes::setCenter(const CGPoint& center) {
    const CGSize s = frame.size;
    frame = {center.x - s.width / 2, center.y - s.height / 2, s.width, s.height};
}

void UICollectionViewLayoutAttributes::setSize(const CGSize& size) {
    // The centre must be read before frame is overwritten. Growing that frame to 60 by 40 moves
    // the origin to (70, 30) and leaves the centre at (100, 50).
    const CGPoint c = center();
    frame = {c.x - size.width / 2, c.y - size.height / 2, size.width, size.height};
}

}  // namespace platform
