// The picker's small helpers: its log line, colours from hexadecimal text (the platform's
// reading, whose table is in Platform/Tests/UIKit) and the resource bundle's loading and assets.
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/General/EMPrint.h"
#include "Core/General/UIColorEMExtension.h"
#include "Core/General/UIImageEMExtension.h"
#include "HelperPickerFixture.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace brisquel {
namespace {

TEST(HelperHexColor, GivesTheColourOfTheHexReading) {
    struct Case {
        const char* text;
        int red, green, blue, alpha;
    };
    // Eight digits put alpha last: 80 is 128. Three digits are doubled, so a, b, c become aa, bb,
    // cc, which is 170, 187, 204. Five digits are no usual form, yet they give a colour and not
    // null: 1, 1, 0 with alpha 1, each out of 255.
    const Case cases[] = {{"#FF000080", 255, 0, 0, 128}, {"#F5F5F5", 245, 245, 245, 255},
                          {"#abc", 170, 187, 204, 255}, {"#12345", 1, 1, 0, 1}};
    for (const auto& item : cases) {
        auto colour = colorWithHex(item.text);
        ASSERT_NE(colour, nullptr) << item.text;
        EXPECT_DOUBLE_EQ(colour->red(), item.red / 255.0) << item.text;
        EXPECT_DOUBLE_EQ(colour->green(), item.green / 255.0) << item.text;
        EXPECT_DOUBLE_EQ(colour->blue(), item.blue / 255.0) << item.text;
        EXPECT_DOUBLE_EQ(colour->alpha(), item.alpha / 255.0) << item.text;
    }
}

using HelperLog = HelperPickerFixture;

// The prefix is joined directly to the first item, and the separator goes only between items: a
// space unless the caller passes another, as the third call does.
TEST_F(HelperLog, PrefixesWithoutASpaceAndJoinsWithTheSeparator) {
    em_print({"Assets did load"});
    em_print({"0", "->", "image"});
    em_print({"a", "b"}, ", ");
    EXPECT_EQ(capturedLines(),
              (std::vector<std::string>{"[EMPicker]Assets did load", "[EMPicker]0 -> image", "[EMPicker]a, b"}));
}

using HelperBundle = HelperPickerFixture;

// The fixture drops any bundle kept from an earlier test and then clears the log, so the first
// lookup here is the one that loads and writes the lines.
TEST_F(HelperBundle, LoadsOnceLogsAndReloadsAfterAMemoryWarning) {
    auto mask = colorEMNamed("em_maskColor");
    ASSERT_NE(mask, nullptr);
    EXPECT_GT(mask->alpha(), 0.0);
    EXPECT_LT(mask->alpha(), 1.0);  // translucent: the preview shows through
    const std::vector<std::string> loadLines = {"[EMPicker]Assets not find", "[EMPicker]Brisquel.bundle did load"};
    EXPECT_EQ(capturedLines(), loadLines);

    auto check = imageEmNamed("icon_check_mark");
    auto badge = imageEmNamed("icon_download_small");
    ASSERT_NE(check, nullptr);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(check->size().width, 23);
    EXPECT_EQ(badge->size().width, 12);
    // An unknown name gives null, and the log check below shows that it does not set off another
    // load.
    EXPECT_EQ(imageEmNamed("no_such_image"), nullptr);
    EXPECT_EQ(colorEMNamed("no_such_colour"), nullptr);
    EXPECT_EQ(capturedLines(), loadLines);  // kept: no second load

    // Cleared so that the comparison below sees only the lines of the second load.
    clearCapturedLines();
    platform::NotificationCenter::defaultCenter()->post(platform::UIApplicationDidReceiveMemoryWarningNotification);
    EXPECT_NE(imageEmNamed("icon_check_mark"), nullptr);
    EXPECT_EQ(capturedLines(), loadLines);
}

// The catalogue file holds plain text, so the first line reports that the file is there and not
// that its content could be read.
TEST_F(HelperBundle, ACompiledCatalogueBesideTheResourceBundleIsReportedFirst) {
    const std::string library = rootFolder() + "/libraryBundleWithCatalogue";
    std::filesystem::create_directories(library);
    // The real resource bundle is copied along because the colour lookup below must still succeed
    // from the new folder.
    std::filesystem::copy(platform::Bundle::forLibrary("Brisquel")->bundlePath() + "/BrisquelAssets.bundle",
                          library + "/BrisquelAssets.bundle", std::filesystem::copy_options::recursive);
    writeFile(library + "/Assets.car", "catalogue");
    platform::Bundle::setLibraryBundlePath("Brisquel", library);
    // The path has to be set before this call: it drops the kept bundle, and the next lookup then
    // loads from the new folder. The fixture's TearDown resets the path.
    manager()->handleMemoryWarning();
    EXPECT_NE(colorEMNamed("em_maskColor"), nullptr);
    EXPECT_EQ(capturedLines(),
              (std::vector<std::string>{"[EMPicker]Assets did load", "[EMPicker]Brisquel.bundle did load"}));
}

// A failed load is not remembered: two lookups write two lines. No line about the assets appears
// when the resource bundle itself is absent.
TEST_F(HelperBundle, MissingBundleGivesNoneAndIsRetriedOnEveryLookup) {
    const std::string empty = rootFolder() + "/emptyLibraryBundle";
    std::filesystem::create_directories(empty);
    platform::Bundle::setLibraryBundlePath("Brisquel", empty);
    manager()->handleMemoryWarning();
    EXPECT_EQ(colorEMNamed("em_maskColor"), nullptr);
    EXPECT_EQ(imageEmNamed("icon_check_mark"), nullptr);
    EXPECT_EQ(capturedLines(), (std::vector<std::string>{"[EMPicker]Brisquel.bundle not find",
                                                         "[EMPicker]Brisquel.bundle not find"}));
    // Once it is there, the next lookup finds it.
    platform::Bundle::setLibraryBundlePath("Brisquel", std::nullopt);
    // No memory warning is needed this time, since the failed lookups left nothing to drop.
    EXPECT_NE(colorEMNamed("em_maskColor"), nullptr);
}

}  // namespace
}  // namespace brisquel
