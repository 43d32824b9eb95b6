/*
 * Builds small GIFs in memory and checks what the image source reads from them: frame count,
 * delays, composited pixels and refusals. A test describes frames to GifWriter, bytes() encodes
 * them with giflib, sourceOf() opens the result, and pixels are compared through pixelAt() with
 * the colours of kPalette. Frames are stored in the order they are added, so the n-th add() is
 * index n - 1. Two tests also alter or replace the encoded bytes to reach data the encoder would
 * not write.
 */
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <any>
#include <cstring>
#include <optional>
#include <vector>

#include "Platform/ImageIO/CGImageSource.h"

namespace platform {
namespace {

// Writes GIFs into memory with giflib's encoder.
class GifWriter {
public:
    struct Frame {
        int left = 0, top = 0, width = 0, height = 0;
        std::vector<uint8_t> indexes;          // rows top to bottom
        std::optional<int> delay;              // centiseconds; none: no control extension
        int transparent = NO_TRANSPARENT_COLOR;
        int disposal = DISPOSAL_UNSPECIFIED;
        bool interlace = false;
        std::vector<GifColorType> localMap;    // empty: the global map
    };

    GifWriter(int width, int height, std::vector<GifColorType> globalMap) : width_(width), height_(height), global_(std::move(globalMap)) {}

    GifWriter& add(Frame frame) {
        frames_.push_back(std::move(frame));
        return *this;
    }

    // Encodes the whole file anew on each call into a local vector, whose address giflib keeps as
    // UserData until the file is closed. The order is fixed by the format: version, screen
    // descriptor, then for each frame the control extension before its image descriptor and rows.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        int error = 0;
        GifFileType* gif = EGifOpen(&out, write, &error);
        EXPECT_NE(gif, nullptr);
        // Version 89a has to be chosen before the screen descriptor, which writes the signature;
        // control extensions belong to 89a.
        EGifSetGifVersion(gif, true);
        // GifMakeMapObject accepts only a power of two as the number of colours, so the maps given
        // here have two or four entries.
        ColorMapObject* global = global_.empty() ? nullptr : GifMakeMapObject(static_cast<int>(global_.size()), global_.data());
        EXPECT_EQ(EGifPutScreenDesc(gif, width_, height_, 8, 0, global), GIF_OK);
        for (const auto& f : frames_) {
            // Disposal and transparent index travel in the same extension as the delay, so a frame
            // without a delay loses both.
            if (f.delay) {
                GraphicsControlBlock control{f.disposal, false, *f.delay, f.transparent};
                GifByteType extension[4];
                const size_t length = EGifGCBToExtension(&control, extension);
                EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension), GIF_OK);
            }
            ColorMapObject* local = f.localMap.empty() ? nullptr
                                                       : GifMakeMapObject(static_cast<int>(f.localMap.size()),
                                                                          f.localMap.data());
            EXPECT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, local), GIF_OK);
            // giflib writes lines as they are handed over and does not reorder them, so
            // interlacing is done here in the four GIF passes. With 11 rows the order is 0, 8,
            // then 4, then 2, 6, 10, then 1, 3, 5, 7, 9.
            std::vector<int> order;
            if (f.interlace) {
                const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
                for (int pass = 0; pass < 4; ++pass)
                    for (int row = start[pass]; row < f.height; row += step[pass]) order.push_back(row);
            } else {
                for (int row = 0; row < f.height; ++row) order.push_back(row);
            }
            for (int row : order) {
                // A copy of the row, because EGifPutLine takes a writable buffer and masks the
                // pixels in place.
                std::vector<GifPixelType> line(f.indexes.begin() + row * f.width, f.indexes.begin() + (row + 1) * f.width);
                EXPECT_EQ(EGifPutLine(gif, line.data(), f.width), GIF_OK);
            }
            GifFreeMapObject(local);
        }
        EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
        GifFreeMapObject(global);
        return out;
    }

private:
    static int write(GifFileType* gif, const GifByteType* data, int length) {
        auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
        out->insert(out->end(), data, data + length);
        return length;
    }
    int width_, height_;
    std::vector<GifColorType> global_;
    std::vector<Frame> frames_;
};

