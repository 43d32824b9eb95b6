/*
 * Hashes a byte range in one OpenSSL call and spells the result as hex text; a failed call or an
 * unexpected length gives no digest.
 */
#include "Platform/Crypto/InsecureMD5.h"

#include <openssl/evp.h>

namespace platform::Insecure {

std::optional<MD5::Digest> MD5::hash(const void* data, size_t size) {
    static const unsigned char empty = 0;
    // Null is accepted only with size zero and is swapped for a real address.
    if (data == nullptr) {
        if (size != 0) return std::nullopt;
        data = &empty;
    }
    Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(data, size, digest.data(), &length, EVP_md5(), nullptr) != 1 || length != digest.size())
        return std::nullopt;
    return digest;
}

std::string MD5::hexString(const Digest& digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (uint8_t byte : digest) {
        // High nibble first: 0xA3 becomes "a3".
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

}  // namespace platform::Insecure
