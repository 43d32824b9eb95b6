/*
 * Hashes text with MD5 and returns the digest as hexadecimal text, or an empty string without one.
 */
#include "Core/Extension/String/StringExtension.h"

#include "Platform/Crypto/InsecureMD5.h"

namespace dorrik {

std::string md5(const std::string& text) {
    auto digest = platform::Insecure::MD5::hash(text);
    if (!digest) return {};
    return platform::Insecure::MD5::hexString(*digest);
}

}  // namespace dorrik