const std::vector<GifColorType> kPalette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
constexpr CGImage::Pixel kClear{0, 0, 0, 0}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

GifWriter::Frame filled(int left, int top, int width, int height, uint8_t index) {
    GifWriter::Frame frame;
    frame.left = left;
    frame.top = top;
    frame.width = width;
    frame.height = height;
    frame.indexes.assign(static_cast<size_t>(width) * height, index);
    // Any delay would do: it makes bytes() write the control extension that carries a test's
    // disposal and transparent index.
    frame.delay = 10;
    return frame;
}

CGImageSourceRef sourceOf(const std::vector<uint8_t>& bytes) { return CGImageSourceCreateWithData(bytes); }

// Gives nullopt when the GIF dictionary lacks the key, while a missing GIF dictionary throws from
// at() and a value that is not a double throws from any_cast.
std::optional<double> gifNumber(const CGImagePropertyDictionary& properties, const char* key) {
    const auto& gif = std::any_cast<const CGImagePropertyDictionary&>(properties.at(kCGImagePropertyGIFDictionary));
    auto found = gif.find(key);
    if (found == gif.end()) return std::nullopt;
    return std::any_cast<double>(found->second);
}

TEST(CGImageSourceTests, DelaysComeFromTheControlExtensionOfEachFrame) {
    GifWriter writer(2, 2, kPalette);
    for (int delay : {0, 2, 25}) {
        auto frame = filled(0, 0, 2, 2, 1);
        frame.delay = delay;
        writer.add(frame);
    }
    auto bare = filled(0, 0, 2, 2, 2);
    bare.delay.reset();
    writer.add(bare);
    auto source = sourceOf(writer.bytes());
    ASSERT_TRUE(source);
    ASSERT_EQ(CGImageSourceGetCount(source), 4);

    struct Row {
        int index;
        std::optional<double> unclamped, delay;
    };
    // Centiseconds become seconds in the unclamped value: 2 gives 0.02. The clamped one raises 0
    // and 0.02 to 0.1 but leaves 0.25 alone; a frame with no control extension has neither key.
    for (const Row& row : {Row{0, 0.0, 0.1}, Row{1, 0.02, 0.1}, Row{2, 0.25, 0.25}, Row{3, std::nullopt, std::nullopt}}) {
        auto properties = CGImageSourceCopyPropertiesAtIndex(source, row.index);
        ASSERT_TRUE(properties);
        EXPECT_EQ(gifNumber(*properties, kCGImagePropertyGIFUnclampedDelayTime), row.unclamped) << row.index;
        EXPECT_EQ(gifNumber(*properties, kCGImagePropertyGIFDelayTime), row.delay) << row.index;
        EXPECT_EQ(std::any_cast<double>(properties->at(kCGImagePropertyPixelWidth)), 2);
    }
    EXPECT_FALSE(CGImageSourceCopyPropertiesAtIndex(source, 4));
    EXPECT_FALSE(CGImageSourceCopyPropertiesAtIndex(source, -1));
    EXPECT_FALSE(CGImageSourceCreateImageAtIndex(source, 4));
}

TEST(CGImageSourceTests, AGifWithoutFramesIsASourceOfCountZero) {
    auto source = sourceOf(GifWriter(3, 3, kPalette).bytes());
    ASSERT_TRUE(source);
    EXPECT_EQ(CGImageSourceGetCount(source), 0);
    EXPECT_FALSE(CGImageSourceCreateImageAtIndex(source, 0));
    EXPECT_EQ(CGImageSourceGetCount(nullptr), 0);
}

