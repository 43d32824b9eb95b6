#pragma once
// A random (version 4) universally unique identifier and its platform text form:
// upper-case hexadecimal in groups of 8-4-4-4-12.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class UUID {
public:
    // A fresh random identifier (version 4, RFC 4122 variant).
    UUID();

    // Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (either case); none for any other text.
    static std::optional<UUID> fromString(std::string_view text);

    // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F": upper-case, 8-4-4-4-12.
    std::string uuidString() const;

    const std::array<uint8_t, 16>& bytes() const { return bytes_; }

    bool operator==(const UUID& other) const { return bytes_ == other.bytes_; }

private:
    explicit UUID(const std::array<uint8_t, 16>& bytes) : bytes_(bytes) {}
    std::array<uint8_t, 16> bytes_{};
};

}  // namespace platform

template <>
struct std::hash<platform::UUID> {
    size_t operator()(const platform::UUID& uuid) const noexcept {
        return std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(uuid.bytes().data()), uuid.bytes().size()));
    }
};
