// Events that reach the picker while downloads run: a memory warning, a burst of taps on many
// materials whose answers come back in any order, and a downloading tile reloaded and then
// scrolled so that its old cell shows another tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Core/Networking/EffectMaterialDownloader.h"
#include "PickerStripFixture.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Testing/TestFiles.h"

namespace brisquel {
namespace {

using platform::IndexPath;
using Kind = BackgroundMaterialDownloadState::Kind;
using Gate = platform::LoopbackHTTPServer::Gate;

constexpr size_t kCount = 10;

// The same relative path names the file under the materials folder and is the key in the cache;
// route() puts the server's base path in front of it.
std::string materialPath(size_t i) { return "burst/" + std::to_string(i) + ".png"; }
std::string route(size_t i) { return "/olvex/" + materialPath(i); }

class PickerMidDownloadTest : public PickerStripFixture {
protected:
    void SetUp() override {
        PickerStripFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked before the server and window are used.
        if (HasFatalFailure()) return;
        for (size_t i = 0; i < kCount; ++i) materials.push_back(urlMaterial(materialPath(i)));
        // Stored before the picker is shown, so that showing its tile brings it into the memory
        // cache without a download.
        storeMaterial("kept.png", "kept");
        // A copy, so that `materials` holds just the burst and its indexes match tiles 0 to 9; the
        // kept tile is number 10.
        auto tiles = materials;
        tiles.push_back(urlMaterial("kept.png"));
        showPicker(BackgroundMaterialPickerConfig::make({BackgroundMaterialGroupModel::make("burst", tiles)}));
    }

    // The downloader is shared by the whole process. Gates are released even when a test stopped
    // early, and the downloads must end while the server still runs, or they would reach into the
    // next test.
    void TearDown() override {
        for (const auto& gate : gates) gate->release();
        runUntil([] { return EffectMaterialDownloader::shared()->taskKeyCount() == 0; });
        PickerStripFixture::TearDown();
    }

    // Call this before select(i), so that the route exists when the request arrives. The gate is
    // also kept in `gates` for TearDown to release.
    std::shared_ptr<Gate> gated(size_t i, size_t bytesBeforeGate = 1) {
        gates.push_back(server->addGated(route(i), "material " + std::to_string(i), bytesBeforeGate));
        return gates.back();
    }
    // The collection view's did-select, as a finger's tap gives it.
    void select(size_t i) { picker->collectionViewDidSelectItemAt(*strip(), IndexPath{0, static_cast<int64_t>(i)}); }
    // A tile without a cell on screen also reads as none, so a test that waits for a state must
    // keep the tile visible.
    Kind stateAt(size_t i) const {
        auto cell = cellAt(IndexPath{0, static_cast<int64_t>(i)});
        return cell && cell->viewModel() ? cell->viewModel()->downloadState().kind() : Kind::none;
    }
    // Hands a status straight to whoever waits on the download, without any network traffic. The
    // key is made of the URL and the destination file, and both must equal those of the running
    // download or nobody receives it.
    static void deliver(size_t i, const EffectMaterialDownloadStatus& status, const std::string& origin) {
        EffectMaterialDownloader::shared()->deliverStatusForKey(
            EffectMaterialDownloader::keyFor(*platform::URL::make(origin + route(i)),
                                             platform::URL::fileURLWithPath(materialFile(materialPath(i)))),
            status);
    }

    std::vector<std::shared_ptr<BackgroundMaterialModel>> materials;
    std::vector<std::shared_ptr<Gate>> gates;
};

TEST_F(PickerMidDownloadTest, AMemoryWarningEmptiesTheMemoryCacheAndTheDownloadStillLands) {
    auto gate = gated(0);
    select(0);
    ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));
    auto cache = manager()->cache();
    ASSERT_TRUE(cache->memoryCache->objectForKey("kept.png"));
    platform::NotificationCenter::defaultCenter()->post(platform::UIApplicationDidReceiveMemoryWarningNotification);
    // Checked with no main-loop turn after the post, so the cache must be emptied within the post
    // itself.
    EXPECT_FALSE(cache->memoryCache->objectForKey("kept.png"));

    gate->release();
    ASSERT_TRUE(runUntil([&] { return recorder->count("didSelect") == 1; }));
    EXPECT_EQ(recorder->events.back().model, materials[0]);
    EXPECT_EQ(recorder->events.back().localPath, materialFile(materialPath(0)));
    EXPECT_EQ(platform::testing_support::readFile(materialFile(materialPath(0))), "material 0");
    runUntilIdle();
    EXPECT_EQ(stateAt(0), Kind::downloaded);
    // The lookup goes by relative path and must lead to the file that landed after the warning.
    auto found = cache->queryKey(materialPath(0));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path(), materialFile(materialPath(0)));
}

