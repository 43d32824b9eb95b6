// The service: one instance, one set-up, fetches served from the cache, the object runtime.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "Core/Service/RemoteConfigService.h"
#include "HalcetTestFixture.h"
#include "Platform/Foundation/ObjectRuntime.h"

namespace halcet {
namespace {

// Adds a blocking fetch, so the tests can compare plain values instead of futures.
class RemoteConfigServiceTest : public HalcetTestFixture {
protected:
    // Uses EXPECT for the ten-second check because the ASSERT macros work only in functions that
    // return void.
    static std::optional<ImageBgConfig> fetch(const std::shared_ptr<RemoteConfigService>& service) {
        auto future = service->fetchImageBgConfig();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        return future.get();
    }
};

// Eight threads ask for the instance at about the same time. The set folds equal pointers
// together, so a size of 1 means that all of them got the same object.
TEST_F(RemoteConfigServiceTest, OneSharedInstanceAcrossThreads) {
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::set<RemoteConfigService*> seen;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            auto service = RemoteConfigService::shared();
            // The lock is taken after shared() returns, so it guards only the set and does not
            // serialise the calls under test.
            std::lock_guard<std::mutex> lock(mutex);
            seen.insert(service.get());
        });
    }
    // Joining first makes it valid to read the set below without the mutex.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(*seen.begin(), RemoteConfigService::shared().get());
}

// The second setup() call must neither send another request nor repeat a log line.
TEST_F(RemoteConfigServiceTest, SetupRunsOnceWithOneRequest) {
    writeFile(nestedBundle + "/ImageBgConfig.json", document(0));
    server->addBody(kServerPath, document(5));
    auto service = RemoteConfigService::makeForTesting();
    service->setup();
    service->setup();
    ASSERT_TRUE(service->waitUntilSetupFinished(kDefaultTimeout));
    EXPECT_EQ(server->requestCount(kServerPath), 1u);
    // The order matters: the default is installed before the comparison, so the local version is 0
    // from the bundle and not the -1 of a missing copy.
    EXPECT_EQ(capturedLines(), (std::vector<std::string>{
                                   "[RCService]Successfully copied default imageBgConfig file to: " + installedPath(),
                                   "[RCService]Syncing imageBgConfig: Remote Version 5 vs Local Version 0",
                                   "[RCService]Successfully updated config for imageBgConfig to version 5",
                               }));
    EXPECT_EQ(readFile(installedPath()), document(5));
    EXPECT_TRUE(leftoverDownloads().empty());
}

// A service that was never set up still serves whatever copy is installed.
TEST_F(RemoteConfigServiceTest, FetchWithoutSetupReadsTheInstalledCopyAndCachesIt) {
    writeFile(installedPath(), document(3, "first"));
    auto service = RemoteConfigService::makeForTesting();
    auto config = fetch(service);
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->version, 3);
    EXPECT_EQ(config->image[0].groupName, "first");

    // Served from memory once cached, even with the file gone.
    std::filesystem::remove(installedPath());
    clearCapturedLines();
    auto again = fetch(service);
    ASSERT_TRUE(again.has_value());
    // The file is gone by now, so an equal value can only come from memory. A read of the file
    // would also have logged an error.
    EXPECT_EQ(*again, *config);
    EXPECT_TRUE(capturedLines().empty());
}

// The same service is asked twice. If the first empty result were cached, the second fetch would
// stay empty although version 2 is now installed.
TEST_F(RemoteConfigServiceTest, NoneIsNotCached) {
    auto service = RemoteConfigService::makeForTesting();
    EXPECT_FALSE(fetch(service).has_value());
    ASSERT_EQ(capturedLines().size(), 1u);
    EXPECT_EQ(capturedLines()[0].rfind("[RCService]Error parsing config for imageBgConfig: ", 0), 0u);
    writeFile(installedPath(), document(2));
    auto config = fetch(service);
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->version, 2);
}

TEST_F(RemoteConfigServiceTest, ANewerDownloadLeavesTheCachedValueUntilTheNextStart) {
    writeFile(installedPath(), document(3));
    server->addBody(kServerPath, document(4));
    auto service = RemoteConfigService::makeForTesting();
    // This fetch has to come before setup(): it puts version 3 in the cache before the download
    // replaces the file.
    ASSERT_EQ(fetch(service)->version, 3);
    service->setup();
    ASSERT_TRUE(service->waitUntilSetupFinished(kDefaultTimeout));
    EXPECT_EQ(readFile(installedPath()), document(4));
    EXPECT_EQ(fetch(service)->version, 3);
    // A new service has an empty cache, as after a restart, so it reads version 4 from the file
    // while the old service keeps serving 3.
    EXPECT_EQ(fetch(RemoteConfigService::makeForTesting())->version, 4);
}

// A fetch issued right after the first setup(): it waits for the default's installation (or
// its failure), never for the download, which the server holds back here.
struct FirstLaunchCase {
    const char* name;
    bool documentsFolder;
    bool bundledDefault;
    std::optional<int64_t> version;  // of the fetched configuration
};

