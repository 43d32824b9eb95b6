/*
 * Decodes a whole GIF from memory with giflib into frames of palette indexes, then composes
 * pictures from them on a cairo surface. Parsing happens once, at creation, and gives either
 * complete contents or null; the other functions only read those contents. Properties come
 * straight from the stored frame. An image is built by replaying frames 0 up to the wanted index,
 * undoing each earlier frame as its disposal asks before the next is drawn, so later indexes cost
 * more.
 */
#include "Platform/ImageIO/CGImageSource.h"

#include <gif_lib.h>

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Both sides can be within their limit and the area still too large: 16384 × 4096 is exactly 2^26
// pixels and passes, 16384 × 4097 does not.
constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{1} << 26;
// Decoded index bytes kept for all frames together. Composing any index touches each frame's
// own rectangle a bounded number of times (draw, save, restore or clear), so this also bounds
// the work of composing one index, beside the canvas itself.
constexpr int64_t kMaxTotalBytes = int64_t{1} << 28;

// The sides are checked before the product, which therefore stays far below overflow. Zero passes
// here, so callers test for empty sizes themselves.
bool acceptable(int64_t w, int64_t h) { return w >= 0 && h >= 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels; }

// Borrows the caller's bytes and is needed only while parse() runs, since everything kept is
// copied out.
struct Reader {
    std::span<const uint8_t> data;
    size_t offset = 0;
};

// The callback giflib pulls its input through. A short count or 0 tells it that the data has
// ended. The offset never passes the size, so the subtraction cannot wrap.
int readFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    if (length <= 0) return 0;
    const size_t n = std::min(static_cast<size_t>(length), reader->data.size() - reader->offset);
    if (n == 0) return 0;
    std::memcpy(out, reader->data.data() + reader->offset, n);
    reader->offset += n;
    return static_cast<int>(n);
}

struct Colour {
    uint8_t r, g, b;
};

}  // namespace

struct CGImageSource::Frame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<Colour> localMap;
    bool hasLocalMap = false;
    std::vector<uint8_t> indexes;  // width × height, rows top to bottom
    // Tells a frame with a delay of zero from one that had no graphic control at all.
    bool hasControl = false;
    int delayCentiseconds = 0;
    int transparentIndex = NO_TRANSPARENT_COLOR;
    int disposal = DISPOSAL_UNSPECIFIED;
};

struct CGImageSource::Contents {
    int width = 0, height = 0;
    std::vector<Colour> globalMap;
    bool hasGlobalMap = false;
    std::vector<Frame> frames;
};

namespace {

// Copies the colours because giflib owns the map and frees it. An empty result stands for "no
// map".
std::vector<Colour> coloursOf(const ColorMapObject* map) {
    std::vector<Colour> colours;
    if (!map || map->ColorCount <= 0 || !map->Colors) return colours;
    for (int i = 0; i < map->ColorCount; ++i) colours.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    return colours;
}

// Lets each early return in parse() close the giflib handle.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// There is no partial result: a read error, an oversized frame or data that ends before the
// trailer gives null, even after good frames. A stream that reaches its trailer without an image
// gives contents with zero frames.
std::shared_ptr<CGImageSource::Contents> parse(std::span<const uint8_t> data) {
    Reader reader{data, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, readFromMemory, &error));
    if (!gif) return nullptr;
    if (!acceptable(gif->SWidth, gif->SHeight) || gif->SWidth <= 0 || gif->SHeight <= 0) return nullptr;

    auto contents = std::make_shared<CGImageSource::Contents>();
    contents->width = gif->SWidth;
    contents->height = gif->SHeight;
    contents->globalMap = coloursOf(gif->SColorMap);
    contents->hasGlobalMap = !contents->globalMap.empty();

