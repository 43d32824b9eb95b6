// Colours from 0-to-255 components, images of the library's resource bundle, delete_.
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/Extension/ArrayExtension.h"
#include "Core/Extension/UIColorExtension.h"
#include "Core/Extension/UIImageExtension.h"
#include "Core/Model/EffectModel/VantrelPIPModel.h"
#include "ModelTestSupport.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/UIKit/UIScreen.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// Checks small helpers against real image files and model objects. The image tests build bundle
// folders under the fixture's root folder, point the process-wide bundle paths at them and then
// look images up by name or through an item's handle getters. Pictures are copied from the source
// tree, so sizes come from real PNG files. Those paths outlive a test body, which is why these
// tests use ModelTest, whose TearDown resets them.
const fs::path kAssets = fs::path(PROJECT_SOURCE_DIR) / "Base/Vantrel/Resources/VantrelAssets.bundle";

TEST(RgbaTests, DividesTheColourComponentsOnly) {
    auto white = rgba(255, 255, 255, 0.5);
    EXPECT_EQ(white->red(), 1.0);
    EXPECT_EQ(white->green(), 1.0);
    EXPECT_EQ(white->blue(), 1.0);
    EXPECT_EQ(white->alpha(), 0.5);
    // 156 / 255 has no exact binary form, so these compare with a small tolerance, while 255 / 255
    // above is exactly 1. The alpha of 1 is passed through undivided.
    auto green = rgba(156, 215, 118, 1);
    EXPECT_DOUBLE_EQ(green->red(), 156.0 / 255.0);
    EXPECT_DOUBLE_EQ(green->green(), 215.0 / 255.0);
    EXPECT_DOUBLE_EQ(green->blue(), 118.0 / 255.0);
    EXPECT_EQ(green->alpha(), 1.0);
}

class ImageLookupTest : public ModelTest {
protected:
    // A library bundle folder, optionally with the resource bundle and some of its images.
    fs::path libraryBundle(bool withAssets, std::vector<std::string> images) {
        auto root = fs::path(rootFolder()) / "Vantrel.resources";
        // An existing folder is accepted, so a test can call this again and add the resource
        // bundle to the same root.
        fs::create_directories(root);
        if (withAssets) {
            fs::create_directories(root / "VantrelAssets.bundle");
            for (const auto& name : images) {
                // copy_file fails when the target exists, so a test must not request the same
                // image twice.
                fs::copy_file(kAssets / (name + ".png"), root / "VantrelAssets.bundle" / (name + ".png"));
            }
        }
        platform::Bundle::setLibraryBundlePath("Vantrel", root.string());
        return root;
    }
    // An application bundle holding `images`.
    void mainBundle(std::vector<std::string> images) {
        auto root = fs::path(rootFolder()) / "App";
        fs::create_directories(root);
        for (const auto& name : images) fs::copy_file(kAssets / (name + ".png"), root / (name + ".png"));
        platform::Bundle::setMainBundlePath(root.string());
    }
};

// Every image the library asks for, with its size in points, from the bundle the build
// copies beside the library, while the application's own bundle holds no images at all.
TEST_F(ImageLookupTest, TheBuiltLibraryCarriesEveryImageItUses) {
    // With an empty main bundle, a found image can only come from the library's side; the look-up
    // without a bundle at the end of the loop confirms it.
    const fs::path emptyApp = fs::path(rootFolder()) / "EmptyApp";
    fs::create_directories(emptyApp);
    platform::Bundle::setMainBundlePath(emptyApp.string());
    struct Case {
        const char* name;
        platform::CGFloat width, height;
    };
    for (const Case& c : {Case{"icon_effect_left_handler", 12, 25}, Case{"icon_effect_right_handler", 12, 25},
                          Case{"icon_effect_left_handler36", 12, 36}, Case{"icon_effect_right_handler36", 12, 36},
                          Case{"icon_effect_loacked", 16, 16}, Case{"icon_effect_drag_effect", 8, 8},
                          Case{"icon_effect_music_box_normal", 15, 15}, Case{"icon_effect_music_box_empty", 15, 15},
                          Case{"icon_effect_music_small", 10, 10}, Case{"icon_effect_speed_small", 10, 10},
                          Case{"icon_effect_media_mute", 10, 10}, Case{"icon_effect_music_fade_in", 24, 24},
                          Case{"icon_effect_music_fade_out", 24, 24}, Case{"icon_warning_20_20", 20, 20}}) {
        auto image = imageNamed(c.name);
        // A missing image ends the test here, because the size checks below dereference it.
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->size().width, c.width) << c.name;
        EXPECT_EQ(image->size().height, c.height) << c.name;
        EXPECT_FALSE(platform::UIImage::makeNamed(c.name, nullptr)) << c.name;
    }
}

