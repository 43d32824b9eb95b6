// The fetcher: installing the default, synchronising with the server, reading the copy.
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/Model/ImageBgConfig.h"
#include "HalcetTestFixture.h"

namespace halcet {
namespace {

// googletest builds a new fixture object for each test, so every test starts with its own fetcher
// and no fetcher state carries over between tests.
class RemoteConfigFetcherTest : public HalcetTestFixture {
protected:
    std::shared_ptr<RemoteConfigFetcher> fetcher = RemoteConfigFetcher::make();

    // Lists the folder around the installed copy, so a test can catch a temporary file left beside
    // it. An empty result means either an empty folder or no folder at all.
    std::vector<std::string> installedFolderItems() const {
        std::vector<std::string> names;
        const auto folder = std::filesystem::path(installedPath()).parent_path();
        std::error_code error;
        // With the error_code overload a missing folder sets error instead of throwing, and the
        // loop body does not run.
        for (auto it = std::filesystem::directory_iterator(folder, error);
             !error && it != std::filesystem::directory_iterator(); ++it) {
            names.push_back(it->path().filename().string());
        }
        return names;
    }
};

// Checks the search order for the default: the library's own bundle, then the nested bundle, then
// the main bundle.
TEST_F(RemoteConfigFetcherTest, InstallsTheDefaultFromTheFirstPlaceThatHasIt) {
    struct Case {
        const char* name;
        bool own;
        bool nested;
        bool main;
        int64_t expectedVersion;
    };
    // The version doubles as a mark of origin. The bundles hold versions 1, 2 and 3, so reading
    // back a 2 means that the nested bundle was the source.
    const Case cases[] = {
        {"all three: the library's own bundle", true, true, true, 1},
        {"nested and main: the nested bundle", false, true, true, 2},
        {"main only", false, false, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set-up copies nothing when an installed copy exists, so without this removal the second
        // row would still read version 1 from the first.
        std::filesystem::remove_all(platform::StandardFolders::documents() + "/RemoteConfig");
        // Removing a file that is not there is no error, so all three places can be emptied
        // whatever the previous row put in them.
        std::filesystem::remove(ownBundle + "/ImageBgConfig.json");
        std::filesystem::remove(nestedBundle + "/ImageBgConfig.json");
        std::filesystem::remove(mainBundle + "/ImageBgConfig.json");
        if (c.own) writeFile(ownBundle + "/ImageBgConfig.json", document(1));
        if (c.nested) writeFile(nestedBundle + "/ImageBgConfig.json", document(2));
        if (c.main) writeFile(mainBundle + "/ImageBgConfig.json", document(3));
        clearCapturedLines();
        fetcher->setupDefaultConfigFor(RemoteConfigAPI::imageBgConfig);
        EXPECT_EQ(capturedLines(), std::vector<std::string>{
                                       "[RCService]Successfully copied default imageBgConfig file to: " + installedPath()});
        EXPECT_EQ(readFile(installedPath()), document(c.expectedVersion));
        // The exact listing also rules out a temporary file left next to the copy.
        EXPECT_EQ(installedFolderItems(), std::vector<std::string>{"ImageBgConfig.json"});
    }
    // A second run finds the installed copy and copies nothing.
    writeFile(installedPath(), document(7));
    clearCapturedLines();
    fetcher->setupDefaultConfigFor(RemoteConfigAPI::imageBgConfig);
    EXPECT_EQ(capturedLines(),
              std::vector<std::string>{"[RCService]imageBgConfig file already exists at: " + installedPath()});
    // The main bundle still holds version 3 from the last row, so an overwrite would turn this 7
    // into a 3.
    EXPECT_EQ(readFile(installedPath()), document(7));
}

TEST_F(RemoteConfigFetcherTest, DefaultFoundNowhereOrNoDocumentsFolder) {
    fetcher->setupDefaultConfigFor(RemoteConfigAPI::imageBgConfig);
    EXPECT_EQ(capturedLines(), std::vector<std::string>{"[RCService]Error: Could not find ImageBgConfig.json in Bundle"});
    EXPECT_FALSE(platform::FileManager::itemExists(installedPath()));

    // With a default now available, the documents folder is the only obstacle left, and it has a
    // message of its own.
    writeFile(nestedBundle + "/ImageBgConfig.json", document(2));
    platform::StandardFolders::setDocuments("");
    clearCapturedLines();
    fetcher->setupDefaultConfigFor(RemoteConfigAPI::imageBgConfig);
    EXPECT_EQ(capturedLines(), std::vector<std::string>{"[RCService]Error: Could not find Documents directory"});
    // The captured lines are not cleared before this read, so the count of one below is still the
    // line from set-up.
    EXPECT_FALSE(fetcher->getConfigFor<ImageBgConfig>(RemoteConfigAPI::imageBgConfig).has_value());
    EXPECT_EQ(capturedLines().size(), 1u);  // no line for a missing documents folder
}

TEST_F(RemoteConfigFetcherTest, AFailedCopyLeavesNothingBehind) {
    writeFile(nestedBundle + "/ImageBgConfig.json", document(2));
    platform::FileManager::injectFailure(platform::FileManager::FaultPoint::write, ENOSPC);
    fetcher->setupDefaultConfigFor(RemoteConfigAPI::imageBgConfig);
    // The fault is set through a static call and does not belong to the fetcher, so it goes back
    // to 0 right after the call under test, before any other file work.
    platform::FileManager::injectFailure(platform::FileManager::FaultPoint::write, 0);
    const auto lines = capturedLines();
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix check.
    // The error text after the prefix is left open.
    EXPECT_EQ(lines[0].rfind("[RCService]Error copying imageBgConfig file: ", 0), 0u) << lines[0];
    EXPECT_FALSE(platform::FileManager::itemExists(installedPath()));
    EXPECT_TRUE(installedFolderItems().empty());

    // And a failed rename into place as well.
    platform::FileManager::injectFailure(platform::FileManager::FaultPoint::rename, EIO);
    clearCapturedLines();
    fetcher->setupDefaultConfigFor(RemoteConfigAPI::imageBgConfig);
    platform::FileManager::injectFailure(platform::FileManager::FaultPoint::rename, 0);
    ASSERT_EQ(capturedLines().size(), 1u);
    EXPECT_EQ(capturedLines()[0].rfind("[RCService]Error copying imageBgConfig file: ", 0), 0u);
    // A rename comes after the bytes are written, so an empty folder shows that the written file
    // was cleaned up and not just that the target is absent.
    EXPECT_TRUE(installedFolderItems().empty());
}

// What lies at the installed path before the synchronisation starts.
enum class Installed { missing, version3, corrupt };

// One server reply and what the fetcher should make of it. Each row is run against all three
// installed states.
struct SyncCase {
    const char* name;
    int status;
    std::string body;
    // Local versions by installed state: missing and corrupt count as -1.
    std::optional<int64_t> remoteVersion;  // none: the version does not parse
    // Whether the body reads as a complete configuration. It matters only when the version parses
    // and is higher than the local one.
    bool bodyDecodes;
};

// Test names and failure messages show the row's name and the installed state, not bytes.
void PrintTo(const SyncCase& c, std::ostream* out) { *out << c.name; }
// googletest finds these overloads by argument-dependent lookup, so they must stay in the
// namespace of the types they print.
void PrintTo(Installed installed, std::ostream* out) {
    *out << (installed == Installed::missing ? "no copy" : installed == Installed::version3 ? "version 3" : "corrupt");
}

class RemoteConfigSyncTest : public HalcetTestFixture,
                             public ::testing::WithParamInterface<std::tuple<SyncCase, Installed>> {};

// Derives the expected log and file from the versions instead of listing them per row. With
// version 3 installed, a remote 3 is compared and refused; with no copy the local version is -1,
// so the same remote 3 is installed.
TEST_P(RemoteConfigSyncTest, ReplacesOnlyWithAStrictlyHigherDecodableVersion) {
    const auto& [c, installed] = GetParam();
    // The marker text tells the installed copy from a download of the same version, which matters
    // in the Equal row.
    const std::string previous = installed == Installed::version3 ? document(3, "installed")
                                 : installed == Installed::corrupt ? std::string("{corrupt")
                                                                   : std::string();
    if (installed != Installed::missing) writeFile(installedPath(), previous);
    server->addBody(kServerPath, c.body, c.status);

    auto fetcher = RemoteConfigFetcher::make();
    ASSERT_TRUE(syncAndWait(fetcher));

    const int64_t local = installed == Installed::version3 ? 3 : -1;
    std::vector<std::string> expected;
    bool replaced = false;
    // Without a usable version there is nothing to compare, so the parse failure is the only line
    // and no "Syncing" line appears.
    if (!c.remoteVersion) {
        expected.push_back("[RCService]Failed to parse version from downloaded config for imageBgConfig");
    } else {
        expected.push_back("[RCService]Syncing imageBgConfig: Remote Version " + std::to_string(*c.remoteVersion) +
                           " vs Local Version " + std::to_string(local));
        // Equal counts as not newer. The Negative row ends here even with no copy installed, since
        // -1 >= -5.
        if (local >= *c.remoteVersion) {
            expected.push_back("[RCService]Remote config is not newer. No update needed.");
        } else if (c.bodyDecodes) {
            expected.push_back("[RCService]Successfully updated config for imageBgConfig to version " +
                               std::to_string(*c.remoteVersion));
            replaced = true;
        }
    }
    const auto lines = capturedLines();
    // The version is read before the whole document is decoded, so a higher version with a bad
    // body logs the comparison first and then a failure. That failure carries variable error text,
    // so only its prefix is compared.
    if (c.remoteVersion && local < *c.remoteVersion && !c.bodyDecodes) {
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], expected[0]);
        EXPECT_EQ(lines[1].rfind("[RCService]Failed to update config file for imageBgConfig: ", 0), 0u) << lines[1];
    } else {
        EXPECT_EQ(lines, expected);
    }
    if (replaced) {
        EXPECT_EQ(readFile(installedPath()), c.body);
    } else if (installed == Installed::missing) {
        EXPECT_FALSE(platform::FileManager::itemExists(installedPath()));
    } else {
        // A refused download must leave even a corrupt copy byte for byte as it was.
        EXPECT_EQ(readFile(installedPath()), previous);
    }
    EXPECT_TRUE(leftoverDownloads().empty());
}

// A version must be a whole number that fits int64_t: 4.0 passes as 4, while 4.5, "9", true and
// 99999999999999999999 do not parse. The HTTP status does not decide the outcome: the 404 row
// fails because its text is not JSON, and a 500 that carries version 8 is installed.
const SyncCase kSyncCases[] = {
    {"Lower", 200, document(2), 2, true},
    {"Equal", 200, document(3), 3, true},
    {"Higher", 200, document(4), 4, true},
    {"Negative", 200, document(-5), -5, true},
    {"IntegralFraction", 200, R"({"version":4.0,"image":[]})", 4, true},
    {"HigherButMalformed", 200, R"({"version":9,"image":{}})", 9, false},
    {"HigherWithoutImage", 200, R"({"version":9})", 9, false},
    {"Missing", 200, R"({"image":[]})", std::nullopt, false},
    {"String", 200, R"({"version":"9","image":[]})", std::nullopt, false},
    {"Boolean", 200, R"({"version":true,"image":[]})", std::nullopt, false},
    {"Fractional", 200, R"({"version":4.5,"image":[]})", std::nullopt, false},
    {"Huge", 200, R"({"version":99999999999999999999,"image":[]})", std::nullopt, false},
    {"InvalidJSON", 200, "{\"version\":", std::nullopt, false},
    {"EmptyBody", 200, "", std::nullopt, false},
    {"NotFound", 404, "Not Found", std::nullopt, false},
    {"ServerError", 500, "Internal Server Error", std::nullopt, false},
    {"ServerErrorWithADocument", 500, document(8), 8, true},
};

// Crosses 17 replies with 3 installed states, giving 51 tests with names such as Higher_NoCopy.
// The names must be unique and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RemoteConfigSyncTest,
                         ::testing::Combine(::testing::ValuesIn(kSyncCases),
                                            ::testing::Values(Installed::missing, Installed::version3,
                                                              Installed::corrupt)),
                         [](const auto& info) {
                             const Installed installed = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) +
                                    (installed == Installed::missing    ? "_NoCopy"
                                     : installed == Installed::version3 ? "_Version3"
                                                                        : "_Corrupt");
                         });

