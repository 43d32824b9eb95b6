/*
 * Builds bitmaps from raw pixels, PNG data or Cairo surfaces, then reads, encodes and scales them.
 * The factories and scaledTo end in makeByAdoptingSurface, which checks the surface, converts it
 * to ARGB32 if needed and wraps it in a shared pointer. Callers exchange straight-alpha pixels
 * while the buffer holds premultiplied ones, so colours are converted on the way in and out. Sizes
 * are tested before allocation, for PNGs from the header before the decoder runs.
 */
#include "Platform/CoreGraphics/CGImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Hands the caller's single reference to the shared pointer without taking another, so the raw
// pointer must not be destroyed by hand afterwards.
std::shared_ptr<cairo_surface_t> own(cairo_surface_t* surface) {
    return std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy);
}

// A fresh, writable ARGB32 surface, or null when Cairo cannot make one.
cairo_surface_t* newSurface(int width, int height) {
    if (!CGImage::isAcceptableSize(width, height)) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports failure through an error surface rather than a null pointer, so the status has
    // to be asked.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Cairo wants a flush before its pixels are touched directly, as makeFromStraight does next.
    cairo_surface_flush(surface);
    return surface;
}

// Rounded c * a / 255 without a division. For c = 200, a = 128: t = 25728, t >> 8 = 100, and 25828
// >> 8 gives 100.
inline uint8_t premultiply(uint8_t c, uint8_t a) {
    const unsigned t = unsigned{c} * a + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// Rounds to nearest by adding half the divisor. Premultiplying loses precision: 200 at alpha 128
// is stored as 100 and comes back as (25500 + 64) / 128 = 199. Alpha 0 keeps no colour, and the
// cap handles a channel larger than its alpha.
inline uint8_t unpremultiply(uint8_t c, uint8_t a) {
    if (a == 0) return 0;
    return static_cast<uint8_t>(std::min(255u, (unsigned{c} * 255 + a / 2) / a));
}

// Fills a fresh surface from 4-byte straight-alpha pixels whose channel order is given.
std::optional<CGImage> makeFromStraight(int width, int height, std::span<const uint8_t> pixels,
                                        size_t bytesPerRow, int ri, int gi, int bi, int ai) {
    // Must come first: it rules out zero and negative sizes before they are cast to size_t or used
    // in the height - 1 division.
    if (!CGImage::isAcceptableSize(width, height)) return std::nullopt;
    const size_t rowBytes = size_t(width) * 4;
    if (bytesPerRow == 0) bytesPerRow = rowBytes;
    if (bytesPerRow < rowBytes) return std::nullopt;
    // The last row needs only its pixels, not a full stride. Width 2, height 3 and 12 bytes per
    // row need 8 + 2 * 12 = 32 bytes; with 31, (31 - 8) / 2 = 11 is below 12 and is refused.
    // Dividing avoids the overflow a huge bytesPerRow could cause in a product.
    if (pixels.size() < rowBytes ||
        (height > 1 && (pixels.size() - rowBytes) / size_t(height - 1) < bytesPerRow))
        return std::nullopt;
    cairo_surface_t* surface = newSurface(width, height);
    if (!surface) return std::nullopt;
    unsigned char* dst = cairo_image_surface_get_data(surface);
    // Cairo chooses the target stride, which is independent of the input's bytesPerRow.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = pixels.data() + bytesPerRow * size_t(y);
        auto* out = reinterpret_cast<uint32_t*>(dst + size_t(stride) * size_t(y));
        for (int x = 0; x < width; ++x, in += 4) {
            const uint8_t a = in[ai];
            // Packed as a whole 32-bit word, so alpha lands in the top bits whatever the machine's
            // byte order.
            out[x] = (uint32_t{a} << 24) | (uint32_t{premultiply(in[ri], a)} << 16) |
                     (uint32_t{premultiply(in[gi], a)} << 8) | uint32_t{premultiply(in[bi], a)};
        }
    }
    // Tells Cairo the pixels changed behind its back; anything it cached for the surface would
    // otherwise be stale.
    cairo_surface_mark_dirty(surface);
    return CGImage::makeByAdoptingSurface(surface);
}

