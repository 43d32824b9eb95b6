/*
 * Works out the frames of all items in one pass and answers later queries from the stored result.
 * prepare() fills attributes_, contentSize_ and preparedAcross_ together, and the lookups read
 * them as they stand, so they are only as fresh as the last preparation. The bounds check compares
 * against preparedAcross_, which lets plain scrolling keep the prepared frames.
 */
#include "Platform/UIKit/UICollectionViewFlowLayout.h"

#include <algorithm>
#include <vector>

#include "Platform/UIKit/UICollectionView.h"
#include "Platform/UIKit/UICollectionViewDelegateFlowLayout.h"

namespace platform {

std::shared_ptr<UICollectionViewFlowLayout> UICollectionViewFlowLayout::make() {
    return platform::make<UICollectionViewFlowLayout>();
}

// The length available to lines, at right angles to scrolling, never below 0. A vertical layout
// 320 wide with content insets of 10 left and right gets 300. Insets count as zero when no
// collection view is attached.
CGFloat UICollectionViewFlowLayout::acrossExtent(const CGRect& bounds) const {
    auto view = collectionView();
    const UIEdgeInsets inset = view ? view->adjustedContentInset() : UIEdgeInsets{};
    if (scrollDirection == ScrollDirection::vertical) return std::max<CGFloat>(0, bounds.width() - inset.left - inset.right);
    return std::max<CGFloat>(0, bounds.height() - inset.top - inset.bottom);
}

void UICollectionViewFlowLayout::prepare() {
    UICollectionViewLayout::prepare();
    // Old results go before the view check, so a detached layout ends up with no items and a zero
    // size.
    attributes_.clear();
    contentSize_ = CGSizeZero;
    auto view = collectionView();
    if (!view) {
        preparedAcross_.reset();
        return;
    }
    const bool vertical = scrollDirection == ScrollDirection::vertical;
    const CGFloat across = acrossExtent(view->bounds());
    preparedAcross_ = across;
    // The locked pointer keeps the delegate alive through the whole loop. It is null if there is
    // no delegate or it has another type, and the layout's own settings then apply.
    auto flowDelegate = std::dynamic_pointer_cast<UICollectionViewDelegateFlowLayout>(view->delegate.lock());

    // Positions are computed as (along, across) and turned into frames at the end.
    auto frameOf = [&](CGFloat along, CGFloat acrossPos, CGSize size) {
        return vertical ? CGRect{acrossPos, along, size.width, size.height}
                        : CGRect{along, acrossPos, size.width, size.height};
    };
    auto alongSize = [&](CGSize s) { return vertical ? s.height : s.width; };
    auto acrossSize = [&](CGSize s) { return vertical ? s.width : s.height; };

    CGFloat along = 0;
    const int64_t sections = view->numberOfSections();
    for (int64_t section = 0; section < sections; ++section) {
        UIEdgeInsets inset = sectionInset;
        CGFloat lineSpacing = minimumLineSpacing;
        CGFloat interitem = minimumInteritemSpacing;
        if (flowDelegate) {
            if (auto v = flowDelegate->collectionViewLayoutInsetForSectionAt(*view, *this, section)) inset = *v;
            if (auto v = flowDelegate->collectionViewLayoutMinimumLineSpacingForSectionAt(*view, *this, section))
                lineSpacing = *v;
            if (auto v = flowDelegate->collectionViewLayoutMinimumInteritemSpacingForSectionAt(*view, *this, section))
                interitem = *v;
        }
        const CGFloat alongStart = vertical ? inset.top : inset.left;
        const CGFloat alongEnd = vertical ? inset.bottom : inset.right;
        const CGFloat acrossStart = vertical ? inset.left : inset.top;
        const CGFloat acrossEnd = vertical ? inset.right : inset.bottom;
        // Goes negative when the section insets exceed the extent; with spacing of 0 or more, each
        // item then lands on its own line.
        const CGFloat available = across - acrossStart - acrossEnd;

        const int64_t count = view->numberOfItemsInSection(section);
        std::vector<CGSize> sizes;
        sizes.reserve(static_cast<size_t>(count));
        for (int64_t item = 0; item < count; ++item) {
            CGSize size = itemSize;
            if (flowDelegate)
                if (auto v = flowDelegate->collectionViewLayoutSizeForItemAt(*view, *this, {section, item})) size = *v;
            sizes.push_back({std::max<CGFloat>(0, size.width), std::max<CGFloat>(0, size.height)});
        }
        // Lines: [first, last) item ranges.
        std::vector<std::pair<int64_t, int64_t>> lines;
        int64_t first = 0;
        CGFloat used = 0;
        for (int64_t item = 0; item < count; ++item) {
            const CGFloat s = acrossSize(sizes[static_cast<size_t>(item)]);
            // Testing item > first gives each line at least one item, so one wider than the line
            // still gets placed. With 300 available, items of 90 and spacing 10, used grows 90,
            // 190, 290; a fourth item would need 390 and opens a new line.
            if (item > first && used + interitem + s > available) {
                lines.push_back({first, item});
                first = item;
                used = s;
            } else {
                used = item == first ? s : used + interitem + s;
            }
        }
        // Closes the line still open after the loop. An empty section has no lines but still adds
        // its insets to the length.
        if (count > 0) lines.push_back({first, count});

        along += alongStart;
        for (size_t l = 0; l < lines.size(); ++l) {
            const auto [begin, end] = lines[l];
            CGFloat thickness = 0, total = 0;
            for (int64_t i = begin; i < end; ++i) {
                thickness = std::max(thickness, alongSize(sizes[static_cast<size_t>(i)]));
                total += acrossSize(sizes[static_cast<size_t>(i)]);
            }
            const int64_t n = end - begin;
            const bool lastLine = l + 1 == lines.size();
            CGFloat position = acrossStart;
            CGFloat gap = interitem;
            // Handling one item first also keeps n - 1 from being zero in the division below. An
            // item too wide for the line overhangs equally on both sides.
            if (n == 1) {
                position = acrossStart + (available - total) / 2;
            } else if (!lastLine) {
                // Three items of 90 in 300 get a gap of (300 - 270) / 2 = 15. The line-breaking
                // test ensures this is not less than interitem, apart from rounding.
                gap = (available - total) / static_cast<CGFloat>(n - 1);
            }
            for (int64_t i = begin; i < end; ++i) {
                const CGSize size = sizes[static_cast<size_t>(i)];
                const CGFloat offsetAlong = (thickness - alongSize(size)) / 2;
                auto attributes = UICollectionViewLayoutAttributes::make({section, i});
                attributes->frame = frameOf(along + offsetAlong, position, size);
                attributes_[{section, i}] = attributes;
                position += acrossSize(size) + gap;
            }
            along += thickness;
            if (!lastLine) along += lineSpacing;
        }
        along += alongEnd;
    }
    // The across size is the full extent, section insets included, even if the items fill less of
    // it.
    contentSize_ = vertical ? CGSize{across, along} : CGSize{along, across};
}

std::optional<UICollectionViewLayout::AttributesList> UICollectionViewFlowLayout::layoutAttributesForElementsIn(
    const CGRect& rect) {
    // Scans all stored items, so the cost grows with the item count and not with the rectangle. No
    // match gives an empty list, not nullopt.
    AttributesList out;
    for (auto& [path, attributes] : attributes_)
        if (attributes->frame.intersects(rect)) out.push_back(attributes);
    return out;
}

// Hands out the stored object itself, so a caller's change to it lasts until the next preparation.
std::shared_ptr<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForItemAt(
    const IndexPath& indexPath) {
    auto it = attributes_.find(indexPath);
    return it == attributes_.end() ? nullptr : it->second;
}

// False before the first preparation, as there is nothing to compare with. For a vertical layout a
// change of height alone does not count.
bool UICollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const CGRect& newBounds) {
    if (!preparedAcross_) return false;
    return acrossExtent(newBounds) != *preparedAcross_;
}

}  // namespace platform