TEST_F(RemoteConfigFetcherTest, ADownloadFailureIsLoggedAndLeavesTheCopy) {
    writeFile(installedPath(), document(3));
    // The origin now names a local port with no test server behind it, so the transfer itself
    // fails and no status or body arrives.
    ASSERT_TRUE(setContentServerOrigin("https://127.0.0.1:1"));
    // The wait succeeds although the download fails: completion is reported in both cases.
    ASSERT_TRUE(syncAndWait(fetcher));
    const auto lines = capturedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[RCService]Failed to download config for imageBgConfig: ", 0), 0u) << lines[0];
    EXPECT_EQ(readFile(installedPath()), document(3));
}

TEST_F(RemoteConfigFetcherTest, AnOversizedDownloadIsRefused) {
    writeFile(installedPath(), document(3));
    std::string big = document(50);
    // Inserts the padding before the last character, inside the closing brace, so the document
    // stays valid JSON. Version 50 would beat the installed 3, which leaves the size, 16777216
    // characters plus the document, as the only ground for refusal.
    big.insert(big.size() - 1, ",\"pad\":\"" + std::string(16 * 1024 * 1024, 'x') + "\"");
    server->addBody(kServerPath, big);
    ASSERT_TRUE(syncAndWait(fetcher));
    const auto lines = capturedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[RCService]Failed to download config for imageBgConfig: ", 0), 0u) << lines[0];
    EXPECT_EQ(readFile(installedPath()), document(3));
    EXPECT_TRUE(leftoverDownloads().empty());
}

