#include "Platform/UIKit/ImageDecoder.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

#include "Platform/UIKit/ExifOrientation.h"

namespace platform {

namespace {

bool isPNG(std::span<const uint8_t> data) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return data.size() >= 8 && std::memcmp(data.data(), signature, 8) == 0;
}

bool isJPEG(std::span<const uint8_t> data) {
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// libjpeg reports fatal errors by calling error_exit, which by default ends the process:
// here it jumps back to the decode call instead. A warning (a truncated stream, corrupt
// data) jumps back too: such a picture is refused rather than shown half grey, so nothing
// after the first warning is worth decoding.
struct JPEGErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JPEGErrors*>(info->err)->jump, 1); }

void jpegEmitMessage(j_common_ptr info, int level) {
    if (level < 0) jpegErrorExit(info);
}

void jpegOutputMessage(j_common_ptr) {}

// Progressive files can repeat scans without end; real ones have a few dozen at most.
constexpr int kMaxScans = 1000;
// libjpeg's own working memory (coefficient buffers of progressive files) beyond the pixels.
constexpr long kMaxDecoderMemory = 768L * 1024 * 1024;

void jpegProgress(j_common_ptr info) {
    if (!info->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) info->err->error_exit(info);
}

// Lives on the heap so nothing a longjmp skips over owns memory.
struct JPEGDecode {
    jpeg_decompress_struct info;
    JPEGErrors errors;
    jpeg_progress_mgr progress;
    std::vector<uint8_t> pixels;  // B, G, R, A rows, width × 4 bytes each, grown as they come
    int width = 0, height = 0;
    int orientation = 1;
    bool cmyk = false, invertedCMYK = false;
};

// CMYK pixels to Cairo's byte order in place. Files written by the usual print tools store
// the inks inverted (marked by their Adobe segment).
void cmykToCairo(std::vector<uint8_t>& pixels, bool inverted) {
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        unsigned c = pixels[i], m = pixels[i + 1], y = pixels[i + 2], k = pixels[i + 3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        const auto channel = [k](unsigned ink) { return static_cast<uint8_t>((ink * k + 127) / 255); };
        const uint8_t r = channel(c), g = channel(m), b = channel(y);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        pixels[i] = b, pixels[i + 1] = g, pixels[i + 2] = r, pixels[i + 3] = 255;
#else
        pixels[i] = 255, pixels[i + 1] = r, pixels[i + 2] = g, pixels[i + 3] = b;
#endif
    }
}

// No C++ object with a destructor lives in this frame, so the jump back is sound.
bool runJPEG(JPEGDecode& d, const uint8_t* bytes, size_t size) {
    d.info.err = jpeg_std_error(&d.errors.base);
    d.errors.base.error_exit = jpegErrorExit;
    d.errors.base.emit_message = jpegEmitMessage;
    d.errors.base.output_message = jpegOutputMessage;
    if (setjmp(d.errors.jump)) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    jpeg_create_decompress(&d.info);
    d.info.mem->max_memory_to_use = kMaxDecoderMemory;
    d.progress.progress_monitor = jpegProgress;
    d.info.progress = &d.progress;
    jpeg_mem_src(&d.info, bytes, static_cast<unsigned long>(size));
    jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK ||
        !CGImage::isAcceptableSize(d.info.image_width, d.info.image_height)) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    for (jpeg_saved_marker_ptr marker = d.info.marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1) continue;
        const int orientation = ExifOrientation::fromAPP1({marker->data, marker->data_length});
        if (marker->data_length >= 6 && std::memcmp(marker->data, "Exif\0\0", 6) == 0) {
            d.orientation = orientation;
            break;
        }
    }
    // Print files come as CMYK (or YCCK, which libjpeg turns into CMYK); libjpeg has no
    // conversion from those to RGB, so they are converted below.
    d.cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.invertedCMYK = d.info.saw_Adobe_marker;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    d.info.out_color_space = d.cmyk ? JCS_CMYK : JCS_EXT_BGRA;
#else
    d.info.out_color_space = d.cmyk ? JCS_CMYK : JCS_EXT_ARGB;
#endif
    jpeg_start_decompress(&d.info);
    if (d.info.output_components != 4 ||
        !CGImage::isAcceptableSize(d.info.output_width, d.info.output_height)) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    d.width = static_cast<int>(d.info.output_width);
    d.height = static_cast<int>(d.info.output_height);
    const size_t stride = size_t(d.width) * 4;
    const size_t whole = stride * size_t(d.height);
    // Rows are allocated as they are decoded (doubling), so a file that declares a huge
    // picture but holds little costs only what it holds.
    const size_t firstRows = 64;
    while (d.info.output_scanline < d.info.output_height) {
        const size_t needed = stride * (size_t(d.info.output_scanline) + 1);
        if (needed > d.pixels.size()) {
            try {
                d.pixels.resize(std::min(whole, std::max({needed, stride * firstRows, d.pixels.size() * 2})));
            } catch (const std::bad_alloc&) {
                break;
            }
        }
        JSAMPROW row = d.pixels.data() + stride * d.info.output_scanline;
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1) break;
    }
    const bool complete = d.info.output_scanline == d.info.output_height;
    if (complete) jpeg_finish_decompress(&d.info);
    jpeg_destroy_decompress(&d.info);
    return complete;
}

