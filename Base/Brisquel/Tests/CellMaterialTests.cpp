// The material tile: its view tree, the badge and ring for every download state, the three
// kinds of preview with their log lines, the centre and selection icons, and reuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/General/UIImageEMExtension.h"
#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialCellViewModel.h"
#include "Core/Picker/BackgroundPicker/View/BackgroundMaterialPickerCell.h"
#include "Platform/Testing/PixelProbe.h"
#include "Platform/UIKit/Render.h"
#include "ViewPickerFixture.h"

namespace brisquel {
namespace {

using platform::CGRect;
using platform::Pixel;
using State = BackgroundMaterialDownloadState;

// These tests build a 60 by 60 point picker tile, bind it to a material through a cell view model,
// and check hidden flags, images, log lines and rendered pixels. Data goes from the material into
// BackgroundMaterialCellViewModel and then to the cell in updateWith; later state changes reach
// the cell through the tile's onDownloadStateChanged callback, until prepareForReuse or another
// updateWith breaks that link. The first fixture covers previews that need no network, and the
// second adds previews fetched from the loopback server. Solid colours are used as pictures, so
// that one sampled pixel tells which layer is visible at that point.
const Pixel kTileBackground{245, 245, 245, 255};
const Pixel kPreviewRed{200, 0, 0, 255};

class CellMaterialTest : public ViewPickerFixture {
protected:
    // The layout pass runs here because some tests read frames straight after this call, without
    // rendering first.
    std::shared_ptr<BackgroundMaterialPickerCell> makeCell() {
        auto cell = BackgroundMaterialPickerCell::make(CGRect{0, 0, 60, 60});
        cell->layoutIfNeeded();
        return cell;
    }

