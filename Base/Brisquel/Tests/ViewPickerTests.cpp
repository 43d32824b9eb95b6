// The picker view in a window: the strip's geometry, taps that report at once or download
// first (with the ring on the tile), the highlight, scrolling, new data, a host or picker
// that goes away, and the data source's answers where there is no tile.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialGroupModel.h"
#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialPickerConfig.h"
#include "Core/Picker/BackgroundPicker/View/BackgroundMaterialPicker.h"
#include "Core/Picker/BackgroundPicker/View/BackgroundMaterialPickerCell.h"
#include "Core/Picker/BackgroundPicker/View/CollectionViewSectionDivider.h"
#include "Platform/Testing/PixelProbe.h"
#include "Platform/UIKit/Render.h"
#include "PickerStripFixture.h"

namespace brisquel {
namespace {

using platform::CGFloat;
using platform::CGPoint;
using platform::CGRect;
using platform::IndexPath;
using Material = std::shared_ptr<BackgroundMaterialModel>;

using Recorder = PickerDelegateRecorder;

// Shows a picker with two groups in a 390-point-wide strip. Group A has one material that must be
// downloaded, one already stored and one custom; group B has a blur and five customs. The nine
// tiles are wider than the strip, so there is room to scroll, and the tests count on these
// positions.
class ViewPickerTest : public PickerStripFixture {
protected:
    // The file is stored before the picker is shown, so the second tile is drawn without a
    // download badge from the start; `missing` gets no file.
    void SetUp() override {
        PickerStripFixture::SetUp();
        storeMaterial("stored.png");
        missing = urlMaterial("m/missing.png");
        stored = urlMaterial("stored.png");
        custom = customMaterial();
        blur = BackgroundMaterialModel::make("B", BackgroundMaterialPreviewType::image(solidImage({0, 0, 160, 255})),
                                             BackgroundMaterialSrcType::clipBlur());
        // Blur plus five customs makes six tiles, which is where the 6 in the content width below
        // comes from.
        std::vector<Material> more{blur};
        for (int i = 0; i < 5; ++i) more.push_back(customMaterial());
        groupA = BackgroundMaterialGroupModel::make("A", {missing, stored, custom});
        groupB = BackgroundMaterialGroupModel::make("B", more);
        config = BackgroundMaterialPickerConfig::make({groupA, groupB});
        showPicker(config);
    }

    Material missing, stored, custom, blur;
    std::shared_ptr<BackgroundMaterialGroupModel> groupA, groupB;
    std::shared_ptr<BackgroundMaterialPickerConfig> config;
};

TEST_F(ViewPickerTest, TheStripIsInsetSpacedAndDividedByGroup) {
    auto collectionView = strip();
    ASSERT_NE(collectionView, nullptr);
    EXPECT_EQ(picker->subviews().size(), 1u);
    EXPECT_EQ(collectionView->frame(), (CGRect{0, 0, 390, 60}));
    EXPECT_FALSE(collectionView->showsHorizontalScrollIndicator);
    EXPECT_EQ(collectionView->contentInset(), (platform::UIEdgeInsets{0, 16, 0, 16}));
    // An offset of -16 puts content x 0 at 16 points into the view, just after the left inset.
    EXPECT_EQ(collectionView->contentOffset(), (CGPoint{-16, 0})) << "the strip rests at its start";

    struct Tile {
        IndexPath path;
        CGFloat x;  // content x
    };
    // Tiles are 60 wide with gaps of 6, so they step by 66: 0, 66, 132. Group A ends at 132 + 60 =
    // 192, and a 16-point gap for the divider puts group B at 208.
    for (const Tile& tile : {Tile{{0, 0}, 0}, Tile{{0, 1}, 66}, Tile{{0, 2}, 132}, Tile{{1, 0}, 208}, Tile{{1, 1}, 274}}) {
        SCOPED_TRACE(::testing::PrintToString(tile.path));
        auto cell = cellAt(tile.path);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->frame(), (CGRect{tile.x, 0, 60, 60}));
        EXPECT_EQ(cell->reuseIdentifier(), "BackgroundMaterialPickerCell");
    }
    // The picker writes a material's `location` when it makes the tile for it, so these hold for
    // tiles that have been shown.
    EXPECT_EQ(missing->location, (IndexPath{0, 0}));
    EXPECT_EQ(custom->location, (IndexPath{0, 2}));
    EXPECT_EQ(blur->location, (IndexPath{1, 0}));
    // The badge marks a material whose file is absent; the stored one next to it has none.
    EXPECT_FALSE(cellAt({0, 0})->downloadIcon->isHidden());
    EXPECT_TRUE(cellAt({0, 1})->downloadIcon->isHidden());

