// Downloaded or picked still images (PNG, JPEG with EXIF orientation) through the one
// decoder. A file gives no image, or an image of an accepted size that its header declares:
// the PNG header's size, or the JPEG frame's size, turned for the orientation.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "Fuzz/FuzzCheck.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/UIKit/ImageDecoder.h"

namespace {

uint32_t bigEndian(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
    return value;
}

// Width and height of the header, when the data starts like a PNG or a JPEG.
std::optional<std::pair<int64_t, int64_t>> declaredSize(std::span<const uint8_t> data) {
    static const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data.size() >= 24 && std::equal(std::begin(png), std::end(png), data.begin()))
        return std::pair<int64_t, int64_t>(bigEndian(&data[16], 4), bigEndian(&data[20], 4));
    if (data.size() < 2 || data[0] != 0xff || data[1] != 0xd8) return std::nullopt;
    size_t at = 2;
    while (at + 4 <= data.size()) {
        if (data[at] != 0xff) return std::nullopt;
        const uint8_t marker = data[at + 1];
        if (marker == 0xff) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            at += 2;
            continue;
        }
        const size_t length = bigEndian(&data[at + 2], 2);
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame && at + 9 <= data.size())
            return std::pair<int64_t, int64_t>(bigEndian(&data[at + 7], 2), bigEndian(&data[at + 5], 2));
        if (marker == 0xda) return std::nullopt;
        at += 2 + std::max<size_t>(length, 2);  // a length under 2 skips only itself, as libjpeg reads it
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const auto image = platform::ImageDecoder::decode(bytes);
    if (!image) return 0;
    const int64_t width = image->width(), height = image->height();
    FUZZ_CHECK(width > 0 && height > 0 && platform::CGImage::isAcceptableSize(width, height));
    const auto declared = declaredSize(bytes);
    FUZZ_CHECK(declared.has_value());
    FUZZ_CHECK((width == declared->first && height == declared->second) ||
               (width == declared->second && height == declared->first));
    return 0;
}