    int64_t totalBytes = 0;
    CGImageSource::Frame pendingControl;  // graphic control for the next image
    bool havePendingControl = false;
    while (true) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return nullptr;
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return nullptr;
            // The first byte of a block is its length and the data follows it; a graphic control
            // needs four data bytes.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
                    havePendingControl = true;
                    pendingControl.delayCentiseconds = control.DelayTime;
                    pendingControl.transparentIndex = control.TransparentColor;
                    pendingControl.disposal = control.DisposalMode;
                }
            }
            // The remaining sub-blocks must be read until giflib gives a null block, otherwise the
            // next record type would be read from the middle of the extension.
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return nullptr;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return nullptr;
        const GifImageDesc& desc = gif->Image;
        if (desc.Width <= 0 || desc.Height <= 0 || !acceptable(desc.Width, desc.Height)) return nullptr;
        // Counted before the index buffer is allocated. Four frames of 8192 × 8192 reach the limit
        // of 2^28 exactly; one more pixel in a fifth frame is refused.
        totalBytes += int64_t{desc.Width} * desc.Height;
        if (totalBytes > kMaxTotalBytes) return nullptr;

        CGImageSource::Frame frame;
        frame.left = desc.Left;
        frame.top = desc.Top;
        frame.width = desc.Width;
        frame.height = desc.Height;
        frame.localMap = coloursOf(desc.ColorMap);
        frame.hasLocalMap = !frame.localMap.empty();
        if (havePendingControl) {
            frame.hasControl = true;
            frame.delayCentiseconds = pendingControl.delayCentiseconds;
            frame.transparentIndex = pendingControl.transparentIndex;
            frame.disposal = pendingControl.disposal;
            // A control applies to one image only; a following image without its own keeps the
            // defaults.
            havePendingControl = false;
        }
        frame.indexes.resize(static_cast<size_t>(frame.width) * frame.height);
        // giflib decodes rows strictly in stream order, so `row` chooses only where the next
        // decoded row is stored.
        auto readRow = [&](int row) {
            return DGifGetLine(gif.get(), frame.indexes.data() + static_cast<size_t>(row) * frame.width, frame.width) !=
                   GIF_ERROR;
        };
        if (desc.Interlace) {
            // Interlaced rows arrive in four passes. For a height of 10 they are 0 8, then 4, then
            // 2 6, then 1 3 5 7 9.
            static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int row = start[pass]; row < frame.height; row += step[pass])
                    if (!readRow(row)) return nullptr;
        } else {
            for (int row = 0; row < frame.height; ++row)
                if (!readRow(row)) return nullptr;
        }
        contents->frames.push_back(std::move(frame));
    }
    return contents;
}

// Draws one frame over the canvas (premultiplied ARGB32 words, `stride` words a row).
bool drawFrame(const CGImageSource::Contents& contents, const CGImageSource::Frame& frame, uint32_t* canvas, int stride) {
    // A local map replaces the global one entirely. With neither, drawing fails, and so does every
    // image whose replay includes this frame.
    const std::vector<Colour>& map = frame.hasLocalMap ? frame.localMap : contents.globalMap;
    if (map.empty()) return false;
    for (int y = 0; y < frame.height; ++y) {
        const int64_t cy = int64_t{frame.top} + y;
        if (cy < 0 || cy >= contents.height) continue;
        for (int x = 0; x < frame.width; ++x) {
            const int64_t cx = int64_t{frame.left} + x;
            if (cx < 0 || cx >= contents.width) continue;
            const int index = frame.indexes[static_cast<size_t>(y) * frame.width + x];
            // Transparent pixels and indexes beyond the map leave whatever the canvas already
            // shows.
            if (index == frame.transparentIndex || index >= static_cast<int>(map.size())) continue;
            const Colour c = map[index];
            // Alpha is always full, so the premultiplied colour equals the plain one: 255, 128, 0
            // becomes 0xffff8000.
            canvas[cy * stride + cx] = 0xff000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
        }
    }
    return true;
}

// A frame's rectangle clipped to the canvas (possibly empty).
struct Area {
    // x1 and y1 are exclusive. A frame wholly off the canvas can give x1 below x0, which width()
    // turns into 0.
    int64_t x0, y0, x1, y1;
    int64_t width() const { return std::max<int64_t>(0, x1 - x0); }
};

// On a canvas 100 wide, a frame at left 90 with width 20 gives x0 = 90, x1 = 100 and a width of
// 10.
Area areaOf(const CGImageSource::Contents& contents, const CGImageSource::Frame& frame) {
    return {std::max<int64_t>(frame.left, 0), std::max<int64_t>(frame.top, 0),
            std::min<int64_t>(int64_t{frame.left} + frame.width, contents.width),
            std::min<int64_t>(int64_t{frame.top} + frame.height, contents.height)};
}

// Clears to transparent, not to a background colour from the file.
void clearRect(const Area& area, uint32_t* canvas, int stride) {
    for (int64_t y = area.y0; y < area.y1; ++y) std::fill_n(canvas + y * stride + area.x0, area.width(), 0u);
}

