/*
 * Turns text into four colour components: the UTF-8 is decoded to UTF-16, trimmed, and then read
 * twice, once as a hexadecimal number and once as a count of characters that decides how the
 * number's bits are split. The two readings are independent, so "xyz" has three characters and the
 * number 0, which gives opaque black and not the fallback. A "0x" prefix is skipped by the number
 * but counted as characters: "0xFF00" counts six and gives pure green.
 */
#include "Platform/UIKit/HexColorText.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace platform {
namespace {

// UTF-8 to UTF-16, every invalid sequence read as U+FFFD.
icu::UnicodeString decodeUTF8(std::string_view text) {
    if (text.empty()) return {};
    // Keeps the int32_t casts below in range; longer text reads as empty and so ends in the
    // fallback colour.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2)) return {};
    // UTF-16 needs no more units than UTF-8 has bytes, so this always fits, with one unit for the
    // terminator.
    std::vector<UChar> buffer(text.size() + 1);
    int32_t length = 0;
    int32_t substitutions = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(buffer.data(), static_cast<int32_t>(buffer.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, &substitutions, &status);
    if (U_FAILURE(status)) return {};
    return icu::UnicodeString(buffer.data(), length);
}

bool isAlphanumeric(UChar32 c) { return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0; }

// Moves by whole code points from both ends, so a surrogate pair is never cut in half. "#FF8800;"
// becomes "FF8800".
icu::UnicodeString trimmedToAlphanumerics(const icu::UnicodeString& text) {
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end) {
        UChar32 c = text.char32At(start);
        if (isAlphanumeric(c)) break;
        start += U16_LENGTH(c);
    }
    while (end > start) {
        int32_t last = text.moveIndex32(end, -1);
        if (isAlphanumeric(text.char32At(last))) break;
        end = last;
    }
    return icu::UnicodeString(text, start, end - start);
}

int hexDigitValue(UChar c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// An unsigned hexadecimal number from the start, with an optional "0x"/"0X"; stops at the
// first non-digit, 0 when nothing is read, the largest value when it overflows.
uint64_t scanHex(const icu::UnicodeString& text) {
    int32_t index = 0;
    if (text.length() >= 3 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') && hexDigitValue(text[2]) >= 0)
        index = 2;
    uint64_t value = 0;
    bool overflow = false;
    for (; index < text.length(); ++index) {
        int digit = hexDigitValue(text[index]);
        if (digit < 0) break;
        // Tested before the shift, which would push out the top four bits. Leading zeros don't
        // trip it; a seventeenth significant digit does.
        if (value > (std::numeric_limits<uint64_t>::max() >> 4)) overflow = true;
        value = (value << 4) | static_cast<uint64_t>(digit);
    }
    return overflow ? std::numeric_limits<uint64_t>::max() : value;
}

// Extended grapheme clusters, as a user counts characters.
int64_t characterCount(const icu::UnicodeString& text) {
    if (text.isEmpty()) return 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator, code points stand in for clusters; the two counts agree for plain
    // hex digits.
    if (U_FAILURE(status) || !iterator) return text.countChar32();
    iterator->setText(text);
    int64_t count = 0;
    iterator->first();
    while (iterator->next() != icu::BreakIterator::DONE) ++count;
    return count;
}

}  // namespace

std::array<double, 4> HexColorText::components(std::string_view text) {
    const icu::UnicodeString trimmed = trimmedToAlphanumerics(decodeUTF8(text));
    const uint64_t number = scanHex(trimmed);
    uint64_t red = 1, green = 1, blue = 0, alpha = 1;
    switch (characterCount(trimmed)) {
        case 8:
            // "FF880080" gives 255, 136, 0 and 128, so alpha is about 0.5.
            red = (number >> 24) & 0xFF;
            green = (number >> 16) & 0xFF;
            blue = (number >> 8) & 0xFF;
            alpha = number & 0xFF;
            break;
        case 6:
            // Needs no mask: each hex digit counts as a character, so six characters hold at most
            // 0xFFFFFF.
            red = number >> 16;
            green = (number >> 8) & 0xFF;
            blue = number & 0xFF;
            alpha = 255;
            break;
        case 3:
            // Multiplying by 17 doubles a digit: 0x8 becomes 136, which is 0x88, and 0xF becomes
            // 255. "F80" thus equals "FF8800".
            red = (number >> 8) * 17;
            green = ((number >> 4) & 0xF) * 17;
            blue = (number & 0xF) * 17;
            alpha = 255;
            break;
        default:
            break;
    }
    return {static_cast<double>(red) / 255.0, static_cast<double>(green) / 255.0, static_cast<double>(blue) / 255.0,
            static_cast<double>(alpha) / 255.0};
}

}  // namespace platform
