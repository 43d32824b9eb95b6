#pragma once
// Options of a view animation. Animations run at once here, so the options are accepted
// and have no effect.
#include <cstdint>

namespace platform {

enum class UIViewAnimationOptions : uint64_t {
    none = 0,
    allowUserInteraction = 1 << 1,
    beginFromCurrentState = 1 << 2,
    curveEaseInOut = 0,
    curveEaseIn = 1 << 16,
    curveEaseOut = 2 << 16,
    curveLinear = 3 << 16,
};

inline UIViewAnimationOptions operator|(UIViewAnimationOptions a, UIViewAnimationOptions b) {
    return static_cast<UIViewAnimationOptions>(static_cast<uint64_t>(a) | static_cast<uint64_t>(b));
}

}  // namespace platform