    // The tile's lines of the picker log (not the resource bundle's).
    std::vector<std::string> tileLines() const {
        // The resource bundle writes its own lines when it first loads, and that moment depends on
        // which lookup came first. Keeping the lines with " -> " retains "[EMPicker]0 -> image"
        // and drops "[EMPicker]Brisquel.bundle did load", so expectations don't depend on whether
        // the bundle was already loaded.
        std::vector<std::string> lines;
        for (const auto& line : capturedLines()) {
            if (line.find(" -> ") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(CellMaterialTest, TheTileIsLaidOutAsARoundedSquareWithItsIcons) {
    auto cell = makeCell();
    const auto& content = cell->contentView();
    EXPECT_EQ(content->layer()->cornerRadius(), 7);
    EXPECT_TRUE(content->clipsToBounds());
    struct Placement {
        const char* name;
        std::shared_ptr<platform::UIView> view;
        CGRect frame;
    };
    // Centred items sit at (60 - size) / 2: 19 for the 22 point centre icon, 18.5 for the 23 point
    // check mark and 21.5 for the 17 point ring. The 12 point badge is 4 points in from the right
    // and bottom edges, so it starts at 60 - 12 - 4 = 44.
    const Placement placements[] = {
        {"centre icon", cell->centerIcon, {19, 19, 22, 22}},
        {"remote preview", cell->remoteImageView, {0, 0, 60, 60}},
        {"local preview", cell->localImageView, {0, 0, 60, 60}},
        {"selection mask", cell->selectedMaskView, {0, 0, 60, 60}},
        {"check mark", cell->seletedIcon, {18.5, 18.5, 23, 23}},
        {"download badge", cell->downloadIcon, {44, 44, 12, 12}},
        {"progress ring", cell->circleView, {21.5, 21.5, 17, 17}},
    };
    for (const auto& placement : placements) {
        EXPECT_EQ(placement.view->frame(), placement.frame) << placement.name;
    }
    // Back to front: the centre icon lies below both previews; the ring is on top.
    const auto& order = content->subviews();
    // Seven views are placed but the content view holds six, because the check mark is a child of
    // the selection mask. The count is asserted since the lines after it index into the list.
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[0], cell->centerIcon);
    EXPECT_EQ(order[1], cell->remoteImageView);
    EXPECT_EQ(order[2], cell->localImageView);
    EXPECT_EQ(order[3], cell->selectedMaskView);
    EXPECT_EQ(order[4], cell->downloadIcon);
    EXPECT_EQ(order[5], cell->circleView);
    // Being inside the mask, the check mark appears and disappears with it, so hiding the mask is
    // enough to hide both.
    EXPECT_EQ(cell->seletedIcon->superview(), cell->selectedMaskView);
    // Hidden until a state or the picker shows them; the assets are there.
    EXPECT_TRUE(cell->selectedMaskView->isHidden());
    EXPECT_TRUE(cell->downloadIcon->isHidden());
    EXPECT_TRUE(cell->circleView->isHidden());
    EXPECT_NE(cell->downloadIcon->image(), nullptr);
    EXPECT_NE(cell->seletedIcon->image(), nullptr);
    EXPECT_NE(cell->selectedMaskView->backgroundColor(), nullptr);
}

TEST_F(CellMaterialTest, TheBadgeShowsOnlyForAUrlMaterialWhoseFileIsMissing) {
    // The file has to be there before the cells are bound, because the badge decision looks for it
    // when the state is none.
    storeMaterial("stored.png");
    struct Case {
        const char* name;
        std::shared_ptr<BackgroundMaterialModel> material;
        State state;
        bool badge;
        bool ring;
    };
    // The badge needs three things together: state none, a URL source and no stored file. The rows
    // drop one of these at a time. The "downloaded" row still names a missing file, so it shows
    // that the state alone is enough to hide the badge. The custom material without a payload must
    // come through without a badge as well.
    const Case cases[] = {
        {"missing url file", urlMaterial("missing.png"), State::none(), true, false},
        {"stored url file", urlMaterial("stored.png"), State::none(), false, false},
        {"custom", customMaterial(), State::none(), false, false},
        {"custom without payload",
         BackgroundMaterialModel::make("g", BackgroundMaterialPreviewType::image(nullptr),
                                       BackgroundMaterialSrcType::custom()),
         State::none(), false, false},
        {"clip blur",
         BackgroundMaterialModel::make("g", BackgroundMaterialPreviewType::image(nullptr),
                                       BackgroundMaterialSrcType::clipBlur()),
         State::none(), false, false},
        {"downloaded", urlMaterial("missing.png"), State::downloaded(), false, false},
        {"downloading", urlMaterial("missing.png"), State::downloading(0.3f), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = makeCell();
        auto tile = BackgroundMaterialCellViewModel::make(c.material);
        // The state is set before the cell is bound, so updateWith has to apply the state the tile
        // already holds; a cell that only listened for later changes would fail the last row.
        tile->setDownloadState(c.state);
        cell->updateWith(tile);
        EXPECT_EQ(!cell->downloadIcon->isHidden(), c.badge);
        EXPECT_EQ(!cell->circleView->isHidden(), c.ring);
    }
}

TEST_F(CellMaterialTest, TheCacheIsAskedAfreshOnEveryNone) {
    auto cell = makeCell();
    auto tile = BackgroundMaterialCellViewModel::make(urlMaterial("later.png"));
    cell->updateWith(tile);
    EXPECT_FALSE(cell->downloadIcon->isHidden());
    // The badge sits in the bottom-right corner, 4 points in.
    auto withBadge = platform::render(cell, 2);
    platform::writePNG(withBadge, "BrisquelTests/cell-badge");
    EXPECT_FALSE(platform::pixelNear(withBadge, {50, 50}, kPreviewRed, 30));
    platform::expectPixelNear(withBadge, {50, 57}, kPreviewRed);

    storeMaterial("later.png");
    // The tile is already in state none, so this sets an equal value. The change must still be
    // reported to the cell, or the badge would keep the answer of the earlier lookup.
    tile->setDownloadState(State::none());
    EXPECT_TRUE(cell->downloadIcon->isHidden()) << "the file has appeared";
    platform::expectPixelNear(platform::render(cell, 2), {50, 50}, kPreviewRed);

    // The file is deleted directly on disk, without telling the cache, so a remembered hit from
    // the previous step must not be taken as proof that the file still exists.
    std::filesystem::remove(materialFile("later.png"));
    tile->setDownloadState(State::none());
    EXPECT_FALSE(cell->downloadIcon->isHidden()) << "the file has gone";
}

TEST_F(CellMaterialTest, TheRingFollowsTheProgressClampedWhenDrawn) {
    auto cell = makeCell();
    auto tile = BackgroundMaterialCellViewModel::make(urlMaterial("ring.png"));
    cell->updateWith(tile);

    tile->setDownloadState(State::downloading(0.25f));
    EXPECT_FALSE(cell->circleView->isHidden());
    EXPECT_TRUE(cell->downloadIcon->isHidden());
    auto quarter = platform::render(cell, 4);
    platform::writePNG(quarter, "BrisquelTests/cell-downloading-quarter");
    // Ring centre (30, 30), radius 7.5: white arc from twelve to three o'clock, translucent
    // white track elsewhere, over the red preview.
    platform::expectPixelNear(quarter, {35.3, 24.7}, {255, 255, 255, 255}, 20);
    // Nine o'clock lies at three quarters of the way round, so at 0.25 just the track is there.
    // The colour is white at 0.4 over the red preview: 200 + 0.4 * 55 = 222 for red and 0.4 * 255
    // = 102 for the other two channels.
    platform::expectPixelNear(quarter, {22.5, 30}, {222, 102, 102, 255}, 20);
    // The inside of the ring is not filled, so the preview shows through unchanged at its centre.
    platform::expectPixelNear(quarter, {30, 30}, kPreviewRed, 3);

    struct Case {
        float progress;
        Pixel atNine;
    };
    // Nine o'clock is covered once progress passes 0.75, so this one pixel separates a full ring
    // from an empty one: 1.7 is drawn as 1 and gives white, and -0.5 is drawn as 0 and leaves the
    // track.
    for (const Case& c : {Case{1.7f, {255, 255, 255, 255}}, Case{-0.5f, {222, 102, 102, 255}}}) {
        SCOPED_TRACE(c.progress);
        tile->setDownloadState(State::downloading(c.progress));
        // The clamp belongs to drawing, so the value held by the ring stays out of range. The
        // expected number is cast from the same float, which lets the two be compared exactly.
        EXPECT_EQ(cell->circleView->progressValue(), static_cast<platform::CGFloat>(c.progress)) << "kept as reported";
        platform::expectPixelNear(platform::render(cell, 4), {22.5, 30}, c.atNine, 20);
    }

    tile->setDownloadState(State::downloaded());
    EXPECT_TRUE(cell->circleView->isHidden());
    EXPECT_TRUE(cell->downloadIcon->isHidden());
}

TEST_F(CellMaterialTest, AReusedCellIsBlankAndItsOldTileNoLongerDrawsIt) {
    auto cell = makeCell();
    auto tile = BackgroundMaterialCellViewModel::make(urlMaterial("old.png"));
    cell->updateWith(tile);
    tile->setDownloadState(State::downloading(0.6f));
    // The mask is switched on by hand here, as no download state shows it; reuse has to reset it
    // along with what the tile had set.
    cell->selectedMaskView->setHidden(false);

    cell->prepareForReuse();
    EXPECT_TRUE(cell->circleView->isHidden());
    EXPECT_EQ(cell->circleView->progressValue(), 0);
    EXPECT_TRUE(cell->downloadIcon->isHidden());
    EXPECT_TRUE(cell->selectedMaskView->isHidden());
    EXPECT_EQ(cell->localImageView->image(), nullptr);
    EXPECT_EQ(cell->remoteImageView->image(), nullptr);
    EXPECT_EQ(cell->viewModel(), nullptr);
    // Dropping the cell's own pointer to the tile is not enough. The tile lives on in this test,
    // and a callback left in it would keep writing to a cell that may already show something else.
    EXPECT_FALSE(tile->onDownloadStateChanged);

    tile->setDownloadState(State::downloading(0.9f));
    EXPECT_TRUE(cell->circleView->isHidden());
    EXPECT_EQ(cell->circleView->progressValue(), 0);
}

TEST_F(CellMaterialTest, OnlyTheCellShowingATileIsDrivenByIt) {
    // After a reload a new cell shows the tile before the old one is reused: the old cell's
    // reuse must not silence the new one.
    auto tile = BackgroundMaterialCellViewModel::make(urlMaterial("shared.png"));
    auto oldCell = makeCell();
    auto newCell = makeCell();
    oldCell->updateWith(tile);
    newCell->updateWith(tile);
    // The tile has one callback slot, and the new cell took it over when it was bound. The old
    // cell may therefore clear the slot only while it still owns it; clearing it without that
    // check would leave the new cell deaf to the next state.
    oldCell->prepareForReuse();
    tile->setDownloadState(State::downloading(0.4f));
    EXPECT_FALSE(newCell->circleView->isHidden());
    EXPECT_FLOAT_EQ(static_cast<float>(newCell->circleView->progressValue()), 0.4f);
    EXPECT_TRUE(oldCell->circleView->isHidden());

    // A cell that shows another tile stops following the first.
    auto other = BackgroundMaterialCellViewModel::make(customMaterial());
    // Binding another tile must release the first one without prepareForReuse in between. The ring
    // left from 0.4 also has to go, since the new tile's state is none.
    newCell->updateWith(other);
    EXPECT_TRUE(newCell->circleView->isHidden());
    EXPECT_FALSE(tile->onDownloadStateChanged);
    tile->setDownloadState(State::downloading(0.8f));
    EXPECT_TRUE(newCell->circleView->isHidden());
}

TEST_F(CellMaterialTest, ImageAndLocalPreviewsShowInTheLocalView) {
    const std::string file = rootFolder() + "/preview.png";
    ASSERT_TRUE(solidImage({0, 0, 200, 255})->cgImage().writePNG(file));
    // This file exists but holds plain text, so it tests a failed decode, apart from the "missing
    // file" row, where there is nothing to open.
    std::ofstream(rootFolder() + "/broken.png") << "not a picture";

    struct Case {
        const char* name;
        BackgroundMaterialPreviewType preview;
        int64_t row;
        std::optional<Pixel> middle;  // what the tile shows in its middle
        std::vector<std::string> lines;
    };
    // Image previews log their row and whether there was an image; local paths log no tile line,
    // whether or not the file can be read. A preview that yields no picture leaves the tile
    // background visible. Each row sets the middle colour, which matters because it is
    // dereferenced unconditionally in the loop.
    const Case cases[] = {
        {"image", BackgroundMaterialPreviewType::image(solidImage(kPreviewRed)), 0, kPreviewRed,
         {"[EMPicker]0 -> image"}},
        {"image nil", BackgroundMaterialPreviewType::image(nullptr), 0, kTileBackground, {"[EMPicker]0 -> image nil"}},
        {"local file", BackgroundMaterialPreviewType::localPath(file), 2, Pixel{0, 0, 200, 255}, {}},
        {"unreadable file", BackgroundMaterialPreviewType::localPath(rootFolder() + "/broken.png"), 2,
         kTileBackground, {}},
        {"missing file", BackgroundMaterialPreviewType::localPath(rootFolder() + "/none.png"), 2, kTileBackground, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearCapturedLines();
        auto material = BackgroundMaterialModel::make("g", c.preview, BackgroundMaterialSrcType::clipBlur());
        // The log line names the second number of the index path: the section is 1 here, yet the
        // expected text begins with 0.
        material->location = platform::IndexPath{1, c.row};
        auto cell = makeCell();
        cell->updateWith(BackgroundMaterialCellViewModel::make(material));
        EXPECT_FALSE(cell->localImageView->isHidden());
        EXPECT_TRUE(cell->remoteImageView->isHidden());
        // The centre icon stays unhidden even behind a picture, since the local preview lies above
        // it and covers it. This differs from a remote preview that is already loaded, which hides
        // the icon.
        EXPECT_FALSE(cell->centerIcon->isHidden());
        EXPECT_EQ(tileLines(), c.lines);
        platform::expectPixelNear(platform::render(cell, 2), {30, 30}, *c.middle);
    }
}

TEST_F(CellMaterialTest, TheCentreIconShowsOnTheTileBackgroundWithoutAPicture) {
    auto material = BackgroundMaterialModel::make("g", BackgroundMaterialPreviewType::image(nullptr),
                                                  BackgroundMaterialSrcType::clipBlur());
    material->centerIcon = solidImage({0, 0, 255, 255}, 22);
    auto cell = makeCell();
    cell->updateWith(BackgroundMaterialCellViewModel::make(material));
    auto image = platform::render(cell, 2);
    platform::writePNG(image, "BrisquelTests/cell-centre-icon");
    platform::expectPixelNear(image, {30, 30}, {0, 0, 255, 255});
    // The icon covers 19 to 41, so this point is half a point inside its lower left corner and
    // shows that it fills its frame. The point (10, 10) is outside the icon and shows the tile
    // itself.
    platform::expectPixelNear(image, {19.5, 40.5}, {0, 0, 255, 255});
    platform::expectPixelNear(image, {10, 10}, kTileBackground);
    platform::expectPixelNear(image, {0.3, 0.3}, {0, 0, 0, 0}, 3);  // the rounded corner
}

TEST_F(CellMaterialTest, TheSelectionMaskDarkensTheTileWithTheMaterialsOwnIconOrTheCheckMark) {
    auto plain = urlMaterial("plain.png");
    auto own = urlMaterial("own.png");
    own->selectedIcon = solidImage({0, 255, 0, 255}, 23);

    auto cell = makeCell();
    cell->updateWith(BackgroundMaterialCellViewModel::make(own));
    // The same image object is expected, not just an equal picture.
    EXPECT_EQ(cell->seletedIcon->image(), own->selectedIcon);
    cell->selectedMaskView->setHidden(false);
    auto image = platform::render(cell, 2);
    platform::writePNG(image, "BrisquelTests/cell-selected-own-icon");
    platform::expectPixelNear(image, {30, 30}, {0, 255, 0, 255});
    // "#00000066" over the red preview.
    platform::expectPixelNear(image, {5, 30}, {120, 0, 0, 255}, 3);

    auto other = makeCell();
    other->updateWith(BackgroundMaterialCellViewModel::make(plain));
    ASSERT_NE(other->seletedIcon->image(), nullptr);
    // The own icon was also made with 23, the width of the bundled check mark, so the size check
    // below could not tell them apart by itself.
    EXPECT_NE(other->seletedIcon->image(), own->selectedIcon);
    EXPECT_EQ(other->seletedIcon->image()->size(), imageEmNamed("icon_check_mark")->size());
}

class CellRemotePreviewTest : public CellMaterialTest {
protected:
    // The clip blur source keeps the download badge out of these tests, as it shows none in state
    // none. The blue centre icon marks the middle of the tile whenever no preview covers it. The
    // row ends up in the log line, so the default 3 gives "[EMPicker]3 -> ...".
    std::shared_ptr<BackgroundMaterialPickerCell> showURL(const std::string& text, int64_t row = 3) {
        auto material = BackgroundMaterialModel::make("g", BackgroundMaterialPreviewType::url(text),
                                                      BackgroundMaterialSrcType::clipBlur());
        material->location = platform::IndexPath{0, row};
        material->centerIcon = solidImage({0, 0, 255, 255}, 22);
        auto cell = makeCell();
        cell->updateWith(BackgroundMaterialCellViewModel::make(material));
        return cell;
    }
    // The count belongs to the shared downloader, so it covers the requests of other cells too. It
    // is also zero when nothing was ever sent, so a true result doesn't prove a download; callers
    // check the image or the server's request count afterwards.
    bool waitForImages() {
        return runUntil([] { return platform::ImageViewDownloader::shared()->runningRequestCount() == 0; });
    }
};

TEST_F(CellRemotePreviewTest, APreviewPathLoadsUnderTheBaseURLAndAnAbsoluteOneAsItIs) {
    server->addBody("/olvex/bg/sea.png", pngBody({0, 0, 200, 255}));
    server->addBody("/elsewhere/abs.png", pngBody({0, 200, 0, 255}));
    struct Case {
        std::string text;
        std::string served;
        Pixel shown;
    };
    // The relative text is joined to the base path "/olvex", while the absolute one must not get
    // that prefix. The two rows use different URLs, so a picture kept from the first cannot
    // satisfy the second.
    const Case cases[] = {
        {"bg/sea.png", "/olvex/bg/sea.png", {0, 0, 200, 255}},
        {server->url("/elsewhere/abs.png"), "/elsewhere/abs.png", {0, 200, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clearCapturedLines();
        auto cell = showURL(c.text);
        EXPECT_EQ(tileLines(), std::vector<std::string>{"[EMPicker]3 -> " + c.text});
        EXPECT_FALSE(cell->remoteImageView->isHidden());
        EXPECT_TRUE(cell->localImageView->isHidden());
        EXPECT_FALSE(cell->centerIcon->isHidden()) << "no image yet";
        ASSERT_TRUE(waitForImages());
        EXPECT_EQ(server->requestCount(c.served), 1u);
        ASSERT_NE(cell->remoteImageView->image(), nullptr);
        platform::expectPixelNear(platform::render(cell, 2), {30, 30}, c.shown);

        // Another tile of the same picture gets it at once and hides its centre icon.
        auto again = showURL(c.text);
        EXPECT_NE(again->remoteImageView->image(), nullptr);
        EXPECT_TRUE(again->centerIcon->isHidden());
    }
}

TEST_F(CellRemotePreviewTest, AnAbsolutePreviewThatDoesNotParseShowsNothing) {
    // A picture is served at the base URL itself, so falling back to it would succeed and be
    // noticed, both in the image and in the request count.
    server->addBody("/olvex", pngBody({0, 0, 200, 255}));
    auto cell = showURL("https://bad host/x.png");
    ASSERT_TRUE(waitForImages());
    EXPECT_EQ(cell->remoteImageView->image(), nullptr);
    EXPECT_FALSE(cell->centerIcon->isHidden());
    EXPECT_EQ(server->requests().size(), 0u) << "the base URL is not loaded in its place";
}

TEST_F(CellRemotePreviewTest, ALatePreviewNeverLandsOnAReusedCell) {
    auto gate = server->addGated("/olvex/slow.png", pngBody({0, 0, 200, 255}), 10);
    auto cell = showURL("slow.png");
    // Waiting for the gate makes sure that the request is really under way before the cell is
    // reused. Without it, the reuse could come before the request and the test would prove nothing
    // about late results.
    ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));
    cell->prepareForReuse();
    auto material = BackgroundMaterialModel::make("g", BackgroundMaterialPreviewType::image(solidImage(kPreviewRed)),
                                                  BackgroundMaterialSrcType::clipBlur());
    cell->updateWith(BackgroundMaterialCellViewModel::make(material));
    gate->release();
    // The late result has been dealt with once no request is running, so the checks below look at
    // the final state.
    ASSERT_TRUE(waitForImages());
    // The image is checked as well as the pixels, because the remote view is hidden for an image
    // preview and a picture landing in it would not be seen.
    EXPECT_EQ(cell->remoteImageView->image(), nullptr);
    platform::expectPixelNear(platform::render(cell, 2), {30, 30}, kPreviewRed);
}

TEST_F(CellRemotePreviewTest, AFailedPreviewLeavesTheCentreIconVisible) {
    // No body was added for this path, so the request fails and the blue centre icon must remain.
    auto cell = showURL("missing.png");
    ASSERT_TRUE(waitForImages());
    EXPECT_EQ(cell->remoteImageView->image(), nullptr);
    EXPECT_FALSE(cell->centerIcon->isHidden());
    platform::expectPixelNear(platform::render(cell, 2), {30, 30}, {0, 0, 255, 255});
}

}  // namespace
}  // namespace brisquel
