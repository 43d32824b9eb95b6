/*
 * Checks MD5::hash and MD5::hexString against published digests and at the edges of their input. A
 * hash comes back as an optional, which is empty for a null pointer with a non-zero length, so the
 * tests check it before turning the digest into lowercase hex.
 */
#include "Platform/Crypto/InsecureMD5.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::Insecure {
namespace {

struct DigestCase {
    std::string input;
    std::string expected;
};

// The test suite of RFC 1321, appendix A.5.
const DigestCase kReferenceSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(InsecureMD5, MatchesTheReferenceSuite) {
    for (const auto& item : kReferenceSuite) {
        auto digest = MD5::hash(item.input);
        // Stops the test here, since the next line dereferences the optional.
        ASSERT_TRUE(digest.has_value()) << item.input;
        EXPECT_EQ(MD5::hexString(*digest), item.expected) << item.input;
    }
}

TEST(InsecureMD5, HashesBytesIncludingNulAndHighBytes) {
    // Embedded NUL bytes are data, not an end of text.
    const std::vector<uint8_t> bytes{'a', 0, 'b', 0xFF};
    auto fromVector = MD5::hash(bytes);
    // The explicit length of 4 is needed: built from the literal alone, the view would end at the
    // NUL.
    auto fromView = MD5::hash(std::string_view("a\0b\xFF", 4));
    ASSERT_TRUE(fromVector && fromView);
    EXPECT_EQ(*fromVector, *fromView);
    // Guards against the bytes after the NUL, or the NUL itself, being dropped.
    EXPECT_NE(MD5::hexString(*fromVector), MD5::hexString(*MD5::hash("ab")));
}

TEST(InsecureMD5, NullDataIsOnlyValidWhenEmpty) {
    auto empty = MD5::hash(nullptr, 0);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(MD5::hexString(*empty), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_FALSE(MD5::hash(nullptr, 4).has_value());
}

}  // namespace
}  // namespace platform::Insecure
