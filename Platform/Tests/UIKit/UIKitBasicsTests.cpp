/*
 * Checks the basic colour, index path and screen types through their public functions. Colours and
 * index paths are compared as values, with pointer identity kept apart from equality for colours.
 * The screen is one shared object, so its test resets it before and after changing it.
 */
#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIScreen.h"

using namespace platform;

// Compared exactly: 1.5, −0.25 and an alpha of 2 must come back unclamped and unrounded.
TEST(UIColor, KeepsComponentsAsGivenEvenOutOfRange) {
    const auto color = UIColor::make(1.5, -0.25, 0.3, 2);
    EXPECT_EQ(color->red(), 1.5);
    EXPECT_EQ(color->green(), -0.25);
    EXPECT_EQ(color->blue(), 0.3);
    EXPECT_EQ(color->alpha(), 2);

    struct Case {
        const char* what;
        std::shared_ptr<const UIColor> color;
        double r, g, b, a;
    };
    const Case named[] = {
        {"white", UIColor::white(), 1, 1, 1, 1},
        {"black", UIColor::black(), 0, 0, 0, 1},
        {"clear", UIColor::clear(), 0, 0, 0, 0},
        {"grey", UIColor::white(0.4, 0.7), 0.4, 0.4, 0.4, 0.7},
    };
    for (const Case& c : named) {
        ASSERT_TRUE(c.color) << c.what;
        EXPECT_EQ(c.color->red(), c.r) << c.what;
        EXPECT_EQ(c.color->green(), c.g) << c.what;
        EXPECT_EQ(c.color->blue(), c.b) << c.what;
        EXPECT_EQ(c.color->alpha(), c.a) << c.what;
    }
}

TEST(UIColor, EqualityIsByComponentsIdentityByPointer) {
    const auto a = UIColor::make(0.1, 0.2, 0.3, 0.4);
    const auto b = UIColor::make(0.1, 0.2, 0.3, 0.4);
    // Comparing the shared pointers compares addresses, so two colours with the same components
    // still differ here; isEqual looks at the contents.
    EXPECT_NE(a, b);
    EXPECT_TRUE(isEqual(a, b));
    EXPECT_TRUE(isEqual(UIColor::white(1, 1), UIColor::white()));
    EXPECT_TRUE(isEqual(nullptr, nullptr));
    // Each colour differs from the first in one component only, so leaving any of the four out of
    // the comparison is noticed. The null entry is tried on both sides.
    for (const auto& other : {UIColor::make(0.1, 0.2, 0.3, 0.5), UIColor::make(0.1, 0.2, 0.4, 0.4),
                              UIColor::make(0.1, 0.3, 0.3, 0.4), UIColor::make(0.0, 0.2, 0.3, 0.4),
                              std::shared_ptr<const UIColor>()}) {
        EXPECT_FALSE(isEqual(a, other));
        EXPECT_FALSE(isEqual(other, a));
    }
    EXPECT_EQ(a->className(), "UIColor");
}

TEST(IndexPath, OrderedSectionFirstAndHashedByBoth) {
    const std::vector<IndexPath> sorted = {{0, 0}, {0, 1}, {0, 9}, {1, -1}, {1, 0}, {2, 0}};
    // Tests all 36 pairs, including each path with itself, which must be equal and not less. The
    // item −1 sorts before 0 within its section.
    for (size_t i = 0; i < sorted.size(); ++i) {
        for (size_t j = 0; j < sorted.size(); ++j) {
            EXPECT_EQ(sorted[i] < sorted[j], i < j) << sorted[i] << " vs " << sorted[j];
            EXPECT_EQ(sorted[i] == sorted[j], i == j) << sorted[i] << " vs " << sorted[j];
        }
    }
    std::unordered_set<IndexPath> set;
    for (int64_t s = 0; s < 20; ++s)
        for (int64_t i = 0; i < 20; ++i) set.insert({s, i});
    // 20 sections times 20 items, none merged with another; items end at 19, so (3, 20) is absent.
    EXPECT_EQ(set.size(), 400u);
    EXPECT_TRUE(set.count(IndexPath{.section = 3, .item = 7}));
    EXPECT_FALSE(set.count(IndexPath{.section = 3, .item = 20}));
    EXPECT_EQ(std::hash<IndexPath>()({1, 2}), std::hash<IndexPath>()({1, 2}));
}

TEST(UIScreen, DefaultsAndRejectsNonsenseScales) {
    const auto screen = UIScreen::main();
    EXPECT_EQ(screen, UIScreen::main());
    screen->resetToDefaults();
    EXPECT_EQ(screen->scale(), 3);
    EXPECT_EQ(screen->bounds(), CGRect(0, 0, 390, 844));
    // Set to 2 first, so that ignoring a bad value can be told apart from falling back to the
    // default of 3.
    screen->setScale(2);
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()})
        screen->setScale(bad);
    EXPECT_EQ(screen->scale(), 2);
    screen->setBounds({0, 0, 320, 480});
    EXPECT_EQ(screen->bounds(), CGRect(0, 0, 320, 480));
    screen->resetToDefaults();
    EXPECT_EQ(screen->scale(), 3);
    EXPECT_EQ(screen->bounds(), CGRect(0, 0, 390, 844));
}
