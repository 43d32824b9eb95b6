/*
 * Exercises images from creation to output: built from raw RGBA or BGRA bytes, PNG data or files,
 * or an adopted Cairo surface, then read back, shared, scaled and encoded. Whatever the source,
 * the result is a premultiplied ARGB32 buffer, so colours under partial alpha can shift slightly
 * through rounding and the tests allow for it. Bad input must give an empty optional, not a
 * partial image. Tests that touch the disk use a fixture that makes a temporary folder before each
 * one and deletes it afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGImage.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

using Pixel = CGImage::Pixel;

// A fresh folder per test for the PNG files it writes.
class CGImageFiles : public ::testing::Test {
protected:
    // mkdtemp replaces the X characters in place, so it needs a writable string, which then holds
    // the real path. folder_ is set only once the folder exists.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "cgimage-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    // Runs even when an assertion ends the test body early, so a failed test leaves no folder
    // behind.
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // next call reads them. Opening truncates, so one name can be reused for a shorter case.
    void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    fs::path folder_;
};

// 3 × 2: opaque colours on top, then half-transparent, fully transparent and opaque white.
std::vector<uint8_t> samplePixels() {
    // The transparent pixel carries colour 9, but premultiplying by alpha 0 wipes it, so it reads
    // back as all zeros.
    return {255, 0, 0, 255,   0, 255, 0, 255,   0, 0, 255, 255,
            200, 100, 50, 128, 9, 9, 9, 0,      255, 255, 255, 255};
}

// Each call builds a new buffer, so two results hold equal pixels without sharing storage.
CGImage sampleImage() { return *CGImage::makeWithRGBAPixels(3, 2, samplePixels()); }

// A PNG header (signature + IHDR) claiming the given size, followed by nothing useful.
std::vector<uint8_t> pngHeaderClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                  'I', 'H', 'D', 'R'};
    // PNG stores integers with the most significant byte first: 40000 goes out as 00 00 9C 40.
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(v >> shift));
    // Bit depth 8 and colour type 6 (RGBA) come first, then zeros for the other header fields and
    // the checksum's place, 33 bytes in all.
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return bytes;
}

}  // namespace

TEST(CGImage, StoresPremultipliedNativeOrderAndReadsBackUnpremultiplied) {
    const CGImage image = sampleImage();
    EXPECT_EQ(image.width(), 3);
    EXPECT_EQ(image.height(), 2);
    // Three pixels need 12 bytes, but Cairo may pad rows, so code walking the buffer must step by
    // bytesPerRow() and not by width · 4.
    EXPECT_GE(image.bytesPerRow(), 12u);

    // The buffer holds premultiplied 0xAARRGGBB words.
    auto word = [&](int x, int y) {
        // Copying into a uint32_t reads the word in the machine's own byte order, so the constants
        // below hold on little- and big-endian hosts alike.
        uint32_t v;
        std::memcpy(&v, image.data() + image.bytesPerRow() * size_t(y) + size_t(x) * 4, 4);
        return v;
    };
    EXPECT_EQ(word(0, 0), 0xFFFF0000u);
    EXPECT_EQ(word(2, 0), 0xFF0000FFu);
    EXPECT_EQ(word(0, 1), 0x80643219u);  // 200·128/255 = 100, 100 → 50, 50 → 25
    EXPECT_EQ(word(1, 1), 0x00000000u);

    EXPECT_EQ(image.pixelAt(0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(image.pixelAt(1, 0), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(image.pixelAt(1, 1), (Pixel{0, 0, 0, 0}));
    // Premultiplying rounds to 8 bits and loses precision: 200 is stored as 100, and 100 · 255 /
    // 128 is about 199, hence the tolerance of 1.
    const Pixel half = *image.pixelAt(0, 1);
    EXPECT_EQ(half.a, 128);
    EXPECT_NEAR(half.r, 200, 1);
    EXPECT_NEAR(half.g, 100, 1);
    EXPECT_NEAR(half.b, 50, 1);
    // These coordinates lie one step outside each of the four sides; they must give no value, not
    // read a neighbouring row or memory beyond the buffer.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}})
        EXPECT_FALSE(image.pixelAt(x, y).has_value()) << x << "," << y;

    const std::vector<uint8_t> rgba = image.rgbaPixels();
    ASSERT_EQ(rgba.size(), 24u);
    const std::vector<uint8_t> given = samplePixels();
    // Only the opaque top row, 3 · 4 = 12 bytes, is sure to come back exactly; the
    // half-transparent pixel below may be off by one.
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 12),
              std::vector<uint8_t>(given.begin(), given.begin() + 12));
}

TEST(CGImage, CopiesShareOneBuffer) {
    const CGImage a = sampleImage();
    const CGImage b = a;
    EXPECT_TRUE(a.isSameBuffer(b));
    EXPECT_EQ(a.data(), b.data());
    EXPECT_FALSE(a.isSameBuffer(sampleImage()));
}

TEST(CGImage, BGRAFramesHonourTheirLineSize) {
    // 2 × 2 frame with 4 bytes of padding after each row.
    const std::vector<uint8_t> frame = {
        10, 20, 30, 255,  40, 50, 60, 255,  0xEE, 0xEE, 0xEE, 0xEE,
        70, 80, 90, 255,  1, 2, 3, 0,       0xEE, 0xEE, 0xEE, 0xEE,
    };
    const auto image = CGImage::makeWithBGRAFrame(2, 2, frame, 12);
    ASSERT_TRUE(image.has_value());
    // Frame bytes run blue, green, red, alpha, so 10, 20, 30 reads back as red 30, green 20, blue
    // 10. Were the line size of 12 ignored, the second row would start in the 0xEE padding.
    EXPECT_EQ(image->pixelAt(0, 0), (Pixel{30, 20, 10, 255}));
    EXPECT_EQ(image->pixelAt(1, 0), (Pixel{60, 50, 40, 255}));
    EXPECT_EQ(image->pixelAt(0, 1), (Pixel{90, 80, 70, 255}));
    EXPECT_EQ(image->pixelAt(1, 1), (Pixel{0, 0, 0, 0}));
    // The last row need not carry its padding.
    EXPECT_TRUE(CGImage::makeWithBGRAFrame(2, 2, std::span(frame).first(20), 12).has_value());
}

// The sizes are checked against the bytes really available: 2 × 2 pixels need 16, so 15 is
// refused. At SIZE_MAX / 2 per row, two rows come to SIZE_MAX - 1, and a few bytes more would wrap
// to a tiny total, so the check may not rely on a wrapped sum.
TEST(CGImage, RefusesBadSizesAndShortBuffers) {
    const std::vector<uint8_t> four(16, 255);
    struct Case {
        const char* what;
        int width, height;
        size_t bytesPerRow;
        size_t available;
    };
    const Case cases[] = {
        {"zero width", 0, 2, 0, 16},
        {"negative height", 2, -1, 0, 16},
        {"buffer one byte short", 2, 2, 0, 15},
        {"rows narrower than the width", 2, 2, 4, 16},
        {"huge line size", 2, 2, SIZE_MAX / 2, 16},
        {"side over the limit", 32768, 1, 0, 16},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(CGImage::makeWithRGBAPixels(c.width, c.height, std::span(four).first(c.available),
                                                 c.bytesPerRow))
            << c.what;
        // Where the table has 0, the BGRA call gets 8, the tight row size for two pixels, so the
        // line size is not an extra reason for refusal.
        EXPECT_FALSE(CGImage::makeWithBGRAFrame(c.width, c.height, std::span(four).first(c.available),
                                                c.bytesPerRow == 0 ? 8 : c.bytesPerRow))
            << c.what;
    }
    // Two limits apply together: a side of at most 32767 and an area of at most 2^28 pixels. 16384
    // × 16385 keeps both sides within range but is one row over the area.
    EXPECT_TRUE(CGImage::isAcceptableSize(32767, 8192));
    EXPECT_TRUE(CGImage::isAcceptableSize(16384, 16384));  // exactly 256 Mpx
    EXPECT_FALSE(CGImage::isAcceptableSize(16384, 16385));
    EXPECT_FALSE(CGImage::isAcceptableSize(32768, 1));
}

// The comparison is with the image's own read-back, not with samplePixels(), because rounding has
// already happened once on the way in; the trip through PNG must add no further loss.
TEST_F(CGImageFiles, PNGRoundTripKeepsEveryPixel) {
    const CGImage image = sampleImage();
    ASSERT_TRUE(image.writePNG(path("sample.png")));
    const auto fromFile = CGImage::makeWithPNGFile(path("sample.png"));
    ASSERT_TRUE(fromFile.has_value());
    EXPECT_EQ(fromFile->width(), 3);
    EXPECT_EQ(fromFile->height(), 2);
    EXPECT_EQ(fromFile->rgbaPixels(), image.rgbaPixels());

    const auto bytes = image.pngData();
    ASSERT_TRUE(bytes.has_value());
    const auto fromData = CGImage::makeWithPNGData(*bytes);
    ASSERT_TRUE(fromData.has_value());
    EXPECT_EQ(fromData->rgbaPixels(), image.rgbaPixels());

    EXPECT_FALSE(image.writePNG(path("no-such-folder/x.png")));
}

// RGB24 leaves the top byte of each pixel undefined, so it cannot simply be relabelled as ARGB32:
// the conversion has to set alpha to 255.
TEST_F(CGImageFiles, OpaquePNGsBecomeARGBWithFullAlpha) {
    // Cairo writes an RGB24 surface as a PNG without an alpha channel.
    cairo_surface_t* opaque = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2, 1);
    cairo_t* cr = cairo_create(opaque);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(opaque, path("opaque.png").c_str()), CAIRO_STATUS_SUCCESS);

    // The same surface adopted directly goes through the same conversion.
    const auto adopted = CGImage::makeByAdoptingSurface(opaque);
    const auto decoded = CGImage::makeWithPNGFile(path("opaque.png"));
    for (const auto& image : {adopted, decoded}) {
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(cairo_image_surface_get_format(image->cairoSurface()), CAIRO_FORMAT_ARGB32);
        EXPECT_EQ(image->pixelAt(1, 0), (Pixel{0, 0, 255, 255}));
    }
}

TEST_F(CGImageFiles, DamagedOrOversizedPNGsGiveNone) {
    const std::vector<uint8_t> good = *sampleImage().pngData();
    auto truncated = [&](size_t length) { return std::vector<uint8_t>(good.begin(), good.begin() + length); };
    std::vector<uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0xFF;  // inside the image data: the chunk checksum fails
    std::vector<uint8_t> random(300);
    // A fixed formula keeps the bytes the same on every run; the first is 13, which already breaks
    // the PNG signature.
    for (size_t i = 0; i < random.size(); ++i) random[i] = uint8_t(i * 7919 + 13);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The lengths follow PNG's layout: 8 bytes of signature plus a 25-byte header chunk make 33,
    // and the end chunk takes the last 12. 20000 × 20000 has acceptable sides but 400 million
    // pixels, more than 2^28, so only the area limit catches it.
    const Case cases[] = {
        {"empty", {}},
        {"signature only", truncated(8)},
        {"header only", truncated(33)},
        {"cut in the image data", truncated(good.size() / 2)},
        {"missing the end chunk", truncated(good.size() - 12)},
        {"damaged image data", flipped},
        {"not a PNG", random},
        {"wider than the side limit", pngHeaderClaiming(40000, 1)},
        {"over the pixel limit", pngHeaderClaiming(20000, 20000)},
        {"zero height", pngHeaderClaiming(10, 0)},
    };
    // Each case goes through both the in-memory and the file reader, since both must refuse the
    // same input.
    for (const Case& c : cases) {
        EXPECT_FALSE(CGImage::makeWithPNGData(c.bytes).has_value()) << c.what;
        writeBytes("case.png", c.bytes);
        EXPECT_FALSE(CGImage::makeWithPNGFile(path("case.png")).has_value()) << c.what;
    }
    EXPECT_FALSE(CGImage::makeWithPNGFile(path("missing.png")).has_value());
    EXPECT_FALSE(CGImage::makeWithPNGFile(folder_.string()).has_value());
    // A FIFO nobody writes to must not stall the reader.
    ASSERT_EQ(mkfifo(path("fifo.png").c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, so a regression here
    // would show up as a hanging test, not a failed expectation.
    EXPECT_FALSE(CGImage::makeWithPNGFile(path("fifo.png")).has_value());
    EXPECT_FALSE(CGImage::makeWithPNGFile("").has_value());
}

// If the filter sampled past the border it would mix in transparent pixels and lower the alpha
// there. Exact comparison of each pixel catches that, over sizes that enlarge, shrink and change
// the proportions.
TEST(CGImage, ScalingKeepsUniformColourUpToTheEdges) {
    std::vector<uint8_t> teal;
    for (int i = 0; i < 4 * 4; ++i) teal.insert(teal.end(), {0, 128, 128, 255});
    const CGImage source = *CGImage::makeWithRGBAPixels(4, 4, teal);
    for (auto [w, h] : {std::pair{9, 3}, {2, 2}, {1, 1}, {13, 17}}) {
        const auto scaled = source.scaledTo(w, h);
        ASSERT_TRUE(scaled.has_value());
        ASSERT_EQ(scaled->width(), w);
        ASSERT_EQ(scaled->height(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(scaled->pixelAt(x, y), (Pixel{0, 128, 128, 255})) << w << "x" << h << " at " << x << "," << y;
    }
    EXPECT_FALSE(source.scaledTo(0, 5).has_value());
    EXPECT_FALSE(source.scaledTo(40000, 1).has_value());
}

// Picking a single pixel would give 0 or 255, while an even blend gives about 127. The wide range
// between 64 and 192 accepts any reasonable filter without fixing its weights.
TEST(CGImage, ScalingFiltersInsteadOfPickingPixels) {
    // Left column black, right column white: halving the width blends them.
    const std::vector<uint8_t> pixels = {0, 0, 0, 255, 255, 255, 255, 255};
    const auto scaled = CGImage::makeWithRGBAPixels(2, 1, pixels)->scaledTo(1, 1);
    ASSERT_TRUE(scaled.has_value());
    const Pixel p = *scaled->pixelAt(0, 0);
    EXPECT_GT(p.r, 64);
    EXPECT_LT(p.r, 192);
    EXPECT_EQ(p.a, 255);
}

// Cairo answers a negative width with a surface in an error state, not a null pointer, so the
// status must be checked too. A 0 × 0 surface is valid to Cairo but has no pixels, and a recording
// surface has no pixel buffer to read. The test keeps no pointer to these surfaces, so releasing a
// refused one falls to makeByAdoptingSurface.
TEST(CGImage, AdoptingRefusesFailedAndForeignSurfaces) {
    EXPECT_FALSE(CGImage::makeByAdoptingSurface(nullptr).has_value());
    EXPECT_FALSE(CGImage::makeByAdoptingSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, 4)));
    EXPECT_FALSE(CGImage::makeByAdoptingSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0)));
    EXPECT_FALSE(CGImage::makeByAdoptingSurface(
        cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr)));
}
