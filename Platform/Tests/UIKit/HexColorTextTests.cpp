// The hexadecimal colour reading behind both libraries' colour-from-hex helpers: the rows,
// trimming, scanning, user-perceived character counts and invalid UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "Platform/UIKit/HexColorText.h"

namespace platform {
namespace {

struct HexColorCase {
    const char* name;
    std::string text;
    int red, green, blue, alpha;  // 0 to 255
};

TEST(HexColorText, FollowsTheHexTable) {
    const HexColorCase cases[] = {
        // The four rows.
        {"eight digits", "#FF000080", 255, 0, 0, 128},
        {"six digits", "#F5F5F5", 245, 245, 245, 255},
        {"three digits", "#abc", 170, 187, 204, 255},
        {"five digits: the fallback", "#12345", 1, 1, 0, 1},
        {"four digits: the fallback", "ABCD", 1, 1, 0, 1},
        {"empty", "", 1, 1, 0, 1},
        {"only a hash", "#", 1, 1, 0, 1},
        {"too long", "#FFFFFFFFFFFFFFFFFF", 1, 1, 0, 1},
        // Trimming: non-alphanumerics go at both ends only.
        {"spaces and a line break", "   F5F5F5\n", 245, 245, 245, 255},
        {"tabs and carriage returns", "\r\n\tF5F5F5\t", 245, 245, 245, 255},
        {"non-breaking space and quotes", "\xC2\xAB#F5F5F5\xC2\xBB\xC2\xA0", 245, 245, 245, 255},
        {"space inside stays", "F5 F5F5", 1, 1, 0, 1},
        {"emoji only is trimmed away", "\xF0\x9F\x8E\xAC", 1, 1, 0, 1},
        // Scanning: optional prefix, stops at the first non-digit, 0 when nothing is read.
        {"prefix counts as characters", "0xFFFFFF", 0, 255, 255, 255},
        {"prefix with one digit", "0xF", 0, 0, 255, 255},
        {"upper-case prefix", "0X0000FF", 0, 0, 0, 255},
        {"prefix alone", "0x", 1, 1, 0, 1},
        {"six without digits: opaque black", "GGGGGG", 0, 0, 0, 255},
        {"three without digits: opaque black", "xyz", 0, 0, 0, 255},
        {"eight without digits: transparent", "ZZZZZZZZ", 0, 0, 0, 0},
        {"scan stops inside", "12G456", 0, 0, 18, 255},
        {"scan stops inside eight", "FF00FFzz", 0, 255, 0, 255},
        // Counting user-perceived characters, not bytes or code points.
        {"combining mark joins the last digit", "#ABCDEF\xCC\x81", 171, 205, 239, 255},
        {"combining mark makes five", "#F5F5F\xCC\x81", 1, 1, 0, 1},
        {"three letters of another script", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 0, 0, 0, 255},
        {"accented first letter", "\xC3\x80" "BC", 0, 0, 0, 255},
        {"emoji with skin tone inside is one", "A\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "B", 0, 0, 170, 255},
        // Invalid UTF-8 reads as U+FFFD, a symbol: trimmed at the ends, counted inside.
        {"invalid byte in front", "\xFF" "ABC", 170, 187, 204, 255},
        {"truncated sequence behind", "ABC\xC3", 170, 187, 204, 255},
        {"invalid byte inside", "AB\xFF" "C", 1, 1, 0, 1},
    };
    for (const auto& item : cases) {
        const auto components = HexColorText::components(item.text);
        EXPECT_DOUBLE_EQ(components[0], item.red / 255.0) << item.name;
        EXPECT_DOUBLE_EQ(components[1], item.green / 255.0) << item.name;
        EXPECT_DOUBLE_EQ(components[2], item.blue / 255.0) << item.name;
        EXPECT_DOUBLE_EQ(components[3], item.alpha / 255.0) << item.name;
    }
}

}  // namespace
}  // namespace platform