    // The strip ends 16 points after the last tile.
    picker->scrollToModel(groupB->models.back(), false);
    // Six steps of 66 less the gap after the last tile: 208 + 396 - 6 = 598. The furthest offset
    // is then 598 + 16 - 390 = 224; centring the last tile would need 538 + 30 - 195 = 373, so it
    // is clamped.
    const CGFloat contentEnd = 208 + 6 * 66 - 6;
    EXPECT_EQ(collectionView->contentSize().width, contentEnd);
    EXPECT_EQ(collectionView->contentOffset().x, contentEnd + 16 - 390);

    // Goes back to the start, because the pixel positions below assume an offset of -16.
    picker->scrollToDefaultAnimated(false);
    runUntilIdle();
    auto image = platform::render(picker, 2);
    platform::writePNG(image, "BrisquelTests/view-strip");
    // The divider between the groups: content x 200 is window x 216.
    platform::expectPixelNear(image, {200 + 16 + 0.5, 30}, {245, 245, 245, 255});
    platform::expectPixelNear(image, {8, 30}, {0, 0, 0, 0});  // the inset before the first tile
}

TEST_F(ViewPickerTest, ATapOnAMaterialThatNeedsNoDownloadIsReportedAtOnce) {
    // `model` points at the fixture's member, and an empty `localPath` means that the material is
    // reported without a file.
    struct Case {
        IndexPath path;
        Material* model;
        std::optional<std::string> localPath;
    };
    const Case cases[] = {
        {{0, 1}, &stored, materialFile("stored.png")},
        {{0, 2}, &custom, std::nullopt},
        {{1, 0}, &blur, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.path));
        // Cleared for each case, so exactly one event means that no "willDownload" came before the
        // select.
        recorder->events.clear();
        tap(c.path);
        ASSERT_EQ(recorder->events.size(), 1u);
        EXPECT_EQ(recorder->events[0].kind, "didSelect");
        EXPECT_EQ(recorder->events[0].model, *c.model);
        EXPECT_EQ(recorder->events[0].localPath, c.localPath);
        EXPECT_EQ(recorder->events[0].picker, picker.get());
        EXPECT_EQ(picker->selectedModel(), nullptr) << "a tap never moves the highlight";
    }
    // The tapped tile is brought to the middle, animated.
    advance(0.5);
    // The last tap was on tile (1, 0): its left edge 208 plus half a tile, less half the strip,
    // gives 43. That lies between the limits -16 and 224, so nothing is clamped.
    const CGFloat centred = 208 + 30 - 195;
    EXPECT_EQ(strip()->contentOffset().x, centred);
}

