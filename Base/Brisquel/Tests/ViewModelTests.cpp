// The picker's view model: tile states from the cache, what a tap does, and the download's
// effect, with the last-tapped rule deciding what is reported.
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/Picker/BackgroundPicker/ViewModel/BackgroundMaterialPickerViewModel.h"
#include "HelperPickerFixture.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;
using Kind = BackgroundMaterialDownloadState::Kind;

// Writes a path as "section.item", so item 0 of section 2 reads "2.0" in the event log and in
// failure messages.
std::string describe(const platform::IndexPath& indexPath) {
    return std::to_string(indexPath.section) + "." + std::to_string(indexPath.item);
}

// Binds a view model over three groups and logs each of its callbacks as one string in `events`.
// Tests compare the whole log, so a missing, extra or reordered callback fails them.
class ViewModelPicker : public HelperPickerFixture {
protected:
    // The cached file is written before `loadData()`, because the first tile is expected to be
    // `downloaded` straight after the load.
    void SetUp() override {
        HelperPickerFixture::SetUp();
        cached = material("cached.png");
        writeFile(documents() + "/EffectMaterial/cached.png", "c");
        // No file is written for these two, so their tiles start at `none` and a tap on them has
        // to download.
        remoteA = material("a.png");
        remoteB = material("b.png");
        custom = BackgroundMaterialModel::make("g", BackgroundMaterialPreviewType::image(nullptr),
                                               BackgroundMaterialSrcType::custom());
        blur = BackgroundMaterialModel::make("g", BackgroundMaterialPreviewType::image(nullptr),
                                             BackgroundMaterialSrcType::clipBlur());
        // The empty group in the middle still takes section 1, so the tiles of "two" sit in
        // section 2.
        config = BackgroundMaterialPickerConfig::make(
            {BackgroundMaterialGroupModel::make("one", {cached, remoteA}),
             BackgroundMaterialGroupModel::make("empty", {}),
             BackgroundMaterialGroupModel::make("two", {custom, blur, remoteB})});
        viewModel = BackgroundMaterialPickerViewModel::make(config);
        // Binding comes before the load, so the load's own "reloadData" is logged too; clearing
        // the log afterwards lets each test start from nothing.
        bind(*viewModel);
        viewModel->loadData();
        events.clear();
    }

    // Makes a new object on each call, even for a path already in use. Lookups go by object, so a
    // second "a.png" is a different material from `remoteA`.
    static std::shared_ptr<BackgroundMaterialModel> material(const std::string& path) {
        return BackgroundMaterialModel::make("g", BackgroundMaterialPreviewType::url(path),
                                             BackgroundMaterialSrcType::url(path));
    }

    // Compares pointers, not contents: a copy handed to a callback would be logged as "?" and
    // break the expected sequence.
    std::string name(const std::shared_ptr<BackgroundMaterialModel>& model) const {
        if (model == cached) return "cached";
        if (model == remoteA) return "A";
        if (model == remoteB) return "B";
        if (model == custom) return "custom";
        if (model == blur) return "blur";
        return "?";
    }

    // The callbacks capture the fixture itself, so `target` must not call them once the fixture is
    // destroyed.
    void bind(BackgroundMaterialPickerViewModel& target) {
        target.onReloadData = [this] { events.push_back("reloadData"); };
        target.onReloadItems = [this](const std::vector<platform::IndexPath>& paths) {
            std::string text = "reload";
            for (const auto& path : paths) text += " " + describe(path);
            events.push_back(text);
        };
        target.onWillDonwload = [this](const auto& model) { events.push_back("will " + name(model)); };
        target.onDownloadFinash = [this](const auto& model) { events.push_back("finish " + name(model)); };
        target.onScrollToItem = [this](const platform::IndexPath& path) { events.push_back("scroll " + describe(path)); };
        // Keeps just the file name of the local path, so expectations don't depend on where the
        // documents folder is; "none" stands for a select without a path.
        target.onDidSelectModel = [this](const auto& model, const std::optional<std::string>& localPath) {
            events.push_back("select " + name(model) + " " +
                             (localPath ? fs::path(*localPath).filename().string() : std::string("none")));
        };
    }

    // Indexes without a bounds check, so callers must name an existing tile. The shared pointer
    // lets a test hold on to a tile across a reload or after the view model has gone.
    std::shared_ptr<BackgroundMaterialCellViewModel> cell(int64_t section, int64_t item) const {
        return viewModel->cellViewModels[section][item];
    }

