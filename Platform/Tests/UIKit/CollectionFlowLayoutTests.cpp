// The flow layout: lines across the scroll axis, sections along it, delegate answers per
// section and item, and its content size.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Platform/UIKit/UICollectionView.h"
#include "Platform/UIKit/UICollectionViewDelegateFlowLayout.h"
#include "Platform/UIKit/UICollectionViewFlowLayout.h"
#include "TouchTestFixture.h"

namespace platform {
namespace {

// The size of counts is the number of sections and each entry that section's item count. The index
// is not checked, so a section must exist before it is asked for.
class Source : public UICollectionViewDataSource {
public:
    std::vector<int64_t> counts;
    int64_t numberOfSectionsIn(UICollectionView&) override { return static_cast<int64_t>(counts.size()); }
    int64_t collectionViewNumberOfItemsInSection(UICollectionView&, int64_t s) override {
        return counts[static_cast<size_t>(s)];
    }
    std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAt(UICollectionView& v, const IndexPath& p) override {
        return v.dequeueReusableCellWithReuseIdentifier("cell", p);
    }
};

// Section insets and line spacing per section, as a picker strip answers them.
class StripDelegate : public UICollectionViewDelegateFlowLayout {
public:
    // A section without an entry answers nullopt, which makes the layout fall back on its own
    // minimumLineSpacing.
    std::map<int64_t, CGFloat> lineSpacing;
    std::optional<UIEdgeInsets> collectionViewLayoutInsetForSectionAt(UICollectionView&, UICollectionViewLayout&,
                                                                      int64_t section) override {
        // Sections after the first get 16 points on their left, which separates them from the
        // section before.
        return UIEdgeInsets{0, section == 0 ? 0.0 : 16.0, 0, 0};
    }
    std::optional<CGFloat> collectionViewLayoutMinimumLineSpacingForSectionAt(UICollectionView&, UICollectionViewLayout&,
                                                                              int64_t section) override {
        auto it = lineSpacing.find(section);
        if (it == lineSpacing.end()) return std::nullopt;
        return it->second;
    }
};

class CollectionFlowLayoutTest : public TouchTestFixture {
protected:
    // Replaces the layout and source members, so a test must call this before it sets layout
    // properties. The layout pass is left to the test, which can then configure everything first.
    std::shared_ptr<UICollectionView> makeView(const CGRect& frame, std::vector<int64_t> counts) {
        layout = UICollectionViewFlowLayout::make();
        auto view = UICollectionView::make(frame, layout);
        view->registerForCellWithReuseIdentifier(nullptr, "cell");
        source = std::make_shared<Source>();
        source->counts = std::move(counts);
        view->dataSource = source;
        window->addSubview(view);
        return view;
    }
    // The attributes are dereferenced unchecked: call this after a layout pass and only for an
    // item that exists.
    CGRect frameOf(int64_t section, int64_t item) { return layout->layoutAttributesForItemAt({section, item})->frame; }