TEST_F(ViewPickerTest, ATapDownloadsWithProgressOnTheTileThenReportsThePath) {
    const std::string body = pngBody({1, 2, 3, 255}, 64);
    // Held at half the body, so the ring can be observed with a progress strictly between 0 and 1.
    auto gate = server->addGated("/olvex/m/missing.png", body, body.size() / 2);

    tap({0, 0});
    // "willDownload" is already recorded when the tap returns, before any waiting.
    ASSERT_EQ(recorder->events.size(), 1u);
    EXPECT_EQ(recorder->events[0].kind, "willDownload");
    EXPECT_EQ(recorder->events[0].model, missing);

    auto cell = cellAt({0, 0});
    // The ring appears as data arrives, not with the tap itself, so the test waits until it is
    // visible and has moved off zero.
    ASSERT_TRUE(runUntil([&] { return !cell->circleView->isHidden() && cell->circleView->progressValue() > 0; }));
    EXPECT_TRUE(cell->downloadIcon->isHidden());
    EXPECT_LT(cell->circleView->progressValue(), 1);
    runUntilIdle();
    platform::writePNG(platform::render(picker, 3), "BrisquelTests/view-downloading");

    gate->release();
    ASSERT_TRUE(runUntil([&] { return recorder->count("didSelect") == 1; }));
    const auto& chosen = recorder->events.back();
    EXPECT_EQ(chosen.model, missing);
    EXPECT_EQ(chosen.localPath, materialFile("m/missing.png"));
    // The stored file has the full length, so the path is reported for a complete file and not for
    // the half sent before the gate.
    EXPECT_EQ(std::filesystem::file_size(materialFile("m/missing.png")), body.size());
    EXPECT_EQ(recorder->count("willDownload"), 1u);

    // The tile was redrawn: no ring, no badge.
    runUntilIdle();
    // The tile is asked for again, since a redraw may put another cell in its place.
    auto redrawn = cellAt({0, 0});
    EXPECT_TRUE(redrawn->circleView->isHidden());
    EXPECT_TRUE(redrawn->downloadIcon->isHidden());

    // The host accepts the choice; a second tap now reports at once.
    picker->selectModel(missing);
    EXPECT_EQ(maskedTiles(), (std::vector<IndexPath>{IndexPath{0, 0}}));
    recorder->events.clear();
    tap({0, 0});
    ASSERT_EQ(recorder->events.size(), 1u);
    EXPECT_EQ(recorder->events[0].kind, "didSelect");
    // Still one request after the second tap, which was answered from the stored file.
    EXPECT_EQ(server->requestCount("/olvex/m/missing.png"), 1u);
}

TEST_F(ViewPickerTest, AFailedDownloadPutsTheBadgeBackAndReportsNothing) {
    server->addBody("/olvex/m/missing.png", "gone", 404);
    // The second round shows that a failure leaves the tile ready to try again: each tap sends its
    // own request, two in all.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // Without this, the second round's wait would be met at once by the first round's line.
        clearCapturedLines();
        tap({0, 0});
        ASSERT_TRUE(runUntil([&] {
            for (const auto& line : capturedLines())
                if (line.rfind("Download failed: ", 0) == 0) return true;
            return false;
        }));
        // The recorder isn't cleared between rounds, so the count grows with the attempt: 1, then
        // 2.
        EXPECT_EQ(recorder->count("willDownload"), static_cast<size_t>(attempt));
        EXPECT_EQ(recorder->count("didSelect"), 0u);
        auto cell = cellAt({0, 0});
        EXPECT_TRUE(cell->circleView->isHidden());
        EXPECT_FALSE(cell->downloadIcon->isHidden());
    }
    EXPECT_EQ(server->requestCount("/olvex/m/missing.png"), 2u);
}

