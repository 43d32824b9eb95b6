// What a failed material download leaves behind, seen from the picker: for every way a
// download can fail, with two taps waiting on the tile, the tile is back to its badge, each
// tap logs its failure, nothing reaches the destination or the memory cache, the downloader
// forgets the download, the host hears of no choice and the next tap starts afresh.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Core/Networking/EffectMaterialAPI.h"
#include "Core/Networking/EffectMaterialDownloader.h"
#include "PickerStripFixture.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/StandardFolders.h"
#include "Platform/Testing/FileSizeLimit.h"
#include "Platform/Testing/TestFiles.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;
using platform::IndexPath;
using Kind = BackgroundMaterialDownloadState::Kind;

constexpr const char* kMaterial = "m/missing.png";
constexpr const char* kServedPath = "/olvex/m/missing.png";
constexpr const char* kNeighbour = "m/neighbour.png";

// A loopback port nobody listens on (bound for a moment, then released).
int unusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// What the HTTP client says of a failed download of the material from `origin`.
std::string clientFailure(const std::string& origin, const std::string& reason) {
    return "Download of " + origin + kServedPath + " failed: " + reason;
}

std::string body(size_t size) { return std::string(size, 'b'); }

class PickerReliabilityFixture : public PickerStripFixture {
protected:
    void SetUp() override {
        PickerStripFixture::SetUp();
        if (HasFatalFailure()) return;
        destination = materialFile(kMaterial);
        neighbourFile = materialFile(kNeighbour);
        storeMaterial(kNeighbour, "neighbour");
        missing = urlMaterial(kMaterial);
        // Showing the tiles remembers the neighbour's file in the memory cache.
        showPicker(BackgroundMaterialPickerConfig::make(
            {BackgroundMaterialGroupModel::make("A", {missing, urlMaterial(kNeighbour)})}));
        ASSERT_TRUE(cache()->memoryCache->objectForKey(kNeighbour));
        clearCapturedLines();
    }

    void TearDown() override {
        fullDisk.reset();
        PickerStripFixture::TearDown();
    }

    static std::shared_ptr<EffectMaterialCache> cache() { return manager()->cache(); }
    static std::shared_ptr<EffectMaterialDownloader> downloader() { return EffectMaterialDownloader::shared(); }

    // Two taps on the tile that both wait for the download: the collection view's did-select,
    // twice in one turn (a finger's tap is a turn of its own, which a quick failure may beat).
    void tapTwiceInOneTurn() {
        picker->collectionViewDidSelectItemAt(*strip(), IndexPath{0, 0});
        picker->collectionViewDidSelectItemAt(*strip(), IndexPath{0, 0});
    }

    std::vector<std::string> failureLines() const {
        std::vector<std::string> lines;
        for (const auto& line : capturedLines())
            if (line.rfind("Download failed: ", 0) == 0) lines.push_back(line);
        return lines;
    }
    bool waitForFailures(size_t count) {
        return runUntil([&] { return failureLines().size() >= count; }) && (runUntilIdle(), true);
    }

    // Everything as it was before the taps, but the tile's state.
    void expectNothingChanged(bool folderInTheWay) {
        auto cell = cellAt({0, 0});
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(cell->downloadIcon->isHidden()) << "the badge is back";
        EXPECT_TRUE(cell->circleView->isHidden());
        ASSERT_NE(cell->viewModel(), nullptr);
        EXPECT_EQ(cell->viewModel()->downloadState().kind(), Kind::none);

        EXPECT_FALSE(platform::FileManager::isRegularFile(destination));
        if (folderInTheWay) {
            EXPECT_TRUE(platform::FileManager::isDirectory(destination));
            EXPECT_EQ(platform::testing_support::readFile(destination + "/inside"), "kept");
        } else {
            EXPECT_FALSE(platform::FileManager::itemExists(destination));
        }
        EXPECT_EQ(platform::testing_support::readFile(neighbourFile), "neighbour");
        EXPECT_TRUE(platform::testing_support::leftoverTemporaryFiles().empty());

        EXPECT_TRUE(cache()->memoryCache->objectForKey(kNeighbour));
        EXPECT_FALSE(cache()->memoryCache->objectForKey(kMaterial));
        EXPECT_EQ(downloader()->taskKeyCount(), 0u);
        EXPECT_EQ(downloader()->callbackKeyCount(), 0u);
        EXPECT_EQ(recorder->count("didSelect"), 0u);
    }

    std::string destination;
    std::string neighbourFile;
    std::shared_ptr<BackgroundMaterialModel> missing;
    // A full disk for the rows that want one, until TearDown.
    std::optional<platform::testing_support::FileSizeLimit> fullDisk;
};

class PickerReliabilityTest;

struct Row {
    const char* name;
    // Sets up the failure (routes, settings, what is in the way).
    std::function<void(PickerReliabilityTest&)> arrange;
    // The text after "Download failed: ".
    std::function<std::string(const PickerReliabilityTest&)> reason;
    // Whether a tap reaches the loopback server.
    bool serverAnswers = true;
    bool folderInTheWay = false;
};

class PickerReliabilityTest : public PickerReliabilityFixture, public ::testing::WithParamInterface<Row> {
public:
    using PickerReliabilityFixture::destination;
    using PickerReliabilityFixture::fullDisk;
    using PickerReliabilityFixture::server;
    std::string origin() const { return server->url(); }
};