    std::shared_ptr<UICollectionViewFlowLayout> layout;
    std::shared_ptr<Source> source;
};

TEST_F(CollectionFlowLayoutTest, HorizontalSectionsFollowEachOtherWithDelegateInsetsAndSpacing) {
    auto view = makeView(CGRect{0, 0, 390, 60}, {3, 2});
    view->setContentInset({0, 16, 0, 16});
    auto delegate = std::make_shared<StripDelegate>();
    delegate->lineSpacing[1] = 10;
    view->delegate = delegate;
    layout->scrollDirection = UICollectionViewFlowLayout::ScrollDirection::horizontal;
    layout->itemSize = {60, 60};
    layout->minimumLineSpacing = 6;
    layout->minimumInteritemSpacing = 0;
    view->layoutIfNeeded();

    // Section 0 uses the layout's spacing of 6: 0, 66, 132, ending at 192. Section 1 starts at 192
    // + 16 = 208, and its own spacing of 10 puts the next item at 208 + 60 + 10 = 278.
    const std::vector<std::pair<IndexPath, CGRect>> expected = {
        {{0, 0}, {0, 0, 60, 60}},   {{0, 1}, {66, 0, 60, 60}},  {{0, 2}, {132, 0, 60, 60}},
        {{1, 0}, {208, 0, 60, 60}}, {{1, 1}, {278, 0, 60, 60}},
    };
    for (auto& [path, frame] : expected) {
        SCOPED_TRACE(path.section * 10 + path.item);
        EXPECT_EQ(frameOf(path.section, path.item), frame);
    }
    // The last item ends at 278 + 60 = 338; the content insets of 16 are not part of the content
    // size.
    EXPECT_EQ(view->contentSize(), (CGSize{338, 60}));
    EXPECT_EQ(view->visibleCells().size(), 5u);
}

TEST_F(CollectionFlowLayoutTest, ALoneItemIsCentredInItsLine) {
    auto view = makeView(CGRect{0, 0, 390, 100}, {2});
    layout->scrollDirection = UICollectionViewFlowLayout::ScrollDirection::horizontal;
    layout->itemSize = {60, 60};
    view->layoutIfNeeded();
    // Two items need 60 + 10 + 60 = 130 points across but the view is 100 high, so each gets its
    // own line, centred at (100 - 60) / 2 = 20. The default line spacing of 10 puts the second at
    // x = 70.
    EXPECT_EQ(frameOf(0, 0), (CGRect{0, 20, 60, 60}));
    EXPECT_EQ(frameOf(0, 1), (CGRect{70, 20, 60, 60}));
    EXPECT_EQ(view->contentSize(), (CGSize{130, 100}));
}

TEST_F(CollectionFlowLayoutTest, VerticalLinesSpreadExceptTheLastWhichPacksFromTheStart) {
    auto view = makeView(CGRect{0, 0, 360, 500}, {5, 1});
    view->setContentInset({0, 10, 0, 10});
    layout->itemSize = {100, 50};
    layout->sectionInset = {5, 0, 5, 0};
    view->layoutIfNeeded();
    // The insets leave 360 - 20 = 340 points across. Three items take 300, and the remaining 40 is
    // split into two gaps of 20.
    EXPECT_EQ(frameOf(0, 0), (CGRect{0, 5, 100, 50}));
    EXPECT_EQ(frameOf(0, 1), (CGRect{120, 5, 100, 50}));
    EXPECT_EQ(frameOf(0, 2), (CGRect{240, 5, 100, 50}));
    // The second line starts at 5 + 50 + 10 = 65. Being the last of its section, it keeps the
    // minimum gap of 10 rather than spreading.
    EXPECT_EQ(frameOf(0, 3), (CGRect{0, 65, 100, 50}));
    EXPECT_EQ(frameOf(0, 4), (CGRect{110, 65, 100, 50}));
    // Section 0 ends at 65 + 50 + 5 = 120, and the top inset brings this item to 125. Centring
    // gives x = (340 - 100) / 2 = 120.
    EXPECT_EQ(frameOf(1, 0), (CGRect{120, 125, 100, 50})) << "alone in its line";
    EXPECT_EQ(view->contentSize(), (CGSize{340, 180}));

    // Only a change of the size across invalidates the layout.
    EXPECT_FALSE(layout->shouldInvalidateLayoutForBoundsChange({0, 40, 360, 500}));
    EXPECT_FALSE(layout->shouldInvalidateLayoutForBoundsChange({0, 0, 360, 200}));
    EXPECT_TRUE(layout->shouldInvalidateLayoutForBoundsChange({0, 0, 300, 500}));
    // Now 220 points are available, room for two items with a gap of 20. The second item's x is
    // again 120, so the content width is what shows that the layout was redone.
    view->setFrame({0, 0, 240, 500});
    view->layoutIfNeeded();
    EXPECT_EQ(frameOf(0, 1), (CGRect{120, 5, 100, 50}));
    EXPECT_EQ(view->contentSize().width, 220);
}

}  // namespace
}  // namespace platform