    // Searches the whole log, so an event logged earlier satisfies it at once. To wait for a
    // repeat, clear `events` first or count the matches.
    bool waitFor(const std::string& event) {
        return runUntil([&] { return std::find(events.begin(), events.end(), event) != events.end(); });
    }

    std::shared_ptr<BackgroundMaterialModel> cached, remoteA, remoteB, custom, blur;
    std::shared_ptr<BackgroundMaterialPickerConfig> config;
    std::shared_ptr<BackgroundMaterialPickerViewModel> viewModel;
    std::vector<std::string> events;
};

TEST_F(ViewModelPicker, LoadBuildsOneListPerGroupWithStatesFromTheCache) {
    ASSERT_EQ(viewModel->cellViewModels.size(), 3u);
    EXPECT_EQ(viewModel->cellViewModels[0].size(), 2u);
    EXPECT_TRUE(viewModel->cellViewModels[1].empty());
    EXPECT_EQ(viewModel->cellViewModels[2].size(), 3u);
    EXPECT_EQ(cell(0, 0)->downloadState().kind(), Kind::downloaded);
    // `none` covers two situations: the url materials whose files are absent, and the custom and
    // blur ones, which have nothing to download.
    for (auto [s, i] : std::vector<std::pair<int, int>>{{0, 1}, {2, 0}, {2, 1}, {2, 2}})
        EXPECT_EQ(cell(s, i)->downloadState().kind(), Kind::none) << s << "." << i;
    EXPECT_EQ(viewModel->findIndexPathFor(remoteB), (platform::IndexPath{2, 2}));
    EXPECT_EQ(viewModel->findIndexPathFor(material("a.png")), std::nullopt);  // identity, not contents

    // A material in two groups is found at its first place.
    config->groups[2]->models.push_back(remoteA);
    // The view model shares `config`, so the change made in place is picked up by this load. A now
    // sits at both 0.1 and 2.3, and the search stops at 0.1.
    viewModel->loadData();
    EXPECT_EQ(viewModel->findIndexPathFor(remoteA), (platform::IndexPath{0, 1}));
    EXPECT_EQ(events, (std::vector<std::string>{"reloadData"}));
}

TEST_F(ViewModelPicker, TapsOnMaterialsWithoutADownloadReportAtOnce) {
    viewModel->selectItemAt({0, 0});
    viewModel->selectItemAt({2, 0});
    viewModel->selectItemAt({2, 1});
    // Each tap scrolls first and then selects. No "will" or "reload" appears, as no download
    // begins and no tile changes its state.
    EXPECT_EQ(events, (std::vector<std::string>{"scroll 0.0", "select cached cached.png", "scroll 2.0",
                                                "select custom none", "scroll 2.1", "select blur none"}));
    EXPECT_EQ(viewModel->lastClickModel, blur);
    EXPECT_EQ(viewModel->selectedModel, nullptr);  // the host moves the highlight
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(ViewModelPicker, TapsOutsideTheTilesAreIgnored) {
    // One path per way to miss: an item in the empty group, a section equal to the count of 3, an
    // item equal to the first group's count of 2, and a negative section.
    for (platform::IndexPath path : {platform::IndexPath{1, 0}, platform::IndexPath{3, 0},
                                     platform::IndexPath{0, 2}, platform::IndexPath{-1, 0}})
        viewModel->selectItemAt(path);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(viewModel->lastClickModel, nullptr);
}

TEST_F(ViewModelPicker, ADownloadOfTheLastTappedMaterialRedrawsScrollsAndReports) {
    server->addBody("/olvex/a.png", std::string(2048, 'a'));
    // With B highlighted, the end of A's download must redraw two tiles: A's own at 0.1 and the
    // highlighted one at 2.2.
    viewModel->selectedModel = remoteB;
    std::vector<BackgroundMaterialDownloadState> states;
    cell(0, 1)->onDownloadStateChanged = [&](const BackgroundMaterialDownloadState& s) { states.push_back(s); };
    viewModel->selectItemAt({0, 1});
    EXPECT_EQ(events, (std::vector<std::string>{"will A"}));
    // "select" is the last event of the sequence, so once it has arrived the whole log can be
    // compared.
    ASSERT_TRUE(waitFor("select A a.png"));
    EXPECT_EQ(events, (std::vector<std::string>{"will A", "finish A", "reload 0.1 2.2", "scroll 0.1", "select A a.png"}));
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().kind(), Kind::downloaded);
    // Checks all states but the last. Writing `i + 1 < size` avoids subtracting from an unsigned
    // size, and a single recorded state simply skips the loop.
    for (size_t i = 0; i + 1 < states.size(); ++i) EXPECT_EQ(states[i].kind(), Kind::downloading);

    // Now on the device: the next tap reports at once.
    events.clear();
    viewModel->selectItemAt({0, 1});
    EXPECT_EQ(events, (std::vector<std::string>{"scroll 0.1", "select A a.png"}));
}

