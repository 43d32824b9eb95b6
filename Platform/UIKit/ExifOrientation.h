#pragma once
// The orientation tag (0x0112) of an EXIF block, as JPEG files carry it in their APP1
// segment: 1 (upright) to 8. Every offset is checked against the block; anything
// malformed, missing or out of range reads as 1.
#include <cstdint>
#include <span>

namespace platform {

class ExifOrientation {
public:
    // `app1` is the segment's payload, starting with "Exif\0\0".
    static int fromAPP1(std::span<const uint8_t> app1);
    // Orientations 5 to 8 turn the picture a quarter, swapping width and height.
    static bool swapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }
};

}  // namespace platform