// The pixels under a frame that restores to previous, kept while it is shown.
void saveRect(const Area& area, const uint32_t* canvas, int stride, std::vector<uint32_t>& saved) {
    // Rows are packed without stride padding, and restoreRect() relies on that: it must get the
    // same area to step through them correctly.
    saved.clear();
    for (int64_t y = area.y0; y < area.y1; ++y) {
        const uint32_t* row = canvas + y * stride + area.x0;
        saved.insert(saved.end(), row, row + area.width());
    }
}

void restoreRect(const Area& area, const std::vector<uint32_t>& saved, uint32_t* canvas, int stride) {
    const uint32_t* from = saved.data();
    for (int64_t y = area.y0; y < area.y1; ++y, from += area.width()) {
        std::copy_n(from, area.width(), canvas + y * stride + area.x0);
    }
}

}  // namespace

CGImageSourceRef CGImageSourceCreateWithData(std::span<const uint8_t> data) {
    auto contents = parse(data);
    if (!contents) return nullptr;
    return std::make_shared<const CGImageSource>(std::move(contents));
}

// A null source counts as zero frames, so the index checks below also refuse it before it is
// dereferenced.
int64_t CGImageSourceGetCount(const CGImageSourceRef& source) {
    return source ? static_cast<int64_t>(source->contents().frames.size()) : 0;
}

std::optional<CGImagePropertyDictionary> CGImageSourceCopyPropertiesAtIndex(const CGImageSourceRef& source,
                                                                           int64_t index) {
    if (index < 0 || index >= CGImageSourceGetCount(source)) return std::nullopt;
    const auto& contents = source->contents();
    const auto& frame = contents.frames[static_cast<size_t>(index)];
    CGImagePropertyDictionary gif;
    // Without a control, the nested dictionary is still present but holds neither delay key.
    if (frame.hasControl) {
        const double delay = frame.delayCentiseconds / 100.0;
        gif[kCGImagePropertyGIFUnclampedDelayTime] = delay;
        // A delay of 5 centiseconds reads as 0.05 unclamped and 0.1 here; 25 reads as 0.25 in
        // both.
        gif[kCGImagePropertyGIFDelayTime] = std::max(delay, 0.1);
    }
    CGImagePropertyDictionary properties;
    // The size is that of the canvas, which the composed image has too, not of the frame's own
    // rectangle.
    properties[kCGImagePropertyPixelWidth] = static_cast<double>(contents.width);
    properties[kCGImagePropertyPixelHeight] = static_cast<double>(contents.height);
    properties[kCGImagePropertyGIFDictionary] = gif;
    return properties;
}

std::optional<CGImage> CGImageSourceCreateImageAtIndex(const CGImageSourceRef& source, int64_t index) {
    if (index < 0 || index >= CGImageSourceGetCount(source)) return std::nullopt;
    const auto& contents = source->contents();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, contents.width, contents.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // cairo returns an error surface rather than null, and that still has to be destroyed.
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_surface_flush(surface);
    // cairo gives the stride in bytes; the drawing helpers count in 32-bit words.
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    auto* canvas = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    std::fill(canvas, canvas + static_cast<size_t>(stride) * contents.height, 0u);

    // Only the rectangle of a frame that restores to previous is saved and put back.
    std::vector<uint32_t> saved;
    for (int64_t k = 0; k <= index; ++k) {
        const auto& frame = contents.frames[static_cast<size_t>(k)];
        // The previous frame's disposal is applied just before the next frame is drawn, so the
        // requested frame's own disposal never affects its image.
        if (k > 0) {
            const auto& before = contents.frames[static_cast<size_t>(k - 1)];
            if (before.disposal == DISPOSE_BACKGROUND) clearRect(areaOf(contents, before), canvas, stride);
            else if (before.disposal == DISPOSE_PREVIOUS) restoreRect(areaOf(contents, before), saved, canvas, stride);
        }
        // Saving must come after the previous disposal and before this frame is drawn. The last
        // frame is never undone, so it needs no copy, and one buffer is enough because each save
        // is used in the very next step.
        if (frame.disposal == DISPOSE_PREVIOUS && k < index) saveRect(areaOf(contents, frame), canvas, stride, saved);
        if (!drawFrame(contents, frame, canvas, stride)) {
            cairo_surface_destroy(surface);
            return std::nullopt;
        }
    }
    // Tells cairo that the pixels were written directly, behind its back. The surface then passes
    // to the image, so it is not destroyed here.
    cairo_surface_mark_dirty(surface);
    return CGImage::makeByAdoptingSurface(surface);
}

}  // namespace platform