TEST(CGImageSourceTests, FramesAreCompositedWithTransparencyAndEachDisposal) {
    // Frame 0 paints the 4×4 canvas red; frame 1 puts a green 2×2 square at (1, 1) whose
    // top-left pixel is transparent; frame 2 adds one blue pixel at (3, 3).
    struct Case {
        int disposal;
        CGImage::Pixel atSquare, atHole;
    };
    // atSquare is (2, 2), a green pixel of frame 1; atHole is (1, 1), its transparent one.
    // Restoring to background clears the whole 2×2 rectangle, so even the hole, where red showed
    // through, turns clear. Restoring to previous brings the red back in both places.
    const std::vector<Case> cases = {
        {DISPOSAL_UNSPECIFIED, kGreen, kRed},
        {DISPOSE_DO_NOT, kGreen, kRed},
        {DISPOSE_BACKGROUND, kClear, kClear},
        {DISPOSE_PREVIOUS, kRed, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disposal);
        auto square = filled(1, 1, 2, 2, 2);
        square.indexes[0] = 0;
        square.transparent = 0;
        square.disposal = c.disposal;
        auto source = sourceOf(GifWriter(4, 4, kPalette).add(filled(0, 0, 4, 4, 1)).add(square).add(filled(3, 3, 1, 1, 3)).bytes());
        ASSERT_TRUE(source);

        // Frame 1 looks the same in all four cases, because its disposal takes effect only before
        // the next frame is drawn.
        auto second = CGImageSourceCreateImageAtIndex(source, 1);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->pixelAt(1, 1), kRed);   // transparent index shows what lies under it
        EXPECT_EQ(second->pixelAt(2, 2), kGreen);
        EXPECT_EQ(second->pixelAt(0, 0), kRed);

        auto third = CGImageSourceCreateImageAtIndex(source, 2);
        ASSERT_TRUE(third);
        EXPECT_EQ(third->pixelAt(2, 2), c.atSquare);
        EXPECT_EQ(third->pixelAt(1, 1), c.atHole);
        EXPECT_EQ(third->pixelAt(0, 0), kRed);
        EXPECT_EQ(third->pixelAt(3, 3), kBlue);
    }
}

TEST(CGImageSourceTests, FramesThatRestoreToPreviousPutBackOnlyTheirClippedRectangle) {
    // A red 6×4 canvas; a green square hanging off the bottom-right corner and a blue pixel
    // at the top-left one, both restoring to previous; then one green pixel that stays.
    auto corner = filled(4, 2, 3, 3, 2);
    // The square covers x 4 to 6 and y 2 to 4, of which only x 4 to 5 and y 2 to 3 lie on the
    // canvas.
    corner.disposal = DISPOSE_PREVIOUS;
    auto otherCorner = filled(0, 0, 1, 1, 3);
    otherCorner.disposal = DISPOSE_PREVIOUS;
    auto source = sourceOf(GifWriter(6, 4, kPalette)
                               .add(filled(0, 0, 6, 4, 1))
                               .add(corner)
                               .add(otherCorner)
                               .add(filled(2, 1, 1, 1, 2))
                               .bytes());
    // A restoring frame first, over the transparent canvas.
    auto first = filled(0, 0, 2, 2, 1);
    first.disposal = DISPOSE_PREVIOUS;
    auto overClear = sourceOf(GifWriter(4, 4, kPalette).add(first).add(filled(3, 3, 1, 1, 3)).bytes());
    ASSERT_TRUE(source);
    ASSERT_TRUE(overClear);
    struct Case {
        const CGImageSourceRef* source;
        int64_t index;
        int x, y;
        CGImage::Pixel expected;
    };
    // Each restore shows in the image after it: (4, 2) is green at index 1 and red again at index
    // 2, and (0, 0) is blue at index 2 and red at index 3. In overClear there is no earlier
    // picture, so the restored area is clear.
    const Case cases[] = {
        {&source, 1, 4, 2, kGreen}, {&source, 1, 5, 3, kGreen}, {&source, 1, 3, 2, kRed},
        {&source, 2, 4, 2, kRed},   {&source, 2, 5, 3, kRed},   {&source, 2, 0, 0, kBlue}, {&source, 2, 1, 1, kRed},
        {&source, 3, 0, 0, kRed},   {&source, 3, 5, 3, kRed},   {&source, 3, 2, 1, kGreen}, {&source, 3, 1, 0, kRed},
        {&overClear, 0, 1, 1, kRed}, {&overClear, 1, 1, 1, kClear}, {&overClear, 1, 0, 0, kClear},
        {&overClear, 1, 3, 3, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " at " << c.x << "," << c.y);
        auto image = CGImageSourceCreateImageAtIndex(*c.source, c.index);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelAt(c.x, c.y), c.expected);
    }
}

