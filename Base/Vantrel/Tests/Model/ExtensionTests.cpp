// Colours from 0-to-255 components, images of the library's resource bundle, delete_.
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/Extension/ArrayExtension.h"
#include "Core/Extension/UIColorExtension.h"
#include "Core/Extension/UIImageExtension.h"
#include "Core/Model/EffectModel/VantrelPIPModel.h"
#include "ModelTestSupport.h"
#include "Platform/Foundation/Bundle.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(PROJECT_SOURCE_DIR) / "Base/Vantrel/Resources/VantrelAssets.bundle";

TEST(RgbaTests, DividesTheColourComponentsOnly) {
    auto white = rgba(255, 255, 255, 0.5);
    EXPECT_EQ(white->red(), 1.0);
    EXPECT_EQ(white->green(), 1.0);
    EXPECT_EQ(white->blue(), 1.0);
    EXPECT_EQ(white->alpha(), 0.5);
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
        fs::create_directories(root);
        if (withAssets) {
            fs::create_directories(root / "VantrelAssets.bundle");
            for (const auto& name : images) {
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

TEST_F(ImageLookupTest, TheBuiltLibraryCarriesItsHandleImages) {
    for (const char* name : {"icon_effect_left_handler", "icon_effect_right_handler", "icon_effect_left_handler36",
                             "icon_effect_right_handler36"}) {
        auto image = imageNamed(name);
        ASSERT_TRUE(image) << name;
        EXPECT_GT(image->size().width, 0) << name;
    }
}

TEST_F(ImageLookupTest, MissingBundleOrImageGivesNone) {
    libraryBundle(false, {});
    EXPECT_FALSE(imageNamed("icon_effect_left_handler"));
    libraryBundle(true, {"icon_effect_right_handler"});
    EXPECT_FALSE(imageNamed("icon_effect_left_handler"));
    EXPECT_TRUE(imageNamed("icon_effect_right_handler"));
    platform::Bundle::setLibraryBundlePath("Vantrel", (fs::path(rootFolder()) / "nowhere").string());
    EXPECT_FALSE(imageNamed("icon_effect_right_handler"));
}

TEST_F(ImageLookupTest, HandleImagesFallBackToTheMainBundleAndAreNewEachTime) {
    libraryBundle(true, {"icon_effect_left_handler36"});
    mainBundle({"icon_effect_left_handler", "icon_effect_right_handler36"});
    auto plain = VantrelBaseModel::make();
    auto pip = VantrelPIPModel::make();
    EXPECT_TRUE(plain->leftHandlerImage());   // main bundle
    EXPECT_FALSE(plain->rightHandlerImage()); // neither
    EXPECT_TRUE(pip->leftHandlerImage());     // library bundle
    EXPECT_TRUE(pip->rightHandlerImage());    // main bundle
    EXPECT_EQ(pip->leftHandlerImage()->size().height, 36);
    EXPECT_NE(pip->leftHandlerImage(), pip->leftHandlerImage());
}

TEST(DeleteTests, RemovesTheFirstEqualElementOnly) {
    std::vector<int> numbers{1, 2, 3, 2};
    delete_(numbers, 2);
    EXPECT_EQ(numbers, (std::vector<int>{1, 3, 2}));
    delete_(numbers, 9);
    EXPECT_EQ(numbers, (std::vector<int>{1, 3, 2}));

    auto a = VantrelBaseModel::make();
    auto b = VantrelBaseModel::make();
    auto twin = std::dynamic_pointer_cast<VantrelBaseModel>(a->copyWith());
    std::vector<std::shared_ptr<VantrelBaseModel>> items{b, a, a};
    delete_(items, twin);  // a different object with a's modelID
    EXPECT_EQ(items, (std::vector<std::shared_ptr<VantrelBaseModel>>{b, a}));
    delete_(items, std::shared_ptr<VantrelBaseModel>(VantrelBaseModel::make()));
    EXPECT_EQ(items.size(), 2u);
}

}  // namespace
}  // namespace vantrel::testing
