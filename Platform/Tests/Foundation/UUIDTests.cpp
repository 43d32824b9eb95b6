/*
 * Checks the text form of UUID in both directions: fresh identifiers are printed and inspected
 * character by character, collected to catch repeats, and parsed back from their own text.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <unordered_set>

#include "Platform/Foundation/UUID.h"

using namespace platform;

TEST(UUID, TextIsUpperCaseHexInGroupsWithVersionAndVariant) {
    for (int i = 0; i < 200; ++i) {
        const std::string text = UUID().uuidString();
        ASSERT_EQ(text.size(), 36u) << text;
        for (size_t p = 0; p < text.size(); ++p) {
            if (p == 8 || p == 13 || p == 18 || p == 23) {
                ASSERT_EQ(text[p], '-') << text;
            } else {
                ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(text[p]))) << text;
                ASSERT_FALSE(std::islower(static_cast<unsigned char>(text[p]))) << text;
            }
        }
        // Position 14 opens the third group and holds the version digit. Position 19 opens the
        // fourth, where the variant's top bits 10 leave only 8, 9, A or B.
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
    }
}

TEST(UUID, FreshIdentifiersDoNotRepeat) {
    std::unordered_set<std::string> seen;
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(seen.insert(UUID().uuidString()).second);
}

TEST(UUID, ParsesItsOwnTextInEitherCaseAndRejectsOthers) {
    const UUID original;
    std::string lower = original.uuidString();
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto parsed = UUID::fromString(lower);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, original);
    EXPECT_EQ(parsed->uuidString(), original.uuidString());

    // Each string breaks one rule: empty, no hyphens, 35 characters, 37 characters, an underscore
    // at position 23, a non-hex letter, and a first hyphen at position 7 although the length is
    // still 36.
    for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                            "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "E621E1F8-C36C-495A-93FC_0C247A3E6E5F",
                            "G621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F-8C36C-495A-93FC-0C247A3E6E5F"}) {
        EXPECT_FALSE(UUID::fromString(bad).has_value()) << bad;
    }
}
