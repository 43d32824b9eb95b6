/*
 * Gives the configuration tests a real HTTP exchange on the loopback interface and a file tree of
 * their own. SetUp starts the server, makes it the content origin and has the shared HTTP client
 * accept its certificate, so a sync or download runs its normal path. The origin, client settings,
 * bundle paths and injected file faults outlive a fixture object, which is why TearDown puts them
 * back before the next test. Work that completes on another thread is brought back to the test
 * thread through Signal, whose wait is bounded, so a lost completion fails a test instead of
 * hanging it.
 */
#pragma once
// The fixture of the configuration tests: fresh standard folders, a loopback server whose
// TLS origin is the content server, test bundle folders and captured log lines.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Fetcher/RemoteConfigFetcher.h"
#include "Core/Networking/ContentServerOrigin.h"
#include "Core/Networking/RemoteConfigAPI.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/StandardFolders.h"
#include "Platform/Networking/HTTPClient.h"
#include "Platform/Networking/PrivateTemporaryFolder.h"
#include "Platform/Testing/LoopbackHTTPServer.h"
#include "Platform/Testing/PlatformTestFixture.h"
#include "Platform/Testing/TestFiles.h"

namespace halcet {

inline const char* kServerPath = "/olvex/Edit/Background/ImageBgConfig.json";

// Builds a small valid document with one group of one image. The group name goes in unescaped, so
// it must not contain quotes or backslashes; it can tell two documents of the same version apart.
inline std::string document(int64_t version, const std::string& groupName = "g") {
    return "{\"version\":" + std::to_string(version) + ",\"image\":[{\"groupName\":\"" + groupName +
           "\",\"imageList\":[{\"srcFile\":\"s.png\",\"previewFile\":\"p.png\"}]}]}";
}

class HalcetTestFixture : public platform::PlatformTestFixture {
protected:
    void SetUp() override {
        PlatformTestFixture::SetUp();
        server = std::make_unique<platform::LoopbackHTTPServer>();
        ASSERT_TRUE(server->isRunning());
        ASSERT_TRUE(setContentServerOrigin(server->tlsOrigin()));
        auto client = platform::HTTPClient::shared();
        // Must be read before setSettings below, because TearDown restores the shared client from
        // this copy.
        savedSettings = client->settings();
        platform::HTTPClient::Settings settings = savedSettings;
        settings.trustedCertificatesFile = platform::LoopbackHTTPServer::certificateFile();
        settings.connectTimeout = 5;
        settings.idleTimeout = 2;
        client->setSettings(settings);

        // The nested bundle lies inside the library's own one, the main bundle beside it. All
        // start without a default file, so each test decides which place offers one.
        ownBundle = rootFolder() + "/bundles/Halcet.resources";
        nestedBundle = ownBundle + "/Halcet.bundle";
        mainBundle = rootFolder() + "/bundles/Main";
        std::filesystem::create_directories(nestedBundle);
        std::filesystem::create_directories(mainBundle);
        platform::Bundle::setLibraryBundlePath("Halcet", ownBundle);
        platform::Bundle::setMainBundlePath(mainBundle);
    }

    void TearDown() override {
        server->stop();
        server.reset();
        platform::HTTPClient::shared()->setSettings(savedSettings);
        platform::HTTPClient::shared()->setDefaultCallbackQueue(nullptr);
        resetContentServerOrigin();
        platform::Bundle::setLibraryBundlePath("Halcet", std::nullopt);
        platform::Bundle::resetMainBundle();
        // Zero disarms a fault. A test that stops early on a failed assertion could otherwise
        // leave one armed for the next test.
        platform::FileManager::injectFailure(platform::FileManager::FaultPoint::write, 0);
        platform::FileManager::injectFailure(platform::FileManager::FaultPoint::rename, 0);
        PlatformTestFixture::TearDown();
    }

public:
    static std::string readFile(const std::string& path) { return platform::testing_support::readFile(path); }
    static void writeFile(const std::string& path, const std::string& content) {
        // An ofstream does not create missing folders, so the parents come first.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }

protected:
    std::string installedPath() const {
        return platform::StandardFolders::documents() + "/RemoteConfig/Edit/Background/ImageBgConfig.json";
    }

    // Every file left in the private temporary folder, at any depth.
    static std::vector<std::string> leftoverDownloads() { return platform::testing_support::leftoverTemporaryFiles(); }

    // Runs one sync and waits (bounded) until its result has been handled.
    bool syncAndWait(const std::shared_ptr<RemoteConfigFetcher>& fetcher) {
        // Shared with the callback, so a completion that arrives after the timeout still finds a
        // live Signal.
        auto done = std::make_shared<Signal>();
        fetcher->syncRemoteConfigFor(RemoteConfigAPI::imageBgConfig, [done] { done->set(); });
        return done->wait(kDefaultTimeout);
    }

    struct Signal {
        std::mutex mutex;
        std::condition_variable changed;
        bool value = false;
        void set() {
            std::lock_guard<std::mutex> lock(mutex);
            value = true;
            changed.notify_all();
        }
        bool wait(double seconds) {
            std::unique_lock<std::mutex> lock(mutex);
            // The predicate covers a set() that came before the wait and ignores spurious
            // wake-ups; the result is false on timeout.
            return changed.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return value; });
        }
    };

    std::unique_ptr<platform::LoopbackHTTPServer> server;
    platform::HTTPClient::Settings savedSettings;
    std::string ownBundle;
    std::string nestedBundle;
    std::string mainBundle;
};

}  // namespace halcet