TEST_F(ViewPickerTest, SelectMovesOnlyTheHighlight) {
    // Kept for comparison at the end: selecting must not scroll, report or download.
    const CGPoint offset = strip()->contentOffset();
    picker->selectModel(stored);
    EXPECT_EQ(picker->selectedModel(), stored);
    EXPECT_EQ(maskedTiles(), (std::vector<IndexPath>{IndexPath{0, 1}}));

    picker->selectModel(stored);  // again: its tile is redrawn, still masked
    EXPECT_EQ(maskedTiles(), (std::vector<IndexPath>{IndexPath{0, 1}}));

    picker->selectModel(blur);
    EXPECT_EQ(maskedTiles(), (std::vector<IndexPath>{IndexPath{1, 0}}));

    // A material in none of the groups can still be the selected one; it just has no tile to mask.
    auto stranger = customMaterial();
    picker->selectModel(stranger);
    EXPECT_EQ(picker->selectedModel(), stranger);
    EXPECT_TRUE(maskedTiles().empty());

    // Puts a real mask on blur first, so that the following null has something to remove.
    picker->selectModel(blur);
    picker->selectModel(nullptr);
    EXPECT_EQ(picker->selectedModel(), nullptr);
    EXPECT_TRUE(maskedTiles().empty());

    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(strip()->contentOffset(), offset);
    EXPECT_EQ(server->requests().size(), 0u);
}

TEST_F(ViewPickerTest, ScrollingCentresATileAndDoesNothingForTilesNotShown) {
    auto collectionView = strip();
    // The third tile of group B lies at 208 + 2 * 66 = 340, and its middle at 370.
    auto last = groupB->models[2];
    picker->scrollToModel(last, false);
    // Tile (1, 2) at content x 340: centred at 370 - 195.
    EXPECT_EQ(collectionView->contentOffset().x, 175);

    // Same kind of material but a new object, so no tile is found and the offset stays where it
    // was.
    picker->scrollToModel(customMaterial(), false);
    EXPECT_EQ(collectionView->contentOffset().x, 175);

    // Centring the first tile asks for 0 + 30 - 195 = -165, which is below the lowest offset of
    // -16.
    picker->scrollToDefaultAnimated(true);
    advance(0.5);
    EXPECT_EQ(collectionView->contentOffset().x, -16) << "centring the first tile clamps to the start";

    picker->selectModel(last);
    picker->autoLocationToSelectedItem(false);
    EXPECT_EQ(collectionView->contentOffset().x, 175);

    // Without a highlight, `autoLocationToSelectedItem` falls back to the default position.
    picker->selectModel(nullptr);
    picker->autoLocationToSelectedItem(false);
    EXPECT_EQ(collectionView->contentOffset().x, -16);

    // A highlighted material that is no longer shown: nothing moves.
    picker->scrollToModel(last, false);
    picker->selectModel(customMaterial());
    picker->autoLocationToSelectedItem(false);
    EXPECT_EQ(collectionView->contentOffset().x, 175);
}

TEST_F(ViewPickerTest, WithoutAFirstTileTheDefaultPositionIsNotSought) {
    // Two ways to lack a tile at (0, 0): no groups at all, and an empty first group. In the second
    // case group B has tiles, but the default position doesn't go looking for the first one that
    // exists.
    for (const auto& groups : {std::vector<std::shared_ptr<BackgroundMaterialGroupModel>>{},
                               std::vector<std::shared_ptr<BackgroundMaterialGroupModel>>{
                                   BackgroundMaterialGroupModel::make("empty", {}), groupB}}) {
        picker->updateDataSource(groups);
        runUntilIdle();
        // An offset of 40 is neither the start nor a centred tile, so a move by either call would
        // show. Nothing is highlighted, so the second call takes the default route too.
        strip()->setContentOffset({40, 0});
        picker->scrollToDefaultAnimated(false);
        picker->autoLocationToSelectedItem(false);
        EXPECT_EQ(strip()->contentOffset().x, 40);
    }
}