// The server has a valid, newer document, yet nothing is logged and no downloaded file stays
// behind.
TEST_F(RemoteConfigFetcherTest, WithoutDocumentsFolderTheDownloadIsDropped) {
    server->addBody(kServerPath, document(4));
    platform::StandardFolders::setDocuments("");
    ASSERT_TRUE(syncAndWait(fetcher));
    EXPECT_TRUE(capturedLines().empty());
    EXPECT_TRUE(leftoverDownloads().empty());
}

// Takes one fetcher through a missing, an incomplete, an oversized and a valid copy. Each read
// goes back to the file, and each failure gives one log line and no value.
TEST_F(RemoteConfigFetcherTest, ReadsTheInstalledCopyOrLogsWhy) {
    EXPECT_FALSE(fetcher->getConfigFor<ImageBgConfig>(RemoteConfigAPI::imageBgConfig).has_value());
    ASSERT_EQ(capturedLines().size(), 1u);
    EXPECT_EQ(capturedLines()[0].rfind("[RCService]Error parsing config for imageBgConfig: ", 0), 0u);

    writeFile(installedPath(), R"({"version":1,"image":[{"groupName":"g"}]})");
    clearCapturedLines();
    EXPECT_FALSE(fetcher->getConfigFor<ImageBgConfig>(RemoteConfigAPI::imageBgConfig).has_value());
    ASSERT_EQ(capturedLines().size(), 1u);
    // The message has to name the path of the missing key, including the index of the array
    // element.
    EXPECT_NE(capturedLines()[0].find("image[0].imageList"), std::string::npos) << capturedLines()[0];

    // Over 16 MiB counts as unreadable.
    std::string big = document(5);
    // The padded file is still valid JSON with a version, so its size alone makes the read fail.
    big.insert(big.size() - 1, ",\"pad\":\"" + std::string(16 * 1024 * 1024, 'x') + "\"");
    writeFile(installedPath(), big);
    clearCapturedLines();
    EXPECT_FALSE(fetcher->getConfigFor<ImageBgConfig>(RemoteConfigAPI::imageBgConfig).has_value());
    EXPECT_EQ(capturedLines().size(), 1u);

    writeFile(installedPath(), document(6));
    clearCapturedLines();
    auto config = fetcher->getConfigFor<ImageBgConfig>(RemoteConfigAPI::imageBgConfig);
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->version, 6);
    EXPECT_TRUE(capturedLines().empty());
}

}  // namespace
}  // namespace halcet