TEST(CGImageSourceTests, CanvasStartsTransparentAndFramesAreClippedToIt) {
    auto source = sourceOf(GifWriter(4, 4, kPalette).add(filled(2, 2, 5, 5, 3)).bytes());
    ASSERT_TRUE(source);
    auto image = CGImageSourceCreateImageAtIndex(source, 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 4);
    EXPECT_EQ(image->pixelAt(0, 0), kClear);
    EXPECT_EQ(image->data()[3], 0);  // premultiplied: a clear pixel is all zero
    EXPECT_EQ(image->pixelAt(3, 3), kBlue);
}

TEST(CGImageSourceTests, InterlacedRowsComeBackInPictureOrder) {
    auto frame = filled(0, 0, 1, 11, 0);
    // Neighbouring rows differ in colour, so rows left in stored order would show: the second
    // stored row is row 8, which is blue, while row 1 must be green.
    for (int row = 0; row < 11; ++row) frame.indexes[row] = static_cast<uint8_t>(1 + row % 3);
    frame.interlace = true;
    auto source = sourceOf(GifWriter(1, 11, kPalette).add(frame).bytes());
    ASSERT_TRUE(source);
    auto image = CGImageSourceCreateImageAtIndex(source, 0);
    ASSERT_TRUE(image);
    const CGImage::Pixel expected[] = {kRed, kGreen, kBlue};
    for (int row = 0; row < 11; ++row) EXPECT_EQ(image->pixelAt(0, row), expected[row % 3]) << row;
}

TEST(CGImageSourceTests, ColourMapsLocalFirstOutOfRangeClearAndNoneFails) {
    auto local = filled(0, 0, 2, 1, 1);
    local.localMap = {{9, 9, 9}, {10, 20, 30}};
    // GIF codes use at least two bits per pixel, so index 3 survives encoding even with a
    // two-entry map.
    local.indexes = {1, 3};  // 3 lies outside the two-entry map
    auto source = sourceOf(GifWriter(2, 1, kPalette).add(local).bytes());
    ASSERT_TRUE(source);
    auto image = CGImageSourceCreateImageAtIndex(source, 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelAt(0, 0), (CGImage::Pixel{10, 20, 30, 255}));
    EXPECT_EQ(image->pixelAt(1, 0), kClear);

    // giflib writes no frame without a map: take the global map out of a written file.
    auto bytes = GifWriter(2, 1, {{0, 0, 0}, {255, 255, 255}}).add(filled(0, 0, 2, 1, 1)).bytes();
    // Byte 10 is the packed field of the screen descriptor: the top bit announces a global map and
    // the low three bits n give 2^(n+1) entries, so n = 0 means two.
    ASSERT_EQ(bytes[10] & 0x87, 0x80);  // global map of two entries
    bytes[10] &= 0x7f;
    // The map follows 6 signature and 7 descriptor bytes, at 13, and takes 2 × 3 bytes. It must go
    // together with the flag, or the colours would be read as blocks.
    bytes.erase(bytes.begin() + 13, bytes.begin() + 19);
    auto noMap = sourceOf(bytes);
    ASSERT_TRUE(noMap);
    EXPECT_EQ(CGImageSourceGetCount(noMap), 1);
    EXPECT_FALSE(CGImageSourceCreateImageAtIndex(noMap, 0));
}

TEST(CGImageSourceTests, UnreadableOrOversizedDataGivesNoSource) {
    const auto good = GifWriter(4, 4, kPalette).add(filled(0, 0, 4, 4, 1)).add(filled(0, 0, 4, 4, 2)).bytes();
    ASSERT_TRUE(sourceOf(good));
    // The two canvas cases hit different limits: 20000×2 has only 40000 pixels but a long side,
    // 9000×9000 has shorter sides but 81 million pixels. Neither has frames, so the canvas size
    // alone decides.
    std::vector<std::vector<uint8_t>> bad = {
        {},
        {'G', 'I', 'F', '8', '9', 'a'},
        std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size()) - 12),  // cut inside a frame
        std::vector<uint8_t>(200, 0x5a),
        GifWriter(20000, 2, kPalette).bytes(),  // canvas too wide
        GifWriter(9000, 9000, kPalette).bytes(),  // too many pixels
    };
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 0};
    bad.push_back(png);
    for (size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(sourceOf(bad[i])) << i;
}

}  // namespace
}  // namespace platform