// Where the upright picture's pixel (x, y) comes from in a stored picture of w × h.
inline void sourceOf(int orientation, int x, int y, int w, int h, int& sx, int& sy) {
    switch (orientation) {
        case 2: sx = w - 1 - x; sy = y; break;          // mirrored
        case 3: sx = w - 1 - x; sy = h - 1 - y; break;  // half turn
        case 4: sx = x; sy = h - 1 - y; break;          // mirrored vertically
        case 5: sx = y; sy = x; break;                  // transposed
        case 6: sx = y; sy = h - 1 - x; break;          // stored a quarter turn left
        case 7: sx = w - 1 - y; sy = h - 1 - x; break;  // transversed
        case 8: sx = w - 1 - y; sy = x; break;          // stored a quarter turn right
        default: sx = x; sy = y; break;
    }
}

// An upright ARGB32 bitmap from 4-byte pixels already in Cairo's byte order (premultiplied).
std::optional<CGImage> uprightImage(const uint8_t* pixels, size_t stride, int w, int h, int orientation) {
    const bool swaps = ExifOrientation::swapsSides(orientation);
    const int outW = swaps ? h : w, outH = swaps ? w : h;
    if (!CGImage::isAcceptableSize(outW, outH)) return std::nullopt;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, outW, outH);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_surface_flush(surface);
    uint8_t* out = cairo_image_surface_get_data(surface);
    const size_t outStride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
    for (int y = 0; y < outH; ++y) {
        if (orientation < 2 || orientation > 8) {  // upright: whole rows
            std::memcpy(out + outStride * size_t(y), pixels + stride * size_t(y), size_t(w) * 4);
            continue;
        }
        auto* row = reinterpret_cast<uint32_t*>(out + outStride * size_t(y));
        for (int x = 0; x < outW; ++x) {
            int sx = 0, sy = 0;
            sourceOf(orientation, x, y, w, h, sx, sy);
            std::memcpy(&row[x], pixels + stride * size_t(sy) + size_t(sx) * 4, 4);
        }
    }
    cairo_surface_mark_dirty(surface);
    return CGImage::makeByAdoptingSurface(surface);
}

}  // namespace

std::optional<std::vector<uint8_t>> ImageDecoder::readRegularFile(const std::string& path, size_t maxBytes) {
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<uint8_t> data(static_cast<size_t>(info.st_size));
    size_t filled = 0;
    bool failed = false;
    for (;;) {
        // One byte beyond the size seen, so a file grown meanwhile is noticed.
        if (filled == data.size()) data.resize(std::min(maxBytes + 1, data.size() + (size_t{1} << 16)));
        if (filled == data.size()) {
            failed = true;
            break;
        }
        const ssize_t got = ::read(fd, data.data() + filled, data.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    ::close(fd);
    if (failed || filled > maxBytes) return std::nullopt;
    data.resize(filled);
    return data;
}

std::optional<CGImage> ImageDecoder::decodeJPEG(std::span<const uint8_t> data) {
    if (!isJPEG(data)) return std::nullopt;
    auto decode = std::make_unique<JPEGDecode>();
    if (!runJPEG(*decode, data.data(), data.size())) return std::nullopt;
    if (decode->cmyk) cmykToCairo(decode->pixels, decode->invertedCMYK);
    return uprightImage(decode->pixels.data(), size_t(decode->width) * 4, decode->width, decode->height,
                        decode->orientation);
}

std::optional<CGImage> ImageDecoder::decode(std::span<const uint8_t> data) {
    if (isPNG(data)) return CGImage::makeWithPNGData(data);
    if (isJPEG(data)) return decodeJPEG(data);
    return std::nullopt;
}

std::optional<CGImage> ImageDecoder::decodeFile(const std::string& path) {
    const auto bytes = readRegularFile(path);
    if (!bytes) return std::nullopt;
    return decode(*bytes);
}

std::optional<CGImage> ImageDecoder::oriented(const CGImage& image, int orientation) {
    if (orientation < 2 || orientation > 8) return image;
    return uprightImage(image.data(), image.bytesPerRow(), image.width(), image.height(), orientation);
}

}  // namespace platform
