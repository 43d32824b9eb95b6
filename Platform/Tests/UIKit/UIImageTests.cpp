/*
 * Checks which file an image name leads to, and which scale and point size the result gets. The
 * lookup tests write solid-colour PNG variants into a temporary bundle, set the screen scale where
 * it matters, and recognise the chosen file by its red value. Loading by path and making an image
 * from a bitmap are checked separately, since there the scale comes from the file name or the
 * caller. The screen and the main bundle are shared by the whole process, so the fixture resets
 * both after each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIScreen.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Each variant gets its own colour so a test can tell which file was picked.
const std::map<std::string, uint8_t> kVariantRed = {
    {"@1x", 10}, {"@2x", 20}, {"@3x", 30}, {"", 40}};

// PNG is lossless and the pixels are opaque, so the red value comes back exactly and can identify
// the file.
CGImage solid(int width, int height, uint8_t red) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {red, 0, 0, 255});
    return *CGImage::makeWithRGBAPixels(width, height, pixels);
}

// A temporary bundle folder (inside a parent folder, so "../" escapes can be tried) and the
// screen scale restored afterwards.
class UIImageLookup : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "uiimage-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        parent_ = pattern;
        folder_ = parent_ / "Assets.bundle";
        fs::create_directory(folder_);
        bundle_ = Bundle::make(folder_.string());
        ASSERT_TRUE(bundle_);
    }
    // The main bundle may still point into the temporary folder, so it is reset before the folder
    // is deleted.
    void TearDown() override {
        UIScreen::main()->resetToDefaults();
        Bundle::resetMainBundle();
        fs::remove_all(parent_);
    }

    // "<name><suffix>.png", 6 × 6 pixels in the suffix's colour.
    void writeVariant(const std::string& name, const std::string& suffix) const {
        // The suffix must be a key of the colour table, as at() throws otherwise.
        ASSERT_TRUE(solid(6, 6, kVariantRed.at(suffix)).writePNG((folder_ / (name + suffix + ".png")).string()));
    }

    fs::path parent_, folder_;
    std::shared_ptr<Bundle> bundle_;
};

}  // namespace

TEST_F(UIImageLookup, PicksTheScreenScaleThenHighToLowThenPlain) {
    struct Case {
        std::set<std::string> present;  // suffixes on disk
        double screenScale;
        std::optional<std::string> picked;
    };
    // The variant for the screen scale comes first, then @3x, @2x and @1x, and the plain file
    // last. At scale 2 with only @1x and @3x present, the exact match is missing and the search
    // from the top picks @3x. A scale of 2.5 has no variant of its own, so it also starts at the
    // top.
    const Case cases[] = {
        {{"@1x", "@2x", "@3x", ""}, 3, "@3x"},
        {{"@1x", "@2x", "@3x", ""}, 2, "@2x"},
        {{"@1x", "@2x", "@3x", ""}, 1, "@1x"},
        {{"@1x", "@2x", ""}, 3, "@2x"},
        {{"@1x", "@3x"}, 2, "@3x"},
        {{"@1x", ""}, 2, "@1x"},
        {{""}, 3, ""},
        {{"@1x", "@2x", "@3x"}, 2.5, "@3x"},
        {{}, 3, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh name for each case keeps files left by earlier cases out of the search.
        const std::string name = "icon" + std::to_string(n++);
        for (const auto& suffix : c.present) writeVariant(name, suffix);
        UIScreen::main()->setScale(c.screenScale);
        SCOPED_TRACE(::testing::Message() << name << " at screen scale " << c.screenScale);

        const auto image = UIImage::makeNamed(name, bundle_);
        if (!c.picked) {
            EXPECT_FALSE(image);
            continue;
        }
        ASSERT_TRUE(image);
        EXPECT_EQ(image->cgImage().pixelAt(0, 0)->r, kVariantRed.at(*c.picked));
        // The digit follows the @ sign: for "@3x", '3' - '0' is 3, and the 6-pixel image then
        // measures 2 points. A plain file counts as scale 1.
        const double fileScale = c.picked->empty() ? 1 : (*c.picked)[1] - '0';
        EXPECT_EQ(image->scale(), fileScale);
        EXPECT_EQ(image->size(), (CGSize{6 / fileScale, 6 / fileScale}));
    }
}

TEST_F(UIImageLookup, PassesOverAVariantThatDoesNotDecode) {
    // The @3x file exists but holds no image, so merely finding a file must not end the search;
    // the only usable variant is @2x.
    std::ofstream(folder_ / "broken@3x.png") << "not a png";
    writeVariant("broken", "@2x");
    const auto image = UIImage::makeNamed("broken", bundle_);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
}

TEST_F(UIImageLookup, NamesThatLeaveTheFolderGiveNone) {
    // A decodable image right outside the bundle, and one in a sub-folder.
    ASSERT_TRUE(solid(2, 2, 1).writePNG((parent_ / "outside.png").string()));
    fs::create_directory(folder_ / "sub");
    ASSERT_TRUE(solid(2, 2, 1).writePNG((folder_ / "sub" / "inner.png").string()));
    ASSERT_TRUE(solid(2, 2, 1).writePNG((folder_ / "a..b.png").string()));
    // The files behind "../outside", "sub/inner" and "a..b" exist and decode, so these names must
    // be refused for their form. An absolute name matters because joining it to a folder path can
    // discard the folder.
    for (const char* name : {"../outside", "sub/inner", "/tmp/x", "", "..", "a..b"})
        EXPECT_FALSE(UIImage::makeNamed(name, bundle_)) << name;
}

TEST_F(UIImageLookup, NullBundleMeansTheMainBundle) {
    writeVariant("logo", "@2x");
    // The main bundle must be set before the lookup, as a null bundle refers to it.
    Bundle::setMainBundlePath(folder_.string());
    const auto image = UIImage::makeNamed("logo", nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
}

TEST_F(UIImageLookup, ContentsOfFileTakesTheScaleFromTheSuffix) {
    struct Case {
        const char* file;
        double scale;
    };
    const Case cases[] = {{"a@2x.png", 2}, {"a@3x.png", 3}, {"a@1x.png", 1}, {"a.png", 1}, {"a@4x.png", 1}};
    for (const Case& c : cases) {
        const std::string path = (folder_ / c.file).string();
        ASSERT_TRUE(solid(6, 3, 5).writePNG(path));
        const auto image = UIImage::makeContentsOfFile(path);
        ASSERT_TRUE(image) << c.file;
        EXPECT_EQ(image->scale(), c.scale) << c.file;
        // Width and height are divided alike: 6 by 3 pixels at scale 2 measure 3 by 1.5 points.
        EXPECT_EQ(image->size(), (CGSize{6 / c.scale, 3 / c.scale})) << c.file;
    }
    // The file starts like a PNG but ends within the eight-byte signature, so a valid suffix does
    // not rescue it.
    std::ofstream(folder_ / "junk@2x.png") << "\x89PNG\r\n";
    EXPECT_FALSE(UIImage::makeContentsOfFile((folder_ / "junk@2x.png").string()));
    EXPECT_FALSE(UIImage::makeContentsOfFile((folder_ / "missing.png").string()));
}

TEST(UIImage, RefusesScalesThatAreNotPositive) {
    const CGImage bitmap = solid(4, 2, 9);
    // NaN compares false with everything and infinity is greater than zero, so a test for scale <=
    // 0 alone would let both through.
    for (double scale : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(UIImage::make(bitmap, scale)) << scale;
    const auto image = UIImage::make(bitmap, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (CGSize{2, 1}));
    // The image shares the bitmap's pixels instead of copying them.
    EXPECT_TRUE(image->cgImage().isSameBuffer(bitmap));
}