TEST_F(ViewModelPicker, AFinishedDownloadOfAnEarlierTapIsNotReported) {
    // The gate keeps A's reply unfinished until `release()`, so the second tap is sure to land
    // while the download is still running.
    auto gate = server->addGated("/olvex/a.png", "aaaa", 1);
    viewModel->selectItemAt({0, 1});
    ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));
    // This tap makes `cached` the last-tapped material. A's download still ends with "finish A",
    // but brings no redraw, scroll or select.
    viewModel->selectItemAt({0, 0});
    gate->release();
    ASSERT_TRUE(waitFor("finish A"));
    // A stray select could arrive after "finish A"; draining the loop first gives it the chance to
    // show up in the log.
    runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"will A", "scroll 0.0", "select cached cached.png", "finish A"}));
    EXPECT_EQ(cell(0, 1)->downloadState().kind(), Kind::downloaded);
}

TEST_F(ViewModelPicker, TwoTapsOnADownloadingTileJoinOneRequestAndReportTwice) {
    auto gate = server->addGated("/olvex/a.png", "aaaa", 1);
    viewModel->selectItemAt({0, 1});
    ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));
    viewModel->selectItemAt({0, 1});
    gate->release();
    // Counts instead of using `waitFor`, which would return at the first of the two reports.
    ASSERT_TRUE(runUntil([&] { return std::count(events.begin(), events.end(), "select A a.png") == 2; }));
    EXPECT_EQ(server->requestCount("/olvex/a.png"), 1u);
    EXPECT_EQ(std::count(events.begin(), events.end(), "will A"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "scroll 0.1"), 2);
}

TEST_F(ViewModelPicker, AFailedDownloadLogsResetsTheTileAndReportsNothing) {
    server->addBody("/olvex/a.png", "gone", 404);
    viewModel->selectItemAt({0, 1});
    // A failure raises no event, so the captured log line is what tells the test that the download
    // has ended.
    ASSERT_TRUE(runUntil([&] { return !capturedLines().empty(); }));
    runUntilIdle();
    const auto lines = capturedLines();
    ASSERT_EQ(lines.size(), 1u);
    // `rfind` with position 0 can match only at the start, which makes this a prefix test; the
    // next check wants some text after the prefix.
    EXPECT_EQ(lines[0].rfind("Download failed: ", 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), std::string("Download failed: ").size());
    EXPECT_EQ(cell(0, 1)->downloadState().kind(), Kind::none);
    EXPECT_EQ(events, (std::vector<std::string>{"will A"}));

    // Another tap starts afresh.
    server->addBody("/olvex/a.png", "here");
    // The reply is now a good one. The count of 2 requests below shows that the tap sends a new
    // request instead of reusing the failed one.
    viewModel->selectItemAt({0, 1});
    ASSERT_TRUE(waitFor("select A a.png"));
    EXPECT_EQ(std::count(events.begin(), events.end(), "will A"), 2);
    EXPECT_EQ(server->requestCount("/olvex/a.png"), 2u);
}

TEST_F(ViewModelPicker, AViewModelGoneBeforeTheEndDoesNothingButTheFileLands) {
    auto gate = server->addGated("/olvex/a.png", "aaaa", 1);
    // Taken now because `cell()` reads through `viewModel`, which is about to be reset.
    auto cellViewModel = cell(0, 1);
    viewModel->selectItemAt({0, 1});
    ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));
    viewModel.reset();
    gate->release();
    // With the view model gone no callback can mark the end, so the test polls the cache until the
    // file is there.
    ASSERT_TRUE(runUntil([&] { return cache()->queryKey("a.png").has_value(); }));
    runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"will A"}));
    EXPECT_NE(cellViewModel->downloadState().kind(), Kind::downloaded);
}