// The named look-up of the resource bundle picks the variant of the screen's scale.
TEST_F(ImageLookupTest, PicksTheScreenScaleVariant) {
    auto root = libraryBundle(true, {});
    const auto assets = root / "VantrelAssets.bundle";
    // The same picture serves as both variants, so only the file name suffix tells them apart. It
    // is 20 pixels wide: the @2x file measures 20 / 2 = 10 points, where the @3x one would give
    // about 6.7.
    fs::copy_file(kAssets / "icon_warning_20_20.png", assets / "icon_warning@2x.png");
    fs::copy_file(kAssets / "icon_warning_20_20.png", assets / "icon_warning@3x.png");
    platform::UIScreen::main()->setScale(2);
    auto image = imageNamed("icon_warning");
    // The scale is put back before the assertions, since a failing ASSERT_TRUE returns at once and
    // would leave the shared screen changed.
    platform::UIScreen::main()->resetToDefaults();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size().width, 10);
}

TEST_F(ImageLookupTest, MissingBundleOrImageGivesNone) {
    libraryBundle(false, {});
    EXPECT_FALSE(imageNamed("icon_effect_left_handler"));
    libraryBundle(true, {"icon_effect_right_handler"});
    EXPECT_FALSE(imageNamed("icon_effect_left_handler"));
    EXPECT_TRUE(imageNamed("icon_effect_right_handler"));
    // The right handle was found a moment ago, so its absence now shows that the look-up follows
    // the current path and not an earlier result.
    platform::Bundle::setLibraryBundlePath("Vantrel", (fs::path(rootFolder()) / "nowhere").string());
    EXPECT_FALSE(imageNamed("icon_effect_right_handler"));
}

TEST_F(ImageLookupTest, HandleImagesFallBackToTheMainBundleAndAreNewEachTime) {
    libraryBundle(true, {"icon_effect_left_handler36"});
    mainBundle({"icon_effect_left_handler", "icon_effect_right_handler36"});
    // The plain item looks for the names without a number and the PIP item for those ending in 36,
    // so the files placed above give each getter a different outcome.
    auto plain = VantrelBaseModel::make();
    auto pip = VantrelPIPModel::make();
    EXPECT_TRUE(plain->leftHandlerImage());   // main bundle
    EXPECT_FALSE(plain->rightHandlerImage()); // neither
    EXPECT_TRUE(pip->leftHandlerImage());     // library bundle
    EXPECT_TRUE(pip->rightHandlerImage());    // main bundle
    EXPECT_EQ(pip->leftHandlerImage()->size().height, 36);
    // Both results live until the comparison is done, so different pointers really mean two
    // objects.
    EXPECT_NE(pip->leftHandlerImage(), pip->leftHandlerImage());
}

TEST(DeleteTests, RemovesTheFirstEqualElementOnly) {
    std::vector<int> numbers{1, 2, 3, 2};
    // Of the two 2s the one at index 1 goes and the last stays; 9 is not in the list and changes
    // nothing.
    delete_(numbers, 2);
    EXPECT_EQ(numbers, (std::vector<int>{1, 3, 2}));
    delete_(numbers, 9);
    EXPECT_EQ(numbers, (std::vector<int>{1, 3, 2}));

    auto a = VantrelBaseModel::make();
    auto b = VantrelBaseModel::make();
    auto twin = std::dynamic_pointer_cast<VantrelBaseModel>(a->copyWith());
    // The first match for twin is at index 1, which leaves {b, a}. The expected list compares
    // pointers, so the survivor must be a itself.
    std::vector<std::shared_ptr<VantrelBaseModel>> items{b, a, a};
    delete_(items, twin);  // a different object with a's modelID
    EXPECT_EQ(items, (std::vector<std::shared_ptr<VantrelBaseModel>>{b, a}));
    // A new item has its own modelID, so it matches nothing.
    delete_(items, std::shared_ptr<VantrelBaseModel>(VantrelBaseModel::make()));
    EXPECT_EQ(items.size(), 2u);
}

}  // namespace
}  // namespace vantrel::testing
