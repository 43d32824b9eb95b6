#include "Core/Extension/String/StringExtension.h"

#include <gtest/gtest.h>

#include <string>

namespace dorrik {
namespace {

struct Md5Case {
    std::string text;
    std::string digest;
};

TEST(StringMd5, DigestsTheUtf8BytesAsLowerCaseHex) {
    const Md5Case cases[] = {
        // RFC 1321 appendix A.5.
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Non-ASCII text goes in as its UTF-8 bytes: precomposed "é" (C3 A9) and "e" with a
        // combining acute (65 CC 81) look alike but digest differently; "日本".
        {"\xC3\xA9", "66ddcd97cfdeabb2f6fb8a999b4bc76f"},
        {"e\xCC\x81", "5526861fbb1e71a1bda6ac364310a807"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "4dbed2e657457884e67137d3514119b3"},
    };
    for (const auto& item : cases) EXPECT_EQ(md5(item.text), item.digest) << item.text;
}

}  // namespace
}  // namespace dorrik