void PrintTo(const FirstLaunchCase& c, std::ostream* out) { *out << c.name; }

// Inherits from the service fixture to reuse its blocking fetch.
class FirstLaunchTest : public RemoteConfigServiceTest, public ::testing::WithParamInterface<FirstLaunchCase> {};

// The download is held until after the fetch returns, so a fetch that waited for it could never
// finish.
TEST_P(FirstLaunchTest, AFetchRightAfterSetupSeesTheDefaultStepsOutcome) {
    const auto& c = GetParam();
    if (c.bundledDefault) writeFile(nestedBundle + "/ImageBgConfig.json", document(0));
    if (!c.documentsFolder) platform::StandardFolders::setDocuments("");
    // The held reply has version 7 and the bundled default has version 0, so the fetched version
    // tells which one was served.
    auto gate = server->addGated(kServerPath, document(7), 0);
    auto service = RemoteConfigService::makeForTesting();
    // Longer than the test's own time-out: a fetch left waiting would fail the run.
    service->setFirstLaunchWaitLimit(1e6);
    service->setup();
    auto config = fetch(service);
    // Maps the result to an optional version, so "no configuration" and "wrong version" are
    // covered by one comparison.
    EXPECT_EQ(config ? std::optional<int64_t>(config->version) : std::nullopt, c.version);
    if (c.documentsFolder) {
        // Shows that the request was really under way and held back, not that it had simply not
        // started.
        EXPECT_TRUE(gate->waitUntilReached(kDefaultTimeout));
        EXPECT_TRUE(std::filesystem::exists(installedPath()) == c.bundledDefault);
    }
    gate->release();
    // Set-up includes the download, so the gate must be released before this wait.
    ASSERT_TRUE(service->waitUntilSetupFinished(kDefaultTimeout));
    EXPECT_TRUE(leftoverDownloads().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstLaunchTest,
                         ::testing::Values(FirstLaunchCase{"TheBundledDefaultIsServed", true, true, 0},
                                           FirstLaunchCase{"NoDocumentsFolderGivesNone", false, true, std::nullopt},
                                           FirstLaunchCase{"NoBundledDefaultGivesNone", true, false, std::nullopt}),
                         [](const ::testing::TestParamInfo<FirstLaunchCase>& info) { return std::string(info.param.name); });

TEST_F(RemoteConfigServiceTest, WithoutDocumentsFolderNothingCrashesOrStays) {
    writeFile(nestedBundle + "/ImageBgConfig.json", document(0));
    server->addBody(kServerPath, document(5));
    platform::StandardFolders::setDocuments("");
    auto service = RemoteConfigService::makeForTesting();
    service->setup();
    ASSERT_TRUE(service->waitUntilSetupFinished(kDefaultTimeout));
    EXPECT_FALSE(fetch(service).has_value());
    // Checked after the fetch, so it covers all three steps: only the default's installation logs
    // the missing folder, while the dropped download and the empty fetch stay silent.
    EXPECT_EQ(capturedLines(), std::vector<std::string>{"[RCService]Error: Could not find Documents directory"});
    EXPECT_TRUE(leftoverDownloads().empty());
}

// The runtime knows the class as "Halcet", not by its C++ name. Callers that use strings depend on
// that name and on the selectors checked here.
TEST_F(RemoteConfigServiceTest, CallableByNameThroughTheObjectRuntime) {
    auto runtime = platform::ObjectRuntime::shared();
    auto shared = runtime->callClassMethod("Halcet", "shared");
    ASSERT_TRUE(shared.ok()) << shared.error().description();
    EXPECT_EQ(shared.value().objectValue(), RemoteConfigService::shared());
    EXPECT_TRUE(runtime->respondsToSelector("Halcet", "setup", false));
    // Only part of the C++ interface is registered; fetching is not reachable by name.
    EXPECT_FALSE(runtime->respondsToSelector("Halcet", "fetchImageBgConfig", false));

    writeFile(nestedBundle + "/ImageBgConfig.json", document(0));
    server->addBody(kServerPath, document(1));
    auto setup = runtime->callInstanceMethod(shared.value(), "setup");
    ASSERT_TRUE(setup.ok()) << setup.error().description();
    // The call by name acted on the process-wide instance, so the wait goes through shared() and
    // not through a service made for the test.
    EXPECT_TRUE(RemoteConfigService::shared()->waitUntilSetupFinished(kDefaultTimeout));

    // The same names registered into a separate runtime.
    auto own = platform::ObjectRuntime::make();
    RemoteConfigService::registerInObjectRuntime(*own);
    auto again = own->callClassMethod("Halcet", "shared");
    ASSERT_TRUE(again.ok());
    // Registration adds names, not state: a second runtime hands out the same instance.
    EXPECT_EQ(again.value().objectValue(), RemoteConfigService::shared());
    // setup takes no argument, so passing one must come back as an error result.
    auto wrong = own->callInstanceMethod(again.value(), "setup", {platform::RuntimeValue(int64_t{1})});
    EXPECT_FALSE(wrong.ok());
}

}  // namespace
}  // namespace halcet