TEST_F(ViewPickerTest, NewGroupsKeepTheHighlightOnTheSameObject) {
    picker->selectModel(stored);
    // Swapping the groups moves `stored` from (0, 1) to (1, 1).
    picker->updateDataSource({groupB, groupA});
    EXPECT_EQ(config->groups.front(), groupB) << "the shared configuration object changed";
    EXPECT_EQ(picker->config(), config);
    runUntilIdle();
    EXPECT_EQ(strip()->numberOfSections(), 2);
    // `location` still has its old value: with B first, `stored` sits at content x 390 + 16 + 66 =
    // 472, outside the visible part that ends at 374, so its tile hasn't been made again.
    EXPECT_EQ(stored->location, (IndexPath{0, 1})) << "not shown yet";
    // Works despite the outdated `location`, as the material is found by searching the new groups.
    picker->scrollToModel(stored, false);
    runUntilIdle();
    EXPECT_EQ(stored->location, (IndexPath{1, 1}));
    EXPECT_EQ(maskedTiles(), (std::vector<IndexPath>{IndexPath{1, 1}}));

    // Taking the material's tile away doesn't clear the selection, so the mask can come back once
    // the material is shown again.
    picker->updateDataSource({groupB});
    runUntilIdle();
    EXPECT_EQ(picker->selectedModel(), stored);
    EXPECT_TRUE(maskedTiles().empty());

    // Unlike `updateDataSource`, which changes the groups inside the shared object, `setConfig`
    // swaps the object. The selection survives that as well, and `stored` is masked at its new
    // place.
    auto replacement = BackgroundMaterialPickerConfig::make({BackgroundMaterialGroupModel::make("C", {stored})});
    picker->setConfig(replacement);
    picker->scrollToDefaultAnimated(false);
    runUntilIdle();
    EXPECT_EQ(picker->config(), replacement);
    EXPECT_EQ(strip()->numberOfSections(), 1);
    EXPECT_EQ(maskedTiles(), (std::vector<IndexPath>{IndexPath{0, 0}}));
}

TEST_F(ViewPickerTest, ReloadingPicksUpFilesThatAppearedOrWent) {
    EXPECT_FALSE(cellAt({0, 0})->downloadIcon->isHidden());
    // The two files trade roles on disk: the first tile gains its file and the second loses it, so
    // both badges must flip after the reload.
    storeMaterial("m/missing.png");
    std::filesystem::remove(materialFile("stored.png"));
    manager()->handleMemoryWarning();
    picker->reloadData();
    runUntilIdle();
    EXPECT_TRUE(cellAt({0, 0})->downloadIcon->isHidden());
    EXPECT_FALSE(cellAt({0, 1})->downloadIcon->isHidden());
}

TEST_F(ViewPickerTest, NothingReachesAHostOrPickerThatHasGone) {
    auto gate = server->addGated("/olvex/m/missing.png", pngBody({1, 2, 3, 255}), 10);
    tap({0, 0});
    EXPECT_EQ(recorder->count("willDownload"), 1u);

    // The window and the fixture each hold the picker. Both references have to go before the weak
    // pointer can show whether anything else keeps it alive.
    picker->removeFromSuperview();
    std::weak_ptr<BackgroundMaterialPicker> weakPicker = picker;
    picker.reset();
    EXPECT_TRUE(weakPicker.expired()) << "the view model's callbacks hold the picker weakly";
    gate->release();
    // No report will come, so the file landing on disk is the sign that the download has run to
    // its end.
    ASSERT_TRUE(runUntil([&] { return std::filesystem::exists(materialFile("m/missing.png")); }));
    runUntilIdle();
    EXPECT_EQ(recorder->count("didSelect"), 0u);

    // A delegate that has gone hears nothing either.
    picker = BackgroundMaterialPicker::make(config);
    picker->setFrame({0, kTop, 390, 60});
    window->addSubview(picker);
    // The delegate is held weakly, so this temporary recorder dies at the end of the statement.
    picker->delegate = std::make_shared<Recorder>();  // dropped at once
    runUntilIdle();
    EXPECT_TRUE(picker->delegate.expired());
    tap({0, 1});  // reported to nobody
    // The file landed above, so this tap needs no download. The count of 1 checked next is the one
    // from the first picker, as `recorder` isn't the delegate here.
    tap({0, 0});
    EXPECT_EQ(recorder->count("willDownload"), 1u);
}

