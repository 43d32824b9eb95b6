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
#include "PickerContentServer.h"
#include "Platform/Foundation/StandardFolders.h"
#include "Platform/Testing/PlatformTestFixture.h"

namespace brisquel {

class HelperPickerFixture : public platform::PlatformTestFixture {
protected:
    void SetUp() override {
        PlatformTestFixture::SetUp();
        content.start();
        if (HasFatalFailure()) return;
        server = content.server.get();
        clearCapturedLines();
    }

    void TearDown() override {
        content.stop();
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

    PickerContentServer content;
    platform::LoopbackHTTPServer* server = nullptr;
};

}  // namespace brisquel
