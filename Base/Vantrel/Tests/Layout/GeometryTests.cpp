// The timeline layout's geometry: bottom-aligned rows per track, items placed by time, the
// new-track slot, the content size, and the fallbacks for missing data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Core/Constants/VantrelConstants.h"
#include "Core/Model/EffectModel/VantrelPIPModel.h"
#include "LayoutTestSupport.h"

namespace vantrel::testing {
namespace {

using platform::CGFloat;
using platform::CGRect;
using platform::CMTime;
using platform::IndexPath;

// 480 points of track for 10 s of video: 48 points a second. Content width 480 + 390 / 3.
constexpr CGFloat kContentWidth = 610;

// An item whose height can outgrow the one its track measured.
class AdjustableHeightModel : public VantrelBaseModel {
public:
    CGFloat height = 25;
    CGFloat trackHeight() const override { return height; }
};

using LayoutGeometryTest = LayoutTest;

CGRect frameOf(VantrelViewLayout& layout, const IndexPath& indexPath) {
    auto attributes = layout.layoutAttributesForItemAt(indexPath);
    return attributes ? attributes->frame : CGRect{-1, -1, -1, -1};
}

TEST_F(LayoutGeometryTest, RowsAreBottomAlignedAndTheSlotFollowsTheLastRow) {
    // Tracks 25, 36 and 0 points high: the empty one borrows the first positive height.
    show({{{0, 2}}, {{3, 2}}, {}});
    auto pip = VantrelPIPModel::make();
    pip->startTime = vantrelTimeWithSeconds(0);
    pip->duration = vantrelTimeWithSeconds(2);
    editor->tracks[1]->insertItem(pip, 0);
    collectionView->reloadData();
    layOut();

    EXPECT_EQ(layout->sectionFrameDictionary.size(), 4u);
    EXPECT_EQ(layout->sectionFrameDictionary[0], (CGRect{0, 0, kContentWidth, 29}));
    EXPECT_EQ(layout->sectionFrameDictionary[1], (CGRect{0, 29, kContentWidth, 44}));
    EXPECT_EQ(layout->sectionFrameDictionary[2], (CGRect{0, 73, kContentWidth, 33}));
    EXPECT_EQ(layout->sectionFrameDictionary[3], (CGRect{0, 106, kContentWidth, 30}));

    EXPECT_EQ(frameOf(*layout, {0, 0}), (CGRect{0, 0, 96, 29}));
    EXPECT_EQ(frameOf(*layout, {1, 0}), (CGRect{0, 33, 96, 40}));
    EXPECT_EQ(frameOf(*layout, {1, 1}), (CGRect{144, 44, 96, 29}));

    // The visible height less the last row is more than the rows need.
    EXPECT_EQ(layout->calculatedHeight, kViewHeight - 33);
    EXPECT_EQ(layout->collectionViewContentSize(), (platform::CGSize{kContentWidth, kViewHeight - 33}));
    EXPECT_EQ(collectionView->contentSize(), layout->collectionViewContentSize());
}

TEST_F(LayoutGeometryTest, RowHeightRules) {
    struct Case {
        std::string name;
        TrackSpans spans;
        int64_t extraSections;
        bool conforming;
        std::vector<CGFloat> rowHeights;
    };
    const std::vector<Case> cases = {
        // No track has a positive height: the data source's default (20).
        {"all empty", {{}, {}}, 0, true, {24, 28}},
        // A row past the track list takes the default even when a track has a height.
        {"past the list", {{{0, 1}}}, 1, true, {29, 28}},
        // Without a conforming data source every row, row 0 too, has the gap and the layout's default.
        {"no data source", {{{0, 1}}, {{0, 1}}}, 0, false, {38, 38}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->defaultEffectHeight = 20;
        editor->extraSections = c.extraSections;
        auto plain = std::make_shared<PlainCollectionSource>(editor);
        if (!c.conforming) collectionView->dataSource = plain;
        show(c.spans);
        ASSERT_EQ(layout->sectionFrameDictionary.size(), c.rowHeights.size() + 1);
        CGFloat top = 0;
        for (size_t s = 0; s < c.rowHeights.size(); ++s) {
            EXPECT_EQ(layout->sectionFrameDictionary[static_cast<int64_t>(s)],
                      (CGRect{0, top, kContentWidth, c.rowHeights[s]}))
                << "row " << s;
            top += c.rowHeights[s];
        }
        // The slot is as high as the layout's own default.
        EXPECT_EQ(layout->sectionFrameDictionary[static_cast<int64_t>(c.rowHeights.size())],
                  (CGRect{0, top, kContentWidth, 30}));
        collectionView->dataSource = editor;
    }
}

TEST_F(LayoutGeometryTest, WithoutADataSourceItemsAreZeroSizedAtTheirRowsBottomLeft) {
    auto plain = std::make_shared<PlainCollectionSource>(editor);
    collectionView->dataSource = plain;
    show({{{2, 1}, {4, 1}}, {{1, 3}}});
    EXPECT_EQ(frameOf(*layout, {0, 0}), (CGRect{0, 38, 0, 0}));
    EXPECT_EQ(frameOf(*layout, {0, 1}), (CGRect{0, 38, 0, 0}));
    EXPECT_EQ(frameOf(*layout, {1, 0}), (CGRect{0, 76, 0, 0}));
    EXPECT_EQ(editor->trackListReads, 0);
}

TEST_F(LayoutGeometryTest, MaxTrackCountLimitsTheRows) {
    struct Case {
        int64_t maxTrackCount;
        size_t rows;
    };
    for (const Case& c : {Case{2, 2}, Case{0, 0}, Case{-4, 0}, Case{20, 4}}) {
        SCOPED_TRACE(c.maxTrackCount);
        layout->maxTrackCount = c.maxTrackCount;
        show({{{0, 1}}, {{0, 1}}, {{0, 1}}, {{0, 1}}});
        EXPECT_EQ(layout->allAttributesDictionary.size(), c.rows);
        for (const auto& [indexPath, attributes] : layout->allAttributesDictionary)
            EXPECT_LT(indexPath.section, static_cast<int64_t>(c.rows));
        // The slot comes under the row count, right below the last laid-out row.
        ASSERT_EQ(layout->sectionFrameDictionary.size(), c.rows + 1);
        const CGFloat rowsHeight = c.rows == 0 ? 0 : 29 + 33 * static_cast<CGFloat>(c.rows - 1);
        EXPECT_EQ(layout->sectionFrameDictionary[static_cast<int64_t>(c.rows)],
                  (CGRect{0, rowsHeight, kContentWidth, 30}));
        const CGFloat lastRow = c.rows == 0 ? 0 : (c.rows == 1 ? 29 : 33);
        EXPECT_EQ(layout->calculatedHeight, kViewHeight - lastRow);
    }
}

TEST_F(LayoutGeometryTest, TallZeroWidthAndMissingItems) {
    show({{{1, 0}, {3, 2}}});
    // A tall item stays on its row's bottom edge and rises above the row.
    auto tall = platform::make<AdjustableHeightModel>();
    tall->startTime = vantrelTimeWithSeconds(6);
    tall->duration = vantrelTimeWithSeconds(1);
    editor->tracks[0]->addItem(tall, false);
    tall->height = 60;
    // The data source counts one item more than the track holds.
    editor->extraItemsInFirstSection = 1;
    collectionView->reloadData();
    layOut();

    ASSERT_EQ(layout->sectionFrameDictionary[0], (CGRect{0, 0, kContentWidth, 29}));
    // Zero duration: zero width at its start.
    EXPECT_EQ(frameOf(*layout, {0, 0}), (CGRect{48, 0, 0, 29}));
    EXPECT_EQ(frameOf(*layout, {0, 1}), (CGRect{144, 0, 96, 29}));
    EXPECT_EQ(frameOf(*layout, {0, 2}), (CGRect{288, -35, 48, 64}));
    // Unresolved: zero width at the row's left edge, with the default height.
    EXPECT_EQ(frameOf(*layout, {0, 3}), (CGRect{0, -5, 0, 34}));
}

TEST_F(LayoutGeometryTest, ContentHeightAndWidth) {
    // A short view: the rows' total wins over the visible height less the last row.
    collectionView->setFrame(CGRect{0, 0, screenWidth, 80});
    show({{{0, 1}}, {{0, 1}}, {{0, 1}}});
    EXPECT_EQ(layout->calculatedHeight, 95);
    // Insets come off the visible height.
    collectionView->setFrame(CGRect{0, 0, screenWidth, 200});
    auto inset = collectionView->contentInset();
    inset.top = 10;
    inset.bottom = 20;
    collectionView->setContentInset(inset);
    collectionView->reloadData();
    layOut();
    EXPECT_EQ(layout->calculatedHeight, 200 - 10 - 20 - 33);

    // The width is the track's plus a third of the screen, with or without rows.
    layout->trackWidth = 1000;
    EXPECT_EQ(layout->collectionViewContentSize().width, 1000 + screenWidth / 3);
    editor->setTracks({});
    collectionView->reloadData();
    layOut();
    EXPECT_TRUE(layout->sectionFrameDictionary.empty());
    EXPECT_TRUE(layout->allAttributesDictionary.empty());
    EXPECT_EQ(layout->calculatedHeight, 0);
    EXPECT_EQ(layout->collectionViewContentSize(), (platform::CGSize{1000 + screenWidth / 3, 0}));
}

TEST_F(LayoutGeometryTest, DurationsWithoutAPositiveLengthPlaceEverythingAtZero) {
    struct Case {
        std::string name;
        CMTime duration;
        CGFloat trackWidth;
    };
    const CGFloat inf = std::numeric_limits<CGFloat>::infinity();
    for (const Case& c : {Case{"zero", CMTime::zero(), 480}, Case{"negative", platform::CMTimeMake(-5, 1), 480},
                          Case{"invalid", CMTime::invalid(), 480}, Case{"indefinite", CMTime::indefinite(), 480},
                          Case{"infinite width", platform::CMTimeMake(10, 1), inf},
                          Case{"no width", platform::CMTimeMake(10, 1), std::nan("")}}) {
        SCOPED_TRACE(c.name);
        editor->videoDuration = c.duration;
        editor->trackWidth = c.trackWidth;
        show({{{2, 3}}});
        EXPECT_EQ(frameOf(*layout, {0, 0}), (CGRect{0, 0, 0, 29}));
    }
}

TEST_F(LayoutGeometryTest, OnePassReadsTheTracksDurationAndWidthOnce) {
    show({{{0, 1}, {2, 1}, {4, 1}}, {{1, 1}, {3, 1}}, {{5, 1}}});
    editor->clearLog();
    collectionView->reloadData();
    layOut();
    EXPECT_EQ(layout->allAttributesDictionary.size(), 6u);
    EXPECT_EQ(editor->trackListReads, 1);
    EXPECT_EQ(editor->durationReads, 1);
    EXPECT_EQ(editor->trackWidthReads, 1);
}

TEST_F(LayoutGeometryTest, EveryRectangleGetsEveryItemInIndexPathOrder) {
    show({{{0, 1}, {8, 1}}, {{4, 1}}});
    for (const CGRect& rect : {CGRect{0, 0, 1, 1}, CGRect{5000, 5000, 10, 10}, platform::CGRectZero}) {
        auto list = layout->layoutAttributesForElementsIn(rect);
        ASSERT_TRUE(list);
        std::vector<IndexPath> paths;
        for (const auto& attributes : *list) paths.push_back(attributes->indexPath);
        EXPECT_EQ(paths, (std::vector<IndexPath>{{0, 0}, {0, 1}, {1, 0}}));
    }
    EXPECT_EQ(layout->layoutAttributesForItemAt({1, 1}), nullptr);
}

}  // namespace
}  // namespace vantrel::testing
