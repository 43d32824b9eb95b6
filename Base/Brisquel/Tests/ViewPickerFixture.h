#pragma once
// The fixture of the picker's view tests: the UI stand-in reset (screen, windows, usage
// errors), fresh standard folders, the picker's process-wide state back to its defaults with
// empty caches, and a loopback content server whose "/olvex" is the base URL.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Core/Cache/EffectMaterialCache.h"
#include "Core/General/EffectMaterialPickerManager.h"
#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialModel.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/StandardFolders.h"
#include "PickerContentServer.h"
#include "Platform/Networking/ImageViewDownloader.h"
#include "Platform/Testing/UIFixture.h"

namespace brisquel {

class ViewPickerFixture : public platform::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        content.start();
        if (HasFatalFailure()) return;
        server = content.server.get();
        platform::ImageViewDownloader::shared()->removeAllCachedImages();
        clearCapturedLines();
    }

    void TearDown() override {
        // Requests still running end before the server and the folders go.
        runUntil([] { return platform::ImageViewDownloader::shared()->runningRequestCount() == 0; }, 2);
        content.stop();
        platform::ImageViewDownloader::shared()->removeAllCachedImages();
        UIFixture::TearDown();
    }

    static std::shared_ptr<EffectMaterialPickerManager> manager() { return EffectMaterialPickerManager::shared(); }

    // Puts a material's file where the cache looks for it.
    static void storeMaterial(const std::string& path, const std::string& content = "material") {
        const std::string file = platform::StandardFolders::documents() + "/EffectMaterial/" + path;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    static std::string materialFile(const std::string& path) {
        return platform::StandardFolders::documents() + "/EffectMaterial/" + path;
    }

    static std::shared_ptr<BackgroundMaterialModel> urlMaterial(const std::string& path) {
        return BackgroundMaterialModel::make("group", BackgroundMaterialPreviewType::image(solidImage({200, 0, 0, 255})),
                                             BackgroundMaterialSrcType::url(path));
    }
    static std::shared_ptr<BackgroundMaterialModel> customMaterial() {
        return BackgroundMaterialModel::make("group", BackgroundMaterialPreviewType::image(solidImage({0, 160, 0, 255})),
                                             BackgroundMaterialSrcType::custom("payload"));
    }

    static std::shared_ptr<const platform::UIImage> solidImage(platform::CGImage::Pixel colour, int side = 8) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < side * side; ++i) rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, colour.a});
        return platform::UIImage::make(*platform::CGImage::makeWithRGBAPixels(side, side, rgba), 1);
    }
    static std::string pngBody(platform::CGImage::Pixel colour, int side = 8) {
        auto png = solidImage(colour, side)->pngData();
        return std::string(png->begin(), png->end());
    }

    PickerContentServer content;
    platform::LoopbackHTTPServer* server = nullptr;
};

}  // namespace brisquel