TEST_F(PickerMidDownloadTest, ABurstOfTapsAnsweredInShuffledOrderEndsWithEveryTileDownloaded) {
    // At the usual width of 390 some tiles could be without a cell, and stateAt() would then never
    // report them as downloaded.
    picker->setFrame({0, kTop, 800, 60});  // every tile on screen
    runUntilIdle();
    for (size_t i = 0; i < kCount; ++i) gated(i);
    for (size_t i = 0; i < kCount; ++i) select(i);
    // All ten requests are held at their gates at the same time before the first is let go, so no
    // download finishes early.
    for (const auto& gate : gates) ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));

    std::vector<size_t> order(kCount);
    for (size_t i = 0; i < kCount; ++i) order[i] = i;
    // The fixed seed keeps the order the same from run to run with a given standard library.
    std::shuffle(order.begin(), order.end(), std::mt19937(20));
    for (size_t i : order) {
        gates[i]->release();
        // Waiting for each tile before releasing the next makes the downloads finish in exactly
        // the shuffled order.
        ASSERT_TRUE(runUntil([&] { return stateAt(i) == Kind::downloaded; })) << i;
    }
    runUntilIdle();

    for (size_t i = 0; i < kCount; ++i) {
        EXPECT_EQ(stateAt(i), Kind::downloaded) << i;
        EXPECT_EQ(server->requestCount(route(i)), 1u) << i;
        EXPECT_TRUE(cellAt(IndexPath{0, static_cast<int64_t>(i)})->circleView->isHidden()) << i;
    }
    EXPECT_EQ(EffectMaterialDownloader::shared()->taskKeyCount(), 0u);
    EXPECT_EQ(EffectMaterialDownloader::shared()->callbackKeyCount(), 0u);
    EXPECT_EQ(recorder->count("willDownload"), kCount);
    // Only the last tile tapped, number 9, is reported as chosen, wherever it falls in the
    // shuffled order; the other nine just become downloaded.
    ASSERT_EQ(recorder->count("didSelect"), 1u);
    EXPECT_EQ(recorder->events.back().model, materials.back());
}

TEST_F(PickerMidDownloadTest, AfterAReloadTheRingFollowsTheTileAndNotItsReusedOldCell) {
    auto gate = gated(0);
    select(0);
    ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));
    // Progress is delivered by hand while the gate holds the real download, so the value is exact
    // and does not depend on how the bytes arrive.
    deliver(0, EffectMaterialDownloadStatus::progress(0.3f), server->url());
    auto oldCell = cellAt({0, 0});
    ASSERT_FALSE(oldCell->circleView->isHidden());

    // The host highlights the tile: it is reloaded into another cell.
    picker->selectModel(materials[0]);
    auto newCell = cellAt({0, 0});
    // With the same cell on both sides the rest of the test would prove nothing, so it stops here.
    ASSERT_NE(newCell, oldCell);
    EXPECT_FALSE(newCell->circleView->isHidden());
    EXPECT_FLOAT_EQ(static_cast<float>(newCell->circleView->progressValue()), 0.3f);

    // Scroll, keeping the tile on screen, until the old cell shows a tile that comes in.
    std::optional<IndexPath> reusedFor;
    // Tries offsets -8, 0, 8 and so on up to 48, and stops at the first one where the old cell is
    // in use again. The small range keeps tile 0 partly on screen.
    for (platform::CGFloat x = -8; x < 56 && !reusedFor; x += 8) {
        strip()->setContentOffset({x, 0});
        // Forces the layout now, so that the visible cells match the new offset before they are
        // searched.
        strip()->layoutIfNeeded();
        for (const auto& path : strip()->indexPathsForVisibleItems())
            if (cellAt(path) == oldCell) reusedFor = path;
    }
    ASSERT_TRUE(reusedFor);
    ASSERT_NE(*reusedFor, (IndexPath{0, 0}));
    ASSERT_EQ(cellAt({0, 0}), newCell);

    // The old cell now stands for another tile, so a callback still tied to it would show 0.7
    // there.
    deliver(0, EffectMaterialDownloadStatus::progress(0.7f), server->url());
    EXPECT_FALSE(newCell->circleView->isHidden());
    EXPECT_FLOAT_EQ(static_cast<float>(newCell->circleView->progressValue()), 0.7f);
    EXPECT_TRUE(oldCell->circleView->isHidden());
    EXPECT_EQ(oldCell->circleView->progressValue(), 0);

    gate->release();
    ASSERT_TRUE(runUntil([&] { return recorder->count("didSelect") == 1; }));
    runUntilIdle();
    EXPECT_TRUE(cellAt({0, 0})->circleView->isHidden());
}

}  // namespace
}  // namespace brisquel
