#include "Core/Layout/VantrelViewLayout.h"

#include "Platform/UIKit/UICollectionView.h"
#include "Platform/UIKit/UIScreen.h"

namespace vantrel {

std::shared_ptr<VantrelViewLayout> VantrelViewLayout::make() { return platform::make<VantrelViewLayout>(); }

VantrelViewLayout::~VantrelViewLayout() {
    if (scrollTimer) scrollTimer->invalidate();
}

VantrelViewLayout::CGFloat VantrelViewLayout::additionalScreenDistance() const {
    return platform::UIScreen::main()->bounds().size.width / 3;
}

std::shared_ptr<VantrelViewLayoutDataSource> VantrelViewLayout::dataSource() const {
    auto view = collectionView();
    if (!view) return nullptr;
    return std::dynamic_pointer_cast<VantrelViewLayoutDataSource>(view->dataSource.lock());
}

std::shared_ptr<VantrelViewLayoutDelegate> VantrelViewLayout::delegate() const {
    auto view = collectionView();
    if (!view) return nullptr;
    return std::dynamic_pointer_cast<VantrelViewLayoutDelegate>(view->delegate.lock());
}

void VantrelViewLayout::prepare() {
    UICollectionViewLayout::prepare();
    allAttributesDictionary.clear();
    sectionFrameDictionary.clear();
    calculatedHeight = 0;
    calculateLayoutAttributes();
    resetGestureRecognizers();
}

VantrelViewLayout::CGSize VantrelViewLayout::collectionViewContentSize() const {
    return {trackWidth + additionalScreenDistance(), calculatedHeight};
}

std::shared_ptr<VantrelViewLayout::Attributes> VantrelViewLayout::layoutAttributesForItemAt(
    const IndexPath& indexPath) {
    auto it = allAttributesDictionary.find(indexPath);
    return it == allAttributesDictionary.end() ? nullptr : it->second;
}

std::optional<VantrelViewLayout::AttributesList> VantrelViewLayout::layoutAttributesForElementsIn(const CGRect& rect) {
    (void)rect;
    AttributesList list;
    list.reserve(allAttributesDictionary.size());
    for (const auto& [indexPath, attributes] : allAttributesDictionary) list.push_back(attributes);
    return list;
}

void VantrelViewLayout::calculateLayoutAttributes() {}

void VantrelViewLayout::resetGestureRecognizers() {}

std::optional<VantrelViewLayout::IndexPath> VantrelViewLayout::indexPathAtPoint(const CGPoint& point) const {
    (void)point;
    return std::nullopt;
}

bool VantrelViewLayout::gestureRecognizerShouldBegin(platform::UIGestureRecognizer& gestureRecognizer) {
    (void)gestureRecognizer;
    return true;
}

void VantrelViewLayout::tapGesture(platform::UIGestureRecognizer& gesture) { (void)gesture; }

void VantrelViewLayout::doubleTapGesture(platform::UIGestureRecognizer& gesture) { (void)gesture; }

void VantrelViewLayout::longPressGesture(platform::UIGestureRecognizer& gesture) { (void)gesture; }

void VantrelViewLayout::beginDraggingGesture(platform::UIGestureRecognizer& gesture) { (void)gesture; }

void VantrelViewLayout::movingDraggingViewGesture(platform::UIGestureRecognizer& gesture) { (void)gesture; }

void VantrelViewLayout::endDraggingGesture(platform::UIGestureRecognizer& gesture) { (void)gesture; }

void VantrelViewLayout::handleAutoScroll() {}

void VantrelViewLayout::calculateAutoScrollDistance(platform::UIGestureRecognizer& gesture) { (void)gesture; }

void VantrelViewLayout::handleAdsorb() {}

std::optional<int64_t> VantrelViewLayout::targetSectionAtPointY(CGFloat y) {
    (void)y;
    return std::nullopt;
}

VantrelViewLayout::CGPoint VantrelViewLayout::constrainedDraggingCenterIntentCenter(const CGPoint& intentCenter) const {
    return intentCenter;
}

VantrelViewLayout::CGFloat VantrelViewLayout::draggingViewCenterYForSection(int64_t section) const {
    (void)section;
    return 0;
}

void VantrelViewLayout::checkDraggingViewPlacableSection(int64_t section) { (void)section; }

}  // namespace vantrel