// Width and height from a PNG's signature and header chunk; false when they are missing.
bool readPNGHeader(const uint8_t* bytes, size_t size, int64_t& width, int64_t& height) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes cover the signature (8), chunk length (4), chunk name (4), width (4) and height
    // (4). The length test comes first so the comparisons stay inside the buffer.
    if (size < 24 || std::memcmp(bytes, signature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    // Big-endian, widened to 64 bits before shifting: a set top bit gives a large positive number
    // that fails the size limit, not a negative one. Bytes 0, 0, 1, 0 give 256.
    auto be32 = [&](size_t at) {
        return (int64_t{bytes[at]} << 24) | (int64_t{bytes[at + 1]} << 16) |
               (int64_t{bytes[at + 2]} << 8) | int64_t{bytes[at + 3]};
    };
    width = be32(16);
    height = be32(20);
    return true;
}

// Read position over borrowed bytes, which must outlive the decoding call. `at` never passes
// `size`, so the subtraction in readFromMemory cannot wrap.
struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// All or nothing: a request beyond the remaining bytes fails without moving the position, which is
// how truncated data is noticed.
cairo_status_t readFromMemory(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<MemoryReader*>(closure);
    if (reader->size - reader->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t readFromFile(void* closure, unsigned char* out, unsigned int length) {
    return std::fread(out, 1, length, static_cast<FILE*>(closure)) == length
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_READ_ERROR;
}

// Cairo delivers the encoded file in consecutive chunks, so each one goes at the end.
cairo_status_t appendToVector(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// The sides are bounded before they are multiplied, so the product cannot overflow. 16384 × 16384
// is exactly kMaxPixels and passes; 16385 × 16384 does not, though both sides are within kMaxSide.
bool CGImage::isAcceptableSize(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
}

std::optional<CGImage> CGImage::makeWithRGBAPixels(int width, int height,
                                                   std::span<const uint8_t> rgba,
                                                   size_t bytesPerRow) {
    // The last four arguments are the byte offsets of R, G, B and A within a pixel.
    return makeFromStraight(width, height, rgba, bytesPerRow, 0, 1, 2, 3);
}

std::optional<CGImage> CGImage::makeWithBGRAFrame(int width, int height,
                                                  std::span<const uint8_t> bgra,
                                                  size_t bytesPerRow) {
    return makeFromStraight(width, height, bgra, bytesPerRow, 2, 1, 0, 3);
}

std::optional<CGImage> CGImage::makeByAdoptingSurface(cairo_surface_t* surface) {
    if (!surface) return std::nullopt;
    // Ownership is taken before the checks, so each early return below releases the surface.
    auto owned = own(surface);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return std::nullopt;
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    if (!isAcceptableSize(width, height)) return std::nullopt;
    cairo_surface_flush(surface);
    // An ARGB32 surface is kept as it is, without copying pixels.
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) return CGImage(owned);

    // Opaque, grey or wide formats: paint into ARGB32 (a missing alpha channel reads as 1).
    cairo_surface_t* converted = newSurface(width, height);
    if (!converted) return std::nullopt;
    cairo_t* cr = cairo_create(converted);
    // Source replaces the target's pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    // The status has to be read while the context still exists.
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    if (!drawn) {
        cairo_surface_destroy(converted);
        return std::nullopt;
    }
    cairo_surface_flush(converted);
    return CGImage(own(converted));
}

std::optional<CGImage> CGImage::makeWithPNGData(std::span<const uint8_t> data) {
    int64_t width = 0, height = 0;
    if (!readPNGHeader(data.data(), data.size(), width, height) || !isAcceptableSize(width, height))
        return std::nullopt;
    MemoryReader reader{data.data(), data.size()};
    // Cairo reads the whole stream before returning, so a reader on the stack is enough. A failed
    // decode yields an error surface, which makeByAdoptingSurface releases.
    return makeByAdoptingSurface(cairo_image_surface_create_from_png_stream(readFromMemory, &reader));
}

std::optional<CGImage> CGImage::makeWithPNGFile(const std::string& path) {
    // An embedded NUL would cut c_str() short and open a different file from the one named.
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    // Opened without blocking and checked to be a regular file, so a FIFO or device in
    // place of an image cannot stall the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    // Asks the open descriptor, not the path, so the answer concerns the file actually opened.
    // Blocking mode is restored once it is known to be regular.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    // From here the stream owns the descriptor and fclose closes both; only when fdopen fails must
    // it be closed by hand.
    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return std::nullopt;
    }
    // The header is checked on the same open file the decoder reads, so a size limit
    // cannot be sidestepped by swapping the file in between.
    uint8_t header[24];
    int64_t width = 0, height = 0;
    std::optional<CGImage> image;
    // The header read moved the file position, so it goes back to the start for the decoder, which
    // expects the signature again.
    if (std::fread(header, 1, sizeof header, file) == sizeof header &&
        readPNGHeader(header, sizeof header, width, height) && isAcceptableSize(width, height) &&
        std::fseek(file, 0, SEEK_SET) == 0) {
        image = makeByAdoptingSurface(cairo_image_surface_create_from_png_stream(readFromFile, file));
    }
    std::fclose(file);
    return image;
}

int CGImage::width() const { return cairo_image_surface_get_width(surface_.get()); }
int CGImage::height() const { return cairo_image_surface_get_height(surface_.get()); }
size_t CGImage::bytesPerRow() const {
    return static_cast<size_t>(cairo_image_surface_get_stride(surface_.get()));
}
const uint8_t* CGImage::data() const { return cairo_image_surface_get_data(surface_.get()); }

std::optional<CGImage::Pixel> CGImage::pixelAt(int x, int y) const {
    // The x test matters even inside the buffer: an index past the width could land in row padding
    // or the next row.
    if (x < 0 || y < 0 || x >= width() || y >= height()) return std::nullopt;
    const uint32_t v = reinterpret_cast<const uint32_t*>(data() + bytesPerRow() * size_t(y))[x];
    const auto a = static_cast<uint8_t>(v >> 24);
    return Pixel{unpremultiply(static_cast<uint8_t>(v >> 16), a),
                 unpremultiply(static_cast<uint8_t>(v >> 8), a), unpremultiply(static_cast<uint8_t>(v), a),
                 a};
}

std::vector<uint8_t> CGImage::rgbaPixels() const {
    const int w = width(), h = height();
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
    uint8_t* o = out.data();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, o += 4) {
            // The loops stay within the image, so pixelAt always has a value here.
            const Pixel p = *pixelAt(x, y);
            o[0] = p.r;
            o[1] = p.g;
            o[2] = p.b;
            o[3] = p.a;
        }
    }
    return out;
}

