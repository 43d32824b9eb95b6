// Colour text from configuration and materials through the one hexadecimal reading. Every
// text gives four components from 0 to 1, the same each time; six hexadecimal digits after
// a "#" give exactly those bytes over 255 with alpha 1.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "Fuzz/FuzzCheck.h"
#include "Platform/UIKit/HexColorText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto components = platform::HexColorText::components(text);
    for (double component : components) FUZZ_CHECK(component >= 0 && component <= 1);
    FUZZ_CHECK(platform::HexColorText::components(text) == components);

    if (size >= 3) {
        char six[8];
        std::snprintf(six, sizeof six, "#%02x%02x%02x", data[0], data[1], data[2]);
        const auto exact = platform::HexColorText::components(six);
        FUZZ_CHECK(exact[0] == data[0] / 255.0 && exact[1] == data[1] / 255.0 && exact[2] == data[2] / 255.0);
        FUZZ_CHECK(exact[3] == 1);
    }
    return 0;
}
