#pragma once
// The fixture of the picker tests: fresh standard folders (from the platform fixture), the
// picker's process-wide state back to its defaults with an empty memory cache, and a
// loopback content server whose "/olvex" is the base URL.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Core/Cache/EffectMaterialCache.h"
#include "Core/General/EffectMaterialPickerManager.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/StandardFolders.h"
#include "Platform/Networking/HTTPClient.h"
#include "Platform/Testing/LoopbackHTTPServer.h"
#include "Platform/Testing/PlatformTestFixture.h"

namespace brisquel {

class HelperPickerFixture : public platform::PlatformTestFixture {
protected:
    void SetUp() override {
        PlatformTestFixture::SetUp();
        server = std::make_unique<platform::LoopbackHTTPServer>();
        ASSERT_TRUE(server->isRunning());
        auto client = platform::HTTPClient::shared();
        savedSettings = client->settings();
        auto settings = savedSettings;
        settings.connectTimeout = 5;
        settings.idleTimeout = 5;
        client->setSettings(settings);
        manager()->globleConfig = *EffectMaterialPickerConfig::create(server->url("/olvex"), "EffectMaterial", true);
        manager()->handleMemoryWarning();  // empty memory cache, bundle loaded afresh
        clearCapturedLines();
    }

    void TearDown() override {
        server->stop();
        server.reset();
        platform::HTTPClient::shared()->setSettings(savedSettings);
        platform::Bundle::setLibraryBundlePath("Brisquel", std::nullopt);
        manager()->globleConfig = EffectMaterialPickerConfig::createDefault();
        manager()->handleMemoryWarning();
        PlatformTestFixture::TearDown();
    }

    static std::shared_ptr<EffectMaterialPickerManager> manager() { return EffectMaterialPickerManager::shared(); }
    static std::shared_ptr<EffectMaterialCache> cache() { return manager()->cache(); }

    static std::string documents() { return platform::StandardFolders::documents(); }

    static void writeFile(const std::string& path, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::unique_ptr<platform::LoopbackHTTPServer> server;
    platform::HTTPClient::Settings savedSettings;
};

}  // namespace brisquel
