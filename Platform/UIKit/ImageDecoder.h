#pragma once
// The one still-image decoder: PNG (through Cairo) and JPEG (through libjpeg, with the
// EXIF orientation applied, so width and height are those of the upright picture). A
// missing, truncated, corrupt or unknown file, a JPEG that libjpeg only warns about, or a
// picture over 32,767 pixels a side or 256 Mpx (checked before any pixel buffer is made)
// gives none; nothing here aborts or prints.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGImage.h"

namespace platform {

class ImageDecoder {
public:
    // Files larger than this are not read.
    static constexpr size_t kMaxFileBytes = size_t{256} * 1024 * 1024;

    // The bytes of a regular file, opened without blocking (a FIFO or device in its place
    // gives none) and read from that same open file; none above maxBytes.
    static std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path,
                                                               size_t maxBytes = kMaxFileBytes);

    // PNG or JPEG, told apart by their signatures.
    static std::optional<CGImage> decode(std::span<const uint8_t> data);
    static std::optional<CGImage> decodeFile(const std::string& path);
    static std::optional<CGImage> decodeJPEG(std::span<const uint8_t> data);

    // The bitmap turned upright for an EXIF orientation (1 to 8; others leave it as it is).
    static std::optional<CGImage> oriented(const CGImage& image, int orientation);
};

}  // namespace platform
