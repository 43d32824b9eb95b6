#pragma once
// A set of rectangle corners, for paths rounded on some corners only. Combine with | and
// test with contains(); allCorners holds all four.
#include <cstdint>

namespace platform {

enum class UIRectCorner : uint8_t {
    topLeft = 1 << 0,
    topRight = 1 << 1,
    bottomLeft = 1 << 2,
    bottomRight = 1 << 3,
    allCorners = 0x0f,
};

constexpr UIRectCorner operator|(UIRectCorner a, UIRectCorner b) {
    return static_cast<UIRectCorner>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

constexpr UIRectCorner operator&(UIRectCorner a, UIRectCorner b) {
    return static_cast<UIRectCorner>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}

// True when every corner of `corners` is in `set`.
constexpr bool contains(UIRectCorner set, UIRectCorner corners) { return (set & corners) == corners; }

}  // namespace platform
