/*
 * Checks how a language name selects the current bundle among the .lproj folders directly inside
 * the main bundle, and that it can be read while another thread changes it. The choice is one
 * value for the whole process, written by changeCurrentBundle and read by getCurrentBundle, so the
 * fixture clears it before and after each test.
 */
#include "Core/Extension/NSBundle/NSBundleLanguage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Testing/PlatformTestFixture.h"

namespace dorrik {
namespace {

namespace fs = std::filesystem;
using platform::Bundle;

// A main bundle with a French language folder, a nested one, and look-alikes that are not
// language folders.
class NSBundleLanguageTest : public platform::PlatformTestFixture {
protected:
    void SetUp() override {
        PlatformTestFixture::SetUp();
        mainPath = rootFolder() + "/App";
        fs::create_directories(mainPath + "/fr.lproj");
        fs::create_directories(mainPath + "/sub/de.lproj");
        std::ofstream(mainPath + "/file.lproj") << "not a folder";
        fs::create_directories(rootFolder() + "/outside.lproj");
        Bundle::setMainBundlePath(mainPath);
        detail::resetCurrentBundle();
    }
    void TearDown() override {
        detail::resetCurrentBundle();
        Bundle::resetMainBundle();
        PlatformTestFixture::TearDown();
    }

    std::string mainPath;
};

TEST_F(NSBundleLanguageTest, MainBundleUntilALanguageIsChosen) {
    auto current = getCurrentBundle();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current, Bundle::main());
    EXPECT_EQ(getCurrentBundle(), current);
}

TEST_F(NSBundleLanguageTest, ChoosingALanguageFolder) {
    changeCurrentBundle("fr");
    ASSERT_NE(getCurrentBundle(), nullptr);
    EXPECT_EQ(getCurrentBundle()->bundlePath(), mainPath + "/fr.lproj");

    changeCurrentBundle("es");  // no such folder: back to the main bundle
    EXPECT_EQ(getCurrentBundle(), Bundle::main());
}

TEST_F(NSBundleLanguageTest, NamesThatAreNotOneComponentGiveTheMainBundle) {
    // The name with the embedded zero is given its length of 4, since a plain C string would end
    // after "fr" and match the real folder.
    for (const std::string& name : {std::string(""), std::string("."), std::string(".."),
                                    std::string("../outside"), std::string("sub/de"), std::string("fr/"),
                                    std::string("fr\0x", 4), rootFolder() + "/outside", std::string("file")}) {
        // Starts from French each time, so a bad name that was merely ignored would leave the
        // French bundle in place and fail the check.
        changeCurrentBundle("fr");
        changeCurrentBundle(name);
        EXPECT_EQ(getCurrentBundle(), Bundle::main()) << name;
    }
}

TEST_F(NSBundleLanguageTest, ReadersOnOtherThreadsAlwaysSeeABundle) {
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    const std::string french = mainPath + "/fr.lproj";
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                auto bundle = getCurrentBundle();
                // Either path is correct at any moment; a null or any third path counts as wrong.
                if (!bundle || (bundle->bundlePath() != mainPath && bundle->bundlePath() != french)) ++wrong;
            }
        });
    }
    // Even rounds choose French and odd rounds a missing folder, so the value keeps switching
    // between both bundles while the readers run.
    for (int round = 0; round < 500; ++round) changeCurrentBundle(round % 2 == 0 ? "fr" : "missing");
    stop = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace dorrik
