#pragma once
// The content server of the picker tests: a loopback server whose "/olvex" is the picker's
// base URL, short HTTP time-outs, and the picker's process-wide state back to its defaults
// (empty memory cache, resource bundle loaded afresh) before and after each test.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "Core/General/EffectMaterialPickerManager.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Networking/HTTPClient.h"
#include "Platform/Testing/LoopbackHTTPServer.h"

namespace brisquel {

class PickerContentServer {
public:
    // Starts the server and points the picker at it; a fatal test failure when it cannot run.
    void start() {
        server = std::make_unique<platform::LoopbackHTTPServer>();
        ASSERT_TRUE(server->isRunning());
        auto client = platform::HTTPClient::shared();
        savedSettings_ = client->settings();
        auto settings = savedSettings_;
        settings.connectTimeout = 5;
        settings.idleTimeout = 5;
        client->setSettings(settings);
        auto manager = EffectMaterialPickerManager::shared();
        manager->globleConfig = *EffectMaterialPickerConfig::createBaseUrl(server->url("/olvex"), "EffectMaterial", true);
        manager->handleMemoryWarning();
    }

    void stop() {
        if (server) server->stop();
        server.reset();
        platform::HTTPClient::shared()->setSettings(savedSettings_);
        platform::Bundle::setLibraryBundlePath("Brisquel", std::nullopt);
        auto manager = EffectMaterialPickerManager::shared();
        manager->globleConfig = EffectMaterialPickerConfig::createDefault();
        manager->handleMemoryWarning();
    }

    std::unique_ptr<platform::LoopbackHTTPServer> server;

private:
    platform::HTTPClient::Settings savedSettings_;
};

}  // namespace brisquel
