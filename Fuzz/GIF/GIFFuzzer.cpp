// Downloaded GIF materials through the image source. A source reports its frames, each with
// the canvas size of the file's header, and every composited frame is none or has that size.
// Only a few frames per input are composited, so one input stays quick.
#include <any>
#include <cstdint>
#include <set>
#include <span>

#include "Fuzz/FuzzCheck.h"
#include "Platform/ImageIO/CGImageSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto source = platform::CGImageSourceCreateWithData(std::span<const uint8_t>(data, size));
    if (!source) return 0;
    FUZZ_CHECK(size >= 10);
    const int64_t width = data[6] | (data[7] << 8), height = data[8] | (data[9] << 8);
    const int64_t count = platform::CGImageSourceGetCount(source);
    FUZZ_CHECK(count >= 0);
    FUZZ_CHECK(!platform::CGImageSourceCopyPropertiesAtIndex(source, count).has_value());
    FUZZ_CHECK(!platform::CGImageSourceCreateImageAtIndex(source, -1).has_value());
    const std::set<int64_t> indexes = {0, 1, count / 2, count - 1};
    for (int64_t index : indexes) {
        if (index < 0 || index >= count) continue;
        const auto properties = platform::CGImageSourceCopyPropertiesAtIndex(source, index);
        FUZZ_CHECK(properties.has_value());
        FUZZ_CHECK(std::any_cast<double>(properties->at(platform::kCGImagePropertyPixelWidth)) == width);
        FUZZ_CHECK(std::any_cast<double>(properties->at(platform::kCGImagePropertyPixelHeight)) == height);
        const auto image = platform::CGImageSourceCreateImageAtIndex(source, index);
        if (image) FUZZ_CHECK(image->width() == width && image->height() == height);
    }
    return 0;
}
