/*
 * Gives the neutral answers a concrete layout overrides, passes invalidation on to the collection
 * view and keeps decoration factories in a map by kind.
 */
#include "Platform/UIKit/UICollectionViewLayout.h"

#include <utility>

#include "Platform/UIKit/UICollectionView.h"

namespace platform {

std::shared_ptr<UICollectionViewLayout> UICollectionViewLayout::make() {
    return platform::make<UICollectionViewLayout>();
}

std::optional<UICollectionViewLayout::AttributesList> UICollectionViewLayout::layoutAttributesForElementsIn(
    const CGRect& rect) {
    (void)rect;
    // An engaged but empty list, which callers can tell apart from nullopt.
    return AttributesList{};
}

std::shared_ptr<UICollectionViewLayoutAttributes> UICollectionViewLayout::layoutAttributesForItemAt(
    const IndexPath& indexPath) {
    (void)indexPath;
    return nullptr;
}

std::shared_ptr<UICollectionViewLayoutAttributes> UICollectionViewLayout::layoutAttributesForDecorationViewOfKind(
    const std::string& kind, const IndexPath& indexPath) {
    (void)kind;
    (void)indexPath;
    return nullptr;
}

// Does nothing when no living collection view is attached, because the weak reference then locks
// to null.
void UICollectionViewLayout::invalidateLayout() {
    if (auto view = collectionView()) view->layoutWasInvalidated();
}

bool UICollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const CGRect& newBounds) {
    (void)newBounds;
    return false;
}

void UICollectionViewLayout::registerForDecorationViewOfKind(UICollectionReusableView::Factory factory,
                                                             const std::string& kind) {
    // Passing an empty factory withdraws the kind's registration, so the map holds only callable
    // factories.
    if (factory)
        decorationFactories_[kind] = std::move(factory);
    else
        decorationFactories_.erase(kind);
}

UICollectionReusableView::Factory UICollectionViewLayout::decorationViewFactory(const std::string& kind) const {
    // Looking up with find leaves the map unchanged for an unknown kind, where operator[] would
    // insert an entry.
    auto it = decorationFactories_.find(kind);
    return it == decorationFactories_.end() ? nullptr : it->second;
}

}  // namespace platform
