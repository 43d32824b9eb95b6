/*
 * Walks the first directory of the TIFF data behind the Exif header: byte order mark, magic
 * number, directory offset, then the entries until the orientation tag turns up. The u16 and u32
 * readers check no bounds themselves, so each size test has to stay ahead of the reads it covers.
 */
#include "Platform/UIKit/ExifOrientation.h"

#include <cstring>

namespace platform {

int ExifOrientation::fromAPP1(std::span<const uint8_t> app1) {
    static const uint8_t kHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (app1.size() < sizeof kHeader || std::memcmp(app1.data(), kHeader, sizeof kHeader) != 0) return 1;
    const std::span<const uint8_t> tiff = app1.subspan(sizeof kHeader);
    if (tiff.size() < 8) return 1;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        little = false;
    else
        return 1;
    auto u16 = [&](size_t at) -> uint32_t {
        return little ? uint32_t(tiff[at]) | uint32_t(tiff[at + 1]) << 8 : uint32_t(tiff[at]) << 8 | uint32_t(tiff[at + 1]);
    };
    auto u32 = [&](size_t at) -> uint64_t {
        return little ? uint64_t(u16(at)) | uint64_t(u16(at + 2)) << 16 : uint64_t(u16(at)) << 16 | uint64_t(u16(at + 2));
    };
    if (u16(2) != 42) return 1;
    const uint64_t ifd = u32(4);
    // The entry count, then 12-byte entries: tag, type, count, value (or its offset).
    if (ifd < 8 || ifd > tiff.size() || tiff.size() - ifd < 2) return 1;
    const uint64_t count = u16(static_cast<size_t>(ifd));
    const uint64_t entries = ifd + 2;
    // With 38 bytes of TIFF data and ifd 8, entries is 10 and (38 - 10) / 12 leaves room for 2
    // entries, so a count of 3 is refused.
    if ((tiff.size() - entries) / 12 < count) return 1;
    for (uint64_t i = 0; i < count; ++i) {
        const size_t entry = static_cast<size_t>(entries + i * 12);
        if (u16(entry) != 0x0112) continue;
        // A SHORT with one value, which sits in the first two bytes of the value field.
        if (u16(entry + 2) != 3 || u32(entry + 4) != 1) return 1;
        // Read as two bytes because a big-endian block stores 6 as 00 06 00 00, which u32 would
        // return as 393216.
        const uint32_t orientation = u16(entry + 8);
        return orientation >= 1 && orientation <= 8 ? static_cast<int>(orientation) : 1;
    }
    return 1;
}

}  // namespace platform
