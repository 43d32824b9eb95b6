#pragma once
// The MD5 digest (RFC 1321) of any bytes: a checksum for naming and comparing data, not a
// security primitive (MD5 collisions are easy to make). Computed by OpenSSL's libcrypto.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::Insecure {

class MD5 {
public:
    using Digest = std::array<uint8_t, 16>;

    // The 16-byte digest; none only when the crypto library offers no MD5 (for example a
    // configuration that allows approved algorithms only).
    static std::optional<Digest> hash(const void* data, size_t size);
    static std::optional<Digest> hash(std::string_view data) { return hash(data.data(), data.size()); }
    static std::optional<Digest> hash(const std::vector<uint8_t>& data) { return hash(data.data(), data.size()); }

    // The digest as 32 lower-case hexadecimal characters.
    static std::string hexString(const Digest& digest);
};

}  // namespace platform::Insecure
