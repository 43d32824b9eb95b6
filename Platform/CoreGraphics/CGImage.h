#pragma once
// A bitmap image: a cheap value handle over a shared, immutable Cairo ARGB32 buffer
// (premultiplied alpha, native byte order: B, G, R, A on little-endian). Copies share the
// buffer; nothing ever draws into it after it is made.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

class CGImage {
public:
    // One unpremultiplied pixel, as tests read them.
    struct Pixel {
        uint8_t r = 0, g = 0, b = 0, a = 0;
        bool operator==(const Pixel&) const = default;
    };

    // Images larger than this are refused before any allocation.
    static constexpr int kMaxSide = 32767;
    static constexpr int64_t kMaxPixels = int64_t{256} * 1024 * 1024;

    // From unpremultiplied R, G, B, A bytes, rows `bytesPerRow` apart (0: width × 4).
    // None when the sizes are out of range or the pixels do not cover them.
    static std::optional<CGImage> makeWithRGBAPixels(int width, int height,
                                                     std::span<const uint8_t> rgba,
                                                     size_t bytesPerRow = 0);
    // From a decoded frame of unpremultiplied B, G, R, A bytes (a decoder's line size apart).
    static std::optional<CGImage> makeWithBGRAFrame(int width, int height,
                                                    std::span<const uint8_t> bgra,
                                                    size_t bytesPerRow);
    // PNG decoding; a missing, truncated, corrupt or oversized file gives none.
    static std::optional<CGImage> makeWithPNGFile(const std::string& path);
    static std::optional<CGImage> makeWithPNGData(std::span<const uint8_t> data);
    // Takes over the caller's reference to a finished image surface (the caller draws no
    // more into it). Other formats are converted to ARGB32. None (and the reference
    // released) for a failed, non-image or oversized surface.
    static std::optional<CGImage> makeByAdoptingSurface(cairo_surface_t* surface);

    int width() const;
    int height() const;
    size_t bytesPerRow() const;
    // The premultiplied ARGB32 rows, bytesPerRow() apart.
    const uint8_t* data() const;
    // The buffer as a Cairo surface, for use as a drawing source only.
    cairo_surface_t* cairoSurface() const { return surface_.get(); }

    // The unpremultiplied pixel at (x, y), row 0 at the top; none outside the image.
    std::optional<Pixel> pixelAt(int x, int y) const;
    // All pixels unpremultiplied, R, G, B, A, rows packed (width × 4 bytes each).
    std::vector<uint8_t> rgbaPixels() const;

    // PNG encoding (8-bit RGBA); writePNG is false when the file cannot be written.
    std::optional<std::vector<uint8_t>> pngData() const;
    bool writePNG(const std::string& path) const;

    // The image drawn into a new width × height bitmap with Cairo's good filter (edges
    // padded, so no transparent fringe). None for sizes out of range.
    std::optional<CGImage> scaledTo(int width, int height) const;

    // True when both handles share one buffer.
    bool isSameBuffer(const CGImage& other) const { return surface_ == other.surface_; }

    // Whether width × height is a size this type accepts.
    static bool isAcceptableSize(int64_t width, int64_t height);

private:
    explicit CGImage(std::shared_ptr<cairo_surface_t> surface) : surface_(std::move(surface)) {}
    std::shared_ptr<cairo_surface_t> surface_;
};

}  // namespace platform
