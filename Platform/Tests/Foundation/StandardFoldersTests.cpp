/*
 * Checks where the standard folders point by default, after explicit settings, and under use from
 * several threads. Defaults are built from environment variables and the main bundle identifier,
 * and a setting hides its default until resetToDefaults(). Environment, folder settings and
 * identifier belong to the whole process, so the fixture sets a known state before each test and
 * restores it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/StandardFolders.h"

using namespace platform;

namespace {

// Sets environment variables for one test and puts the old values back.
class StandardFoldersTest : public ::testing::Test {
protected:
    // The expected default paths below end in this identifier, so it has to be in place before a
    // folder is read.
    void SetUp() override {
        StandardFolders::resetToDefaults();
        Bundle::setMainBundleIdentifier("com.example.host");
    }
    void TearDown() override {
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        StandardFolders::resetToDefaults();
        Bundle::resetMainBundle();
    }
    // Passing nullopt removes the variable. The old value is copied into a string before setenv
    // runs, because the pointer from getenv may no longer be valid after the change.
    void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    // A nullopt records that the variable did not exist, so TearDown() can remove it again instead
    // of leaving it empty.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The first row of members is the environment to set, the second the folders expected from it.
struct EnvironmentCase {
    std::optional<std::string> home, dataHome, cacheHome, tmpDir;
    std::string documents, applicationSupport, caches, temporary;
};

class StandardFoldersDefaults : public StandardFoldersTest,
                                public ::testing::WithParamInterface<EnvironmentCase> {};

// The variables change after SetUp() has reset the folders, so defaults computed at reset time
// would fail here.
TEST_P(StandardFoldersDefaults, FollowTheEnvironment) {
    const auto& c = GetParam();
    setEnvironment("HOME", c.home);
    setEnvironment("XDG_DATA_HOME", c.dataHome);
    setEnvironment("XDG_CACHE_HOME", c.cacheHome);
    setEnvironment("TMPDIR", c.tmpDir);
    EXPECT_EQ(StandardFolders::documents(), c.documents);
    EXPECT_EQ(StandardFolders::applicationSupport(), c.applicationSupport);
    EXPECT_EQ(StandardFolders::caches(), c.caches);
    EXPECT_EQ(StandardFolders::temporary(), c.temporary);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StandardFoldersDefaults,
    ::testing::Values(
        EnvironmentCase{"/home/u", std::nullopt, std::nullopt, std::nullopt, "/home/u/Documents",
                        "/home/u/.local/share/com.example.host", "/home/u/.cache/com.example.host", "/tmp"},
        EnvironmentCase{"/home/u", "/xdg/data", "/xdg/cache", "/var/tmp/me", "/home/u/Documents",
                        "/xdg/data/com.example.host", "/xdg/cache/com.example.host", "/var/tmp/me"},
        // Empty values count as unset; with no home at all the folder is unknown ("").
        EnvironmentCase{"", "", "", "", "", "", "", "/tmp"},
        EnvironmentCase{std::nullopt, "/xdg/data", std::nullopt, std::nullopt, "", "/xdg/data/com.example.host",
                        "", "/tmp"}));

TEST_F(StandardFoldersTest, SettingsWinUntilReset) {
    setEnvironment("HOME", std::string("/home/u"));
    StandardFolders::setDocuments("/s/docs");
    StandardFolders::setApplicationSupport("/s/support");
    StandardFolders::setCaches("/s/caches");
    StandardFolders::setTemporary("/s/tmp");
    EXPECT_EQ(StandardFolders::documents(), "/s/docs");
    EXPECT_EQ(StandardFolders::applicationSupport(), "/s/support");
    EXPECT_EQ(StandardFolders::caches(), "/s/caches");
    EXPECT_EQ(StandardFolders::temporary(), "/s/tmp");
    StandardFolders::resetToDefaults();
    EXPECT_EQ(StandardFolders::documents(), "/home/u/Documents");
}

TEST_F(StandardFoldersTest, IdentifierChangesFollowIntoTheDefaults) {
    setEnvironment("HOME", std::string("/home/u"));
    // Removed so that a value from the surrounding environment cannot take the place of HOME in
    // the expected path.
    setEnvironment("XDG_CACHE_HOME", std::nullopt);
    Bundle::setMainBundleIdentifier("other.app");
    EXPECT_EQ(StandardFolders::caches(), "/home/u/.cache/other.app");
}

TEST_F(StandardFoldersTest, ReadersAndWritersOnManyThreadsSeeWholeValues) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                // Threads 0 and 2 write, 1 and 3 read. A reader may come before the first write
                // and still get the default, hence the third accepted form below.
                if (t % 2 == 0) {
                    StandardFolders::setCaches(i % 2 ? "/first/value" : "/second/value");
                } else {
                    std::string value = StandardFolders::caches();
                    ASSERT_TRUE(value == "/first/value" || value == "/second/value" ||
                                value.find("com.example.host") != std::string::npos)
                        << value;
                }
            }
        });
    // Joining is required before the vector is destroyed, and it also keeps TearDown() from
    // resetting the folders while threads still use them.
    for (auto& thread : threads) thread.join();
}

}  // namespace