EffectMaterialPickerConfig& globalConfig() { return EffectMaterialPickerManager::shared()->globleConfig; }

const Row kRows[] = {
    {"NotFound", [](auto& t) { t.server->addBody(kServedPath, "not here", 404); },
     [](const auto& t) { return clientFailure(t.origin(), "status refused (status code 404)"); }},
    {"ServerError", [](auto& t) { t.server->addBody(kServedPath, "broken", 500); },
     [](const auto& t) { return clientFailure(t.origin(), "status refused (status code 500)"); }},
    {"TruncatedBody", [](auto& t) { t.server->addTruncated(kServedPath, body(5000), 20000); },
     [](const auto& t) { return clientFailure(t.origin(), "transport failure (Transferred a partial file)"); }},
    {"Stall",
     [](auto& t) {
         platform::HTTPClient::shared()->setIdleTimeout(1);  // the settings come back at TearDown
         t.server->addStall(kServedPath, body(100), 20000);
     },
     [](const auto& t) {
         return clientFailure(t.origin(), "transport failure (no data received within the idle time-out)");
     }},
    {"ResetConnection", [](auto& t) { t.server->addReset(kServedPath); },
     [](const auto& t) {
         return clientFailure(t.origin(), "transport failure (Failure when receiving data from the peer)");
     }},
    {"RefusedConnection",
     [](auto&) {
         globalConfig().baseURL = *platform::URL::make("http://127.0.0.1:" + std::to_string(unusedPort()) + "/olvex");
     },
     [](const auto&) {
         return "Download of " + globalConfig().baseURL.absoluteString() +
                "/m/missing.png failed: transport failure (Couldn't connect to server)";
     },
     false},
    {"FullDisk",
     [](auto& t) {
         t.server->addBody(kServedPath, body(256 * 1024));
         t.fullDisk.emplace(64 * 1024);  // files cannot grow past 64 KiB
         ASSERT_TRUE(t.fullDisk->isActive());
     },
     [](const auto& t) { return clientFailure(t.origin(), "could not store the file (File too large)"); }},
    {"NoDocumentsFolder",
     [](auto&) { platform::StandardFolders::setDocuments(""); },  // the fixture restores the folders
     [](const auto&) { return std::string("The documents folder is not known: m/missing.png"); }, false},
    {"FolderInTheWay",
     [](auto& t) {
         t.server->addBody(kServedPath, body(1000));
         fs::create_directories(t.destination);
         std::ofstream(t.destination + "/inside") << "kept";
     },
     [](const auto& t) {
         return clientFailure(t.origin(), "could not store the file (an item that is not a file is in the way)");
     },
     true, true},
    {"TooLarge",
     [](auto& t) { t.server->addTruncated(kServedPath, body(1000), EffectMaterialAPI::kMaximumMaterialBytes + 1); },
     [](const auto& t) { return clientFailure(t.origin(), "response too large"); }},
};

TEST_P(PickerReliabilityTest, AFailedDownloadLeavesEverythingButTheTileAsItWas) {
    const Row& row = GetParam();
    row.arrange(*this);
    const std::string expected = "Download failed: " + row.reason(*this);

    tapTwiceInOneTurn();
    ASSERT_TRUE(waitForFailures(2));
    EXPECT_EQ(failureLines(), (std::vector<std::string>{expected, expected}));
    EXPECT_EQ(recorder->count("willDownload"), 2u);
    EXPECT_EQ(server->requestCount(kServedPath), row.serverAnswers ? 1u : 0u) << "the two taps share one request";
    expectNothingChanged(row.folderInTheWay);

    // The next tap starts afresh and fails the same way.
    tap({0, 0});
    ASSERT_TRUE(waitForFailures(3));
    EXPECT_EQ(failureLines().back(), expected);
    EXPECT_EQ(recorder->count("willDownload"), 3u);
    EXPECT_EQ(server->requestCount(kServedPath), row.serverAnswers ? 2u : 0u);
    expectNothingChanged(row.folderInTheWay);
}

INSTANTIATE_TEST_SUITE_P(EveryFailure, PickerReliabilityTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

using PickerOverTLS = PickerReliabilityFixture;

TEST_F(PickerOverTLS, AMaterialFailsAndSucceedsOverHttpsAsOverHttp) {
    platform::HTTPClient::shared()->setTrustedCertificatesFile(platform::LoopbackHTTPServer::certificateFile());
    manager()->globleConfig.baseURL = *platform::URL::make(server->tlsURL("/olvex"));

    server->addBody(kServedPath, "not here", 404);
    tapTwiceInOneTurn();
    ASSERT_TRUE(waitForFailures(2));
    const std::string expected =
        "Download failed: " + clientFailure(server->tlsOrigin(), "status refused (status code 404)");
    EXPECT_EQ(failureLines(), (std::vector<std::string>{expected, expected}));
    expectNothingChanged(false);

    const std::string png = pngBody({9, 8, 7, 255});
    server->addBody(kServedPath, png);
    tap({0, 0});
    ASSERT_TRUE(runUntil([&] { return recorder->count("didSelect") == 1; }));
    EXPECT_EQ(recorder->events.back().model, missing);
    EXPECT_EQ(recorder->events.back().localPath, destination);
    EXPECT_TRUE(platform::testing_support::readFile(destination) == png);
    EXPECT_EQ(server->requestCount(kServedPath), 2u);
}

}  // namespace
}  // namespace brisquel