TEST_F(ViewPickerTest, TheDataSourceAnswersEveryQuestionWithoutATileSafely) {
    // The three possible answers: a picker cell with a view model, a picker cell without one, and
    // a bare collection view cell.
    enum class CellKind { configured, unconfigured, plain };
    // `arrange` changes the freshly shown picker; `sections` and `itemsInSection` are the expected
    // counts, and `cell` is the kind of answer expected for the path in `asked`.
    struct Row {
        const char* name;
        std::function<void()> arrange;
        int64_t sections;
        std::vector<std::pair<int64_t, int64_t>> itemsInSection;  // section, items
        IndexPath asked;
        CellKind cell;
    };
    // Sections out of range, such as -1, 2 and 99, count zero items. A path without a tile still
    // gets a cell, because a data source has to return one: (0, 3) is one past group A's three
    // tiles.
    const Row rows[] = {
        {"made without a configuration", [this] { showPicker(nullptr); }, 0, {{0, 0}, {1, 0}},
         IndexPath{0, 0}, CellKind::unconfigured},
        {"configuration set to none", [this] { picker->setConfig(nullptr); }, 0, {{0, 0}},
         IndexPath{0, 0}, CellKind::unconfigured},
        {"sections past either end", [] {}, 2, {{-1, 0}, {0, 3}, {1, 6}, {2, 0}, {99, 0}},
         IndexPath{0, 1}, CellKind::configured},
        {"an item past the last", [] {}, 2, {}, IndexPath{0, 3}, CellKind::unconfigured},
        {"a section past the last", [] {}, 2, {}, IndexPath{2, 0}, CellKind::unconfigured},
        {"a foreign cell class under the picker's identifier",
         [this] {
             // Puts the base cell class under the picker's identifier, so the dequeued cell is not
             // a picker cell and has to be returned as it is.
             strip()->registerForCellWithReuseIdentifier(
                 platform::UICollectionView::cellClass<platform::UICollectionViewCell>(),
                 BackgroundMaterialPicker::kCellReuseIdentifier);
         },
         2, {}, IndexPath{0, 0}, CellKind::plain},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new picker for each row, so a removed configuration or a foreign registration doesn't
        // carry over to the next one.
        showPicker(config);
        row.arrange();
        runUntilIdle();
        auto collectionView = strip();
        EXPECT_EQ(picker->numberOfSectionsIn(*collectionView), row.sections);
        if (row.sections == 0) {
            EXPECT_TRUE(collectionView->visibleCells().empty());
        }
        for (auto [section, items] : row.itemsInSection)
            EXPECT_EQ(picker->collectionViewNumberOfItemsInSection(*collectionView, section), items) << section;

        // Asks the picker directly, since the strip itself would not lay out a tile that isn't
        // there.
        auto cell = picker->collectionViewCellForItemAt(*collectionView, row.asked);
        ASSERT_NE(cell, nullptr);
        auto materialCell = std::dynamic_pointer_cast<BackgroundMaterialPickerCell>(cell);
        switch (row.cell) {
            case CellKind::configured:
                // Asserted, not merely expected, because the lines after it dereference the
                // pointer.
                ASSERT_NE(materialCell, nullptr);
                ASSERT_NE(materialCell->viewModel(), nullptr);
                EXPECT_EQ(materialCell->viewModel()->model, stored);
                EXPECT_EQ(stored->location, row.asked);
                break;
            case CellKind::unconfigured:
                ASSERT_NE(materialCell, nullptr);
                EXPECT_EQ(materialCell->viewModel(), nullptr);
                break;
            case CellKind::plain:
                EXPECT_EQ(materialCell, nullptr);
                // `typeid` on the dereferenced pointer gives the object's real class, so this
                // accepts the base cell itself and no subclass.
                EXPECT_EQ(typeid(*cell), typeid(platform::UICollectionViewCell));
                break;
        }
    }
}

}  // namespace
}  // namespace brisquel
