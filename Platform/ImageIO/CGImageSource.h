#pragma once
// A GIF image source: the frames of an animated GIF held in memory, with their delays and
// the full canvas of each frame composited as a viewer shows it.
//
// - Creation reads the whole data once; data giflib rejects, a canvas or frame above 16384
//   pixels a side or 2^26 in all, or a truncated stream gives none. A GIF without frames
//   is a valid source of count 0.
// - The image at index i is the canvas after frames 0…i: it starts transparent, each frame
//   is drawn with its own or the global colour map and its transparent index, clipped to
//   the canvas; after each earlier frame its disposal applies (background clears its
//   rectangle to transparent, previous restores the canvas from before it). A colour index
//   outside the map is transparent; a frame with no map at all gives no image.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/ImageIO/CGImageProperties.h"

namespace platform {

class CGImageSource {
public:
    struct Frame;
    struct Contents;
    explicit CGImageSource(std::shared_ptr<const Contents> contents) : contents_(std::move(contents)) {}
    const Contents& contents() const { return *contents_; }

private:
    std::shared_ptr<const Contents> contents_;
};

using CGImageSourceRef = std::shared_ptr<const CGImageSource>;

CGImageSourceRef CGImageSourceCreateWithData(std::span<const uint8_t> data);
// 0 for a null source.
int64_t CGImageSourceGetCount(const CGImageSourceRef& source);
// Pixel size and the GIF dictionary (delays only when the frame has a graphic control
// extension); none for an index out of range.
std::optional<CGImagePropertyDictionary> CGImageSourceCopyPropertiesAtIndex(const CGImageSourceRef& source,
                                                                           int64_t index);
std::optional<CGImage> CGImageSourceCreateImageAtIndex(const CGImageSourceRef& source, int64_t index);

}  // namespace platform
