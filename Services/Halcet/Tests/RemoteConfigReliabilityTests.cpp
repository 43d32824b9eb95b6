// Reliability: readers during replacements, failures while replacing.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Core/Model/ImageBgConfig.h"
#include "HalcetTestFixture.h"

namespace halcet {
namespace {

// Drives the fetcher's download handler directly on the test thread, so that the moment of each
// replacement and the faults around it are under the test's control.
class RemoteConfigReliabilityTest : public HalcetTestFixture {
protected:
    // Puts `body` where a download would land and hands it to the fetcher.
    void deliver(const std::shared_ptr<RemoteConfigFetcher>& fetcher, const std::string& body) {
        // The same file name serves each delivery, so deliveries have to run one after the other.
        const std::string path = *platform::PrivateTemporaryFolder::path() + "/delivered.json";
        writeFile(path, body);
        fetcher->handleDownloadedConfigAt(platform::URL::fileURLWithPath(path, false), RemoteConfigAPI::imageBgConfig);
    }
};

// The reader parses the installed file in a loop while the test thread replaces it 59 times, with
// versions 2 to 60. A missing or half-written file would surface as an empty result and count as a
// failure.
TEST_F(RemoteConfigReliabilityTest, AReaderAlwaysSeesTheOldOrTheNewDocument) {
    auto fetcher = RemoteConfigFetcher::make();
    // Installed before the reader starts, or its first read could find no file and count as a
    // failure.
    writeFile(installedPath(), document(1));
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::atomic<int> reads{0};
    std::atomic<int64_t> lastSeen{1};
    std::thread reader([&] {
        // The cap ends the reader even if the stop flag comes late.
        for (int i = 0; i < 20000 && !stop; ++i) {
            auto config = fetcher->getConfigFor<ImageBgConfig>(RemoteConfigAPI::imageBgConfig);
            if (!config) {
                ++failures;
            } else {
                if (config->version < lastSeen) ++failures;  // never an older one again
                lastSeen = config->version;
            }
            ++reads;
        }
    });
    for (int64_t version = 2; version <= 60; ++version) deliver(fetcher, document(version));
    stop = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    // Without at least one read, zero failures would prove nothing.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(readFile(installedPath()), document(60));
    for (const std::string& line : capturedLines()) {
        EXPECT_EQ(line.find("Error parsing"), std::string::npos) << line;
    }
}

// The first case fails the move outright. In the second, EXDEV is what rename reports between two
// filesystems, and ENOSPC then hits the writing that takes the place of the move.
TEST_F(RemoteConfigReliabilityTest, AFailedReplacementKeepsTheOldCopy) {
    using platform::FileManager;
    struct Case {
        const char* name;
        std::vector<std::pair<FileManager::FaultPoint, int>> faults;
    };
    const Case cases[] = {
        {"failed move", {{FileManager::FaultPoint::rename, EIO}}},
        {"full disk across filesystems", {{FileManager::FaultPoint::rename, EXDEV}, {FileManager::FaultPoint::write, ENOSPC}}},
    };
    auto fetcher = RemoteConfigFetcher::make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(installedPath(), document(3));
        clearCapturedLines();
        const std::string path = *platform::PrivateTemporaryFolder::path() + "/delivered.json";
        writeFile(path, document(4));
        // Armed once both documents are on disk, so that the faults hit the replacement and not
        // the preparation.
        for (const auto& [point, error] : c.faults) FileManager::injectFailure(point, error);
        fetcher->handleDownloadedConfigAt(platform::URL::fileURLWithPath(path, false), RemoteConfigAPI::imageBgConfig);
        FileManager::injectFailure(FileManager::FaultPoint::rename, 0);
        FileManager::injectFailure(FileManager::FaultPoint::write, 0);
        const auto lines = capturedLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "[RCService]Syncing imageBgConfig: Remote Version 4 vs Local Version 3");
        // rfind with position 0 is a prefix test; the rest of the line is the error's own
        // description.
        EXPECT_EQ(lines[1].rfind("[RCService]Failed to update config file for imageBgConfig: ", 0), 0u) << lines[1];
        EXPECT_EQ(readFile(installedPath()), document(3));
        EXPECT_TRUE(leftoverDownloads().empty());
        // Listing the folder shows that no partial or temporary file stays beside the installed
        // one.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(installedPath()).parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"ImageBgConfig.json"});
    }
}

// The fetcher's last reference here ends right after the request starts. The completion must still
// run, but the downloaded version 4 is neither installed nor logged nor left behind.
TEST_F(RemoteConfigReliabilityTest, AFetcherGoneBeforeItsDownloadLeavesNothing) {
    server->addBody(kServerPath, document(4));
    // The callback holds its own reference, so the signal outlives the test body if the wait times
    // out.
    auto done = std::make_shared<Signal>();
    {
        auto fetcher = RemoteConfigFetcher::make();
        fetcher->syncRemoteConfigFor(RemoteConfigAPI::imageBgConfig, [done] { done->set(); });
    }
    ASSERT_TRUE(done->wait(kDefaultTimeout));
    EXPECT_TRUE(capturedLines().empty());
    EXPECT_TRUE(leftoverDownloads().empty());
    EXPECT_FALSE(platform::FileManager::itemExists(installedPath()));
}

}  // namespace
}  // namespace halcet
