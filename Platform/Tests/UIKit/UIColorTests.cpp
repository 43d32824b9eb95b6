/*
 * Checks how colours are looked up by name in a bundle's JSON file, converted between RGB and HSB,
 * and kept when their components leave the range 0 to 1. The lookup tests write "Colors.json" into
 * a temporary bundle and then ask for names, where a null result means refused or not found. The
 * conversion tests go from RGB to HSB and back, so both directions must agree. Results with a
 * colour mostly pass through one helper that compares four components within a tiny tolerance.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "Platform/Foundation/Bundle.h"
#include "Platform/UIKit/UIColor.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A bundle folder whose "Colors.json" a test writes, inside a parent folder so that
// escaping names can be tried against a colours file one level up.
class UIColorNamed : public ::testing::Test {
protected:
    // mkdtemp replaces the X characters in the string itself, so the pattern holds the real folder
    // path only after the call. The bundle folder must exist before the bundle is made from it.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "uicolor-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        parent_ = pattern;
        folder_ = parent_ / "Assets.bundle";
        fs::create_directories(folder_);
        bundle_ = Bundle::make(folder_.string());
        ASSERT_TRUE(bundle_);
    }
    void TearDown() override { fs::remove_all(parent_); }

    void writeColors(const fs::path& folder, const std::string& json) { std::ofstream(folder / "Colors.json") << json; }

    fs::path parent_, folder_;
    std::shared_ptr<const Bundle> bundle_;
};

// A null colour ends this helper only, not the calling test, so a table loop goes on to its next
// case. The text passed in tells which case failed.
void expectComponents(const std::shared_ptr<const UIColor>& color, CGFloat r, CGFloat g, CGFloat b, CGFloat a,
                      const std::string& what) {
    ASSERT_TRUE(color) << what;
    EXPECT_NEAR(color->red(), r, 1e-12) << what;
    EXPECT_NEAR(color->green(), g, 1e-12) << what;
    EXPECT_NEAR(color->blue(), b, 1e-12) << what;
    EXPECT_NEAR(color->alpha(), a, 1e-12) << what;
}

}  // namespace

TEST_F(UIColorNamed, ReadsTheBundlesColoursFile) {
    // Valid values are a hash sign with six or eight hex digits of either case, and the last pair
    // of eight is alpha. The other entries each break one part of that form, by length, missing
    // hash, bad digit or JSON type.
    writeColors(folder_, R"({
        "em_maskColor": "#00000080",
        "accent": "#FF7A00",
        "lower": "#ff7a00cc",
        "short": "#FFF",
        "noHash": "FF7A00",
        "badDigit": "#FF7A0G",
        "tooLong": "#FF7A00112",
        "number": 16711680,
        "nested": {"value": "#FFFFFF"}
    })");
    struct Case {
        const char* name;
        bool found;
        CGFloat r = 0, g = 0, b = 0, a = 0;
    };
    // Each pair of digits is divided by 255: 7A is 122, CC is 204 and 80 is 128. Six digits leave
    // alpha at 1.
    const Case cases[] = {
        {"em_maskColor", true, 0, 0, 0, 128 / 255.0},
        {"accent", true, 1, 122 / 255.0, 0, 1},
        {"lower", true, 1, 122 / 255.0, 0, 204 / 255.0},
        {"short", false},
        {"noHash", false},
        {"badDigit", false},
        {"tooLong", false},
        {"number", false},
        {"nested", false},
        {"missing", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const auto color = UIColor::makeNamed(c.name, bundle_);
        if (!c.found) {
            EXPECT_FALSE(color) << c.name;
            continue;
        }
        expectComponents(color, c.r, c.g, c.b, c.a, c.name);
    }
}

TEST_F(UIColorNamed, MissingOrMalformedFilesAndEscapingNamesGiveNone) {
    EXPECT_FALSE(UIColor::makeNamed("accent", bundle_)) << "no file";
    writeColors(folder_, R"({"accent": "#FF7A00",)");
    EXPECT_FALSE(UIColor::makeNamed("accent", bundle_)) << "cut-off JSON";
    writeColors(folder_, R"(["#FF7A00"])");
    EXPECT_FALSE(UIColor::makeNamed("accent", bundle_)) << "not an object";

    // A colours file one level up must stay out of reach.
    writeColors(parent_, R"({"accent": "#FF7A00", "../accent": "#FF7A00"})");
    // The refused names exist as keys in the bundle's own file, so a null result must come from
    // the check of the name and not from a failed search.
    writeColors(folder_, R"({"../accent": "#FF7A00", "a/b": "#FF7A00", "a..b": "#FF7A00"})");
    for (const char* name : {"../accent", "a/b", "a..b"}) EXPECT_FALSE(UIColor::makeNamed(name, bundle_)) << name;
    // The explicit length keeps the zero byte and the three letters after it; built from a plain C
    // string, the name would end at "acc".
    EXPECT_FALSE(UIColor::makeNamed(std::string("acc\0ent", 7), bundle_));
}

TEST(UIColor, HueSaturationBrightnessTable) {
    struct Case {
        CGFloat r, g, b;
        CGFloat h, s, v;
    };
    // Hue is a fraction of a full turn. In the last row blue is the largest component and the
    // spread is 1, so hue is (4 + red - green) / 6, about 0.587. In the fifth row the spread of
    // 0.25 over the maximum of 0.5 gives a saturation of 0.5.
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1},
        {0, 1, 0, 1.0 / 3, 1, 1},
        {0, 0, 1, 2.0 / 3, 1, 1},
        {1, 0, 1, 5.0 / 6, 1, 1},
        {0.5, 0.25, 0.25, 0, 0.5, 0.5},
        {0.5, 0.5, 0.5, 0, 0, 0.5},  // greys: hue and saturation 0
        {0, 0, 0, 0, 0, 0},
        {0, 122 / 255.0, 1, (4 - 122 / 255.0) / 6, 1, 1},
    };
    for (const Case& c : cases) {
        const auto color = UIColor::make(c.r, c.g, c.b, 0.25);
        // No expected value is -1, so an output that was not written fails the comparison.
        CGFloat h = -1, s = -1, v = -1, a = -1;
        EXPECT_TRUE(color->getHue(&h, &s, &v, &a));
        EXPECT_NEAR(h, c.h, 1e-12) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(s, c.s, 1e-12);
        EXPECT_NEAR(v, c.v, 1e-12);
        EXPECT_EQ(a, 0.25);
        expectComponents(UIColor::makeHue(h, s, v, 0.25), c.r, c.g, c.b, 0.25, "round trip");
    }
    // Null out-pointers are skipped.
    EXPECT_TRUE(UIColor::gray()->getHue(nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(UIColor::gray()->getRed(nullptr, nullptr, nullptr, nullptr));
}

// Components stay as given (brightness adjustments and hex tests rely on it); only drawing clamps.
TEST(UIColor, KeepsComponentsOutsideTheUnitRange) {
    expectComponents(UIColor::makeHue(0, 1, 2, 1.5), 2, 0, 0, 1.5, "bright red");
    // A hue of 1.25 wraps to 0.25, which is 1.5 sixths of the circle: halfway from yellow to
    // green, hence red 0.5 and green 1.
    expectComponents(UIColor::makeHue(1.25, 1, 1, 1), 0.5, 1, 0, 1, "hue taken modulo 1");
    // These values are exact in binary, so the checks can ask for equality instead of closeness.
    const auto odd = UIColor::make(-0.5, 1.5, 0.25, 2);
    CGFloat r, g, b, a;
    EXPECT_TRUE(odd->getRed(&r, &g, &b, &a));
    EXPECT_EQ(r, -0.5);
    EXPECT_EQ(g, 1.5);
    EXPECT_EQ(odd->cgColor().components(), (std::vector<CGFloat>{-0.5, 1.5, 0.25, 2}));
    EXPECT_EQ(odd->cgColor().clamped(), CGColor(0, 1, 0.25, 1));
    expectComponents(odd->withAlphaComponent(0.3), -0.5, 1.5, 0.25, 0.3, "new alpha");
    EXPECT_TRUE(isEqual(UIColor::make(odd->cgColor()), odd));
}

TEST(UIColor, NamedClassColours) {
    expectComponents(UIColor::systemBlue(), 0, 122 / 255.0, 1, 1, "system blue");
    expectComponents(UIColor::gray(), 0.5, 0.5, 0.5, 1, "gray");
    expectComponents(UIColor::redColor(), 1, 0, 0, 1, "red");
    // Compares the returned pointers, not the components: repeated calls must hand out the same
    // object.
    EXPECT_EQ(UIColor::systemBlue(), UIColor::systemBlue());
}