std::optional<std::vector<uint8_t>> CGImage::pngData() const {
    std::vector<uint8_t> out;
    if (cairo_surface_write_to_png_stream(surface_.get(), appendToVector, &out) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    return out;
}

bool CGImage::writePNG(const std::string& path) const {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    // Encoded fully in memory before the file is opened, because "wb" empties an existing file and
    // a failed encoding should leave it alone.
    const auto bytes = pngData();
    if (!bytes) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes->data(), 1, bytes->size(), file) == bytes->size();
    // fclose comes first so the file is closed even after a short write; it also reports errors
    // from flushing buffered bytes.
    return std::fclose(file) == 0 && written;
}

std::optional<CGImage> CGImage::scaledTo(int newWidth, int newHeight) const {
    cairo_surface_t* target = newSurface(newWidth, newHeight);
    if (!target) return std::nullopt;
    cairo_t* cr = cairo_create(target);
    // Set before the source, since Cairo fixes a source to the coordinate system in force when it
    // is set. Going from 200 to 50 pixels wide gives a factor of 0.25.
    cairo_scale(cr, double(newWidth) / width(), double(newHeight) / height());
    cairo_set_source_surface(cr, surface_.get(), 0, 0);
    // The pattern belongs to the context, so it is adjusted in place and not destroyed here.
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    if (!drawn) {
        cairo_surface_destroy(target);
        return std::nullopt;
    }
    return makeByAdoptingSurface(target);
}

}  // namespace platform
