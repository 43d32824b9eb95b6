/*
 * Works on the bytes of the text without decoding it, so bytes that are not control characters
 * pass through unchanged.
 */
#include "Core/General/MaterialDescription.h"

namespace brisquel {

std::string describeMaterialText(std::string_view text) {
    text = text.substr(0, text.find_first_of("?#"));
    std::string described;
    described.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f) {
            // Such a character takes two bytes in UTF-8 and becomes one space: C2 85 gives a
            // single space, while C2 A9 is copied as it is.
            described += ' ';
        } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            described += ' ';  // U+0080 to U+009F, the second set of control characters
            ++i;
        } else {
            described += static_cast<char>(byte);
        }
    }
    return described;
}

}  // namespace brisquel