TEST_F(ViewModelPicker, AReloadDuringADownloadReportsAtTheMaterialsCurrentTile) {
    auto gate = server->addGated("/olvex/a.png", "aaaa", 1);
    // Keeps the tile that started the download; after the reload `cell()` returns the newly built
    // ones.
    auto oldCell = cell(0, 1);
    viewModel->selectItemAt({0, 1});
    ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));
    // The groups change: A moves to another place; the rebuilt tile shows no progress.
    config->groups = {BackgroundMaterialGroupModel::make("x", {custom, cached, remoteA})};
    viewModel->loadData();
    EXPECT_EQ(cell(0, 2)->downloadState().kind(), Kind::none);
    gate->release();
    ASSERT_TRUE(waitFor("select A a.png"));
    // The place is looked up when the download ends, not when the tap came: the tap was at 0.1,
    // yet the redraw and scroll go to 0.2.
    EXPECT_EQ(events, (std::vector<std::string>{"will A", "reloadData", "finish A", "reload 0.2", "scroll 0.2",
                                                "select A a.png"}));
    EXPECT_EQ(oldCell->downloadState().kind(), Kind::downloaded);  // the download's own tile state

    // Gone from the groups altogether: reported without a tile to redraw or scroll to.
    events.clear();
    // A local file would make the tap report at once. Removing a file that doesn't exist is no
    // error here.
    fs::remove(documents() + "/EffectMaterial/b.png");
    auto gateB = server->addGated("/olvex/b.png", "bbbb", 1);
    config->groups = {BackgroundMaterialGroupModel::make("y", {remoteB})};
    viewModel->loadData();
    // B is now the sole tile, so {0, 0} means B and not the cached material of the first layout.
    viewModel->selectItemAt({0, 0});
    ASSERT_TRUE(gateB->waitUntilReached(kDefaultTimeout));
    config->groups = {};
    viewModel->loadData();
    gateB->release();
    ASSERT_TRUE(waitFor("select B b.png"));
    EXPECT_EQ(events, (std::vector<std::string>{"reloadData", "will B", "reloadData", "finish B", "select B b.png"}));
}

TEST_F(ViewModelPicker, RefusalsNameTheMaterialWithoutQueryFragmentOrControlCharacters) {
    struct Case {
        std::string text;
        bool withoutDocuments;
        std::string line;
    };
    const std::string outside = "Download failed: The material path leaves the material folder: ";
    const std::string invalid = "Download failed: The material URL is not valid: ";
    // The logged name ends before "?" or "#", and each control character becomes one space: "\r",
    // "\x7f" and the two-byte "\xc2\x85" give three spaces before "x.png". A newline in a path
    // therefore can't start a log line of its own.
    const Case cases[] = {
        {"../a.png?token=s3cret", false, outside + "../a.png"},
        {"../a.png#frag", false, outside + "../a.png"},
        {"../a\nDownload failed: forged.png", false, outside + "../a Download failed: forged.png"},
        {"https://bad host/x.png?token=s3cret#frag", false, invalid + "https://bad host/x.png"},
        {"https://bad host/\r\x7f\xc2\x85x.png", false, invalid + "https://bad host/   x.png"},
        {"a\tb.png?token=s3cret", true, "Download failed: The documents folder is not known: a b.png"},
    };
    // Saved up front, since one case takes the folder away and the loop has to put it back after
    // each tap.
    const std::string documentsFolder = documents();
    for (const Case& c : cases) {
        config->groups = {BackgroundMaterialGroupModel::make("refused", {material(c.text)})};
        viewModel->loadData();
        clearCapturedLines();
        if (c.withoutDocuments) platform::StandardFolders::setDocuments("");
        viewModel->selectItemAt({0, 0});
        // The tap's work is drained before the folder is restored, so the refusal is decided under
        // the case's own conditions.
        runUntilIdle();
        platform::StandardFolders::setDocuments(documentsFolder);
        EXPECT_EQ(capturedLines(), (std::vector<std::string>{c.line})) << c.text;
        EXPECT_EQ(cell(0, 0)->downloadState().kind(), Kind::none) << c.text;
    }
    // Covers all cases together: a refused material never gets as far as a request.
    EXPECT_TRUE(server->requests().empty());
}

}  // namespace
}  // namespace brisquel
