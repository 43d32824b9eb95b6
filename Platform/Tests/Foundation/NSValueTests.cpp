/*
 * Checks that boxed times, points, sizes and rects compare by kind and stored fields, not by what
 * they mean. A table of pairs drives equality, inequality and hashing together. A second test uses
 * boxes as keys in an unordered_map, which relies on those same rules, and then reads the boxed
 * fields back.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Foundation/NSValue.h"

using namespace platform;

namespace {
struct BoxPair {
    const char* name;
    NSValue a;
    NSValue b;
    bool equal;
};
}  // namespace

TEST(NSValue, EqualOnlyWhenKindAndEveryFieldMatch) {
    // One half and two quarters are the same instant, yet they differ as boxes because value and
    // timescale do. The flipped rect likewise covers the same area as its partner, from 0,0 to
    // 2,2. Signed zeros are equal because -0.0 == 0.0.
    const std::vector<BoxPair> cases = {
        {"same time", NSValue(CMTime(1, 2)), NSValue(CMTime(1, 2)), true},
        {"equal time at another timescale", NSValue(CMTime(1, 2)), NSValue(CMTime(2, 4)), false},
        {"rounding flag differs", NSValue(CMTime(1, 2)),
         NSValue(CMTime(1, 2, kCMTimeFlags_Valid | kCMTimeFlags_HasBeenRounded)), false},
        {"epoch differs", NSValue(CMTime(1, 2)), NSValue(CMTime(1, 2, kCMTimeFlags_Valid, 1)), false},
        {"zero default time", NSValue(CMTime()), NSValue(CMTime(0, 1)), true},
        {"same point", NSValue(CGPoint{1, 2}), NSValue(CGPoint{1, 2}), true},
        {"point and size with the same numbers", NSValue(CGPoint{1, 2}), NSValue(CGSize{1, 2}), false},
        {"signed zeros", NSValue(CGPoint{0.0, 1}), NSValue(CGPoint{-0.0, 1}), true},
        {"size differs", NSValue(CGSize{1, 2}), NSValue(CGSize{1, 3}), false},
        {"same rect", NSValue(CGRect(1, 2, 3, 4)), NSValue(CGRect(1, 2, 3, 4)), true},
        {"flipped rect is another box", NSValue(CGRect(0, 0, 2, 2)), NSValue(CGRect(2, 2, -2, -2)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        if (c.equal) {
            // Equal boxes must hash alike or map lookups would miss. Both zeros need the same hash
            // although their bits differ. Unequal boxes may collide, so nothing is checked for
            // them.
            EXPECT_EQ(std::hash<NSValue>()(c.a), std::hash<NSValue>()(c.b));
        }
    }
}

TEST(NSValue, WorksAsAKeyAndGivesBackWhatWasBoxed) {
    std::unordered_map<NSValue, std::string> images;
    images[NSValue(CMTime(1, 2))] = "half";
    images[NSValue(CMTime(2, 4))] = "two quarters";
    // Merging equal instants would leave one entry and overwrite the first string.
    EXPECT_EQ(images.size(), 2u);
    EXPECT_EQ(images.at(NSValue(CMTime(1, 2))), "half");

    // Uses an extra flag and a non-zero epoch, so a box that kept only value and timescale would
    // be caught.
    const NSValue time(CMTime(600, 600, kCMTimeFlags_Valid | kCMTimeFlags_HasBeenRounded, 3));
    EXPECT_EQ(time.kind(), NSValue::Kind::time);
    EXPECT_EQ(time.timeValue().value, 600);
    EXPECT_EQ(time.timeValue().flags, kCMTimeFlags_Valid | kCMTimeFlags_HasBeenRounded);
    EXPECT_EQ(time.timeValue().epoch, 3);
    EXPECT_EQ(NSValue(CGRect(1, 2, 3, 4)).rectValue().size.height, 4);
    EXPECT_EQ(NSValue(CGSize{5, 6}).sizeValue().width, 5);
    EXPECT_EQ(NSValue(CGPoint{7, 8}).pointValue().y, 8);
    // Another kind's accessor gives the zero value rather than reinterpreting the box.
    EXPECT_EQ(NSValue(CGPoint{7, 8}).sizeValue().width, 0);
    EXPECT_EQ(NSValue(CGSize{5, 6}).timeValue().value, 0);
}
