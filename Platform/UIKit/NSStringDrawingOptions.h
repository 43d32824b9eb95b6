#pragma once
// Options of string measuring and drawing. Only usesLineFragmentOrigin changes anything
// here: with it, text wraps at the given width (without it, text is one line per "\n").
#include <cstdint>

namespace platform {

enum class NSStringDrawingOptions : uint32_t {
    none = 0,
    usesLineFragmentOrigin = 1 << 0,
    usesFontLeading = 1 << 1,
    usesDeviceMetrics = 1 << 3,
    truncatesLastVisibleLine = 1 << 5,
};

constexpr NSStringDrawingOptions operator|(NSStringDrawingOptions a, NSStringDrawingOptions b) {
    return static_cast<NSStringDrawingOptions>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

constexpr bool contains(NSStringDrawingOptions set, NSStringDrawingOptions option) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(option)) == static_cast<uint32_t>(option);
}

}  // namespace platform
