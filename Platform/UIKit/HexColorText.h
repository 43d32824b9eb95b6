#pragma once
// Reading colour components from hexadecimal text ("#RRGGBBAA", "#RRGGBB", "#RGB"), the one
// reading behind the libraries' colour-from-hex helpers.
#include <array>
#include <string_view>

namespace platform {

class HexColorText {
public:
    // Red, green, blue and alpha from 0 to 1. The text is trimmed at both ends of everything
    // that is not a letter, mark or number; a hexadecimal number (optional "0x") is read from
    // the start; the row is chosen by the number of user-perceived characters left: 8, 6, 3,
    // or the fallback (1, 1, 0, 1) / 255 for any other count. Invalid UTF-8 reads as U+FFFD.
    static std::array<double, 4> components(std::string_view text);
};

}  // namespace platform
