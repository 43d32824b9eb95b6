/*
 * Makes random identifiers and converts between their 16 bytes and the dashed hexadecimal text.
 * Bytes are kept in text order, so parsing and printing undo each other apart from letter case.
 * Parsing takes the version and variant bits as they come; just the default constructor sets them.
 */
#include "Platform/Foundation/UUID.h"

#include <random>

namespace platform {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isDashPosition(size_t index) { return index == 8 || index == 13 || index == 18 || index == 23; }

}  // namespace

UUID::UUID() {
    // The system's entropy source on every call: identifiers must not repeat across
    // processes started at the same moment.
    std::random_device device;
    for (size_t i = 0; i < bytes_.size(); i += 4) {
        const uint32_t word = device();
        for (size_t b = 0; b < 4; ++b) bytes_[i + b] = static_cast<uint8_t>(word >> (8 * b));
    }
    bytes_[6] = static_cast<uint8_t>((bytes_[6] & 0x0f) | 0x40);  // version 4
    bytes_[8] = static_cast<uint8_t>((bytes_[8] & 0x3f) | 0x80);  // RFC 4122 variant
}

std::optional<UUID> UUID::fromString(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::array<uint8_t, 16> bytes{};
    size_t byte = 0;
    for (size_t i = 0; i < text.size();) {
        if (isDashPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexDigit(text[i]);
        const int low = i + 1 < text.size() && !isDashPosition(i + 1) ? hexDigit(text[i + 1]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        // 36 characters less 4 dashes leave 32 digits, so byte ends at 16 and stays within the
        // array.
        bytes[byte++] = static_cast<uint8_t>(high * 16 + low);
        i += 2;
    }
    return UUID(bytes);
}

std::string UUID::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes_.size(); ++i) {
        // Dashes before these bytes land at text positions 8, 13, 18 and 23, the ones
        // isDashPosition() expects.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(digits[bytes_[i] >> 4]);
        text.push_back(digits[bytes_[i] & 0x0f]);
    }
    return text;
}

}  // namespace platform
