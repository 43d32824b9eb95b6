/*
 * Builds image files in code and checks what decoding makes of them. A small four-colour picture
 * is encoded with libjpeg, optionally with a hand-written EXIF block, then written to a temporary
 * folder and loaded through UIImage, or passed as bytes straight to ImageDecoder. Sizes and a few
 * sampled pixels show whether orientation, colour model and file name scale were applied. Damaged
 * variants are made by patching or cutting valid files at known byte offsets, so the helpers'
 * layouts and the tests' offsets have to change together.
 */
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/UIKit/ExifOrientation.h"
#include "Platform/UIKit/ImageDecoder.h"
#include "Platform/UIKit/UIImage.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct RGB {
    uint8_t r, g, b;
};

// The test picture: four quadrants, so every turn and mirror puts a different one on top.
constexpr RGB kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
// Wider than tall, so a quarter turn shows in the size as well: 32 × 16 becomes 16 × 32.
constexpr int kWidth = 32, kHeight = 16;

// The right half starts at x = 16 and the bottom half at y = 8: (15, 7) is still red, (16, 7)
// green, (15, 8) blue and (16, 8) white.
RGB quadrant(int x, int y) {
    const bool right = x >= kWidth / 2, bottom = y >= kHeight / 2;
    return bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
}

// 0x0112 becomes 12 01 in little-endian order and 01 12 in big-endian order; the casts keep the
// low eight bits of each shift.
void put16(std::vector<uint8_t>& out, uint32_t v, bool little) {
    if (little) out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
    else out.insert(out.end(), {uint8_t(v >> 8), uint8_t(v)});
}

void put32(std::vector<uint8_t>& out, uint32_t v, bool little) {
    if (little) out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    else out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// An APP1 payload with one IFD entry: the orientation as a SHORT (type 3) with count 1.
std::vector<uint8_t> exifBlock(uint32_t orientation, bool little = true, uint32_t type = 3, uint32_t count = 1) {
    // Byte offsets in the finished block: byte order mark at 6, magic number at 10 − 2 = 8,
    // directory offset at 10, entry count at 14, the two 12-byte entries at 16 and 28, next
    // directory at 40, 44 bytes in all. The malformed-block test patches and cuts at these
    // positions.
    std::vector<uint8_t> out = {'E', 'x', 'i', 'f', 0, 0};
    if (little) out.insert(out.end(), {'I', 'I'});
    else out.insert(out.end(), {'M', 'M'});
    put16(out, 42, little);
    // Counted from the byte order mark, not from the start of the block: 6 + 8 = 14, where the
    // entry count follows.
    put32(out, 8, little);  // IFD0 right after the header
    put16(out, 2, little);  // two entries: an unrelated tag first
    // A reader has to step over this entry's 12 bytes to find the orientation, so one that looks
    // at the first entry alone fails.
    put16(out, 0x010F, little);
    put16(out, 2, little);
    put32(out, 4, little);
    put32(out, 0, little);
    put16(out, 0x0112, little);
    put16(out, type, little);
    put32(out, count, little);
    // A SHORT fills the first two bytes of the four-byte value field in either byte order, and the
    // other two are padding.
    put16(out, orientation, little);
    put16(out, 0, little);
    put32(out, 0, little);  // no next IFD
    return out;
}

// A JPEG of the test picture made with libjpeg, with an optional APP1 block; `cmyk` writes
// it as inverted CMYK with an Adobe segment, as print tools do.
std::vector<uint8_t> encodeJPEG(const std::vector<uint8_t>* app1, bool cmyk = false, bool progressive = false) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager has to be in place before the compressor is created, since creation can
    // already report errors. The standard one ends the process on a fatal error, so no return
    // codes are checked below.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one itself and enlarges it as needed. Pointer and
    // size are final only after jpeg_finish_compress, and the caller has to free the memory.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = cmyk ? 4 : 3;
    info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. Quality and progression
    // come afterwards, because the defaults would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // Extra markers are accepted only between the start of compression and the first scanline.
    if (app1) jpeg_write_marker(&info, JPEG_APP0 + 1, app1->data(), static_cast<unsigned>(app1->size()));
    const int components = cmyk ? 4 : 3;
    std::vector<uint8_t> row(kWidth * components);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const RGB c = quadrant(x, y);
            uint8_t* out = &row[x * components];
            if (cmyk) {
                // Inverted inks: 255 means none, so a stored value equals the RGB channel.
                out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = 255;
            } else {
                out[0] = c.r, out[1] = c.g, out[2] = c.b;
            }
        }
        // libjpeg takes an array of row pointers; here it holds one row. All 16 rows must be
        // written before compression can be finished.
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied before the free, as destroying the compressor leaves the output buffer to the caller.
    std::vector<uint8_t> out(buffer, buffer + size);
    free(buffer);
    return out;
}

::testing::AssertionResult near(const CGImage& image, int x, int y, RGB expected) {
    const auto p = image.pixelAt(x, y);
    if (!p) return ::testing::AssertionFailure() << "no pixel at " << x << "," << y;
    // JPEG is lossy, so each colour channel may be off by up to 40, still far less than the 255
    // that separates the quadrant colours in at least one channel. Alpha has to be exactly opaque.
    if (std::abs(p->r - expected.r) > 40 || std::abs(p->g - expected.g) > 40 || std::abs(p->b - expected.b) > 40 ||
        p->a != 255)
        return ::testing::AssertionFailure() << "pixel at " << x << "," << y << " is " << int(p->r) << ","
                                             << int(p->g) << "," << int(p->b) << "," << int(p->a);
    return ::testing::AssertionSuccess();
}

// Gives each test a new temporary folder and deletes it with its contents afterwards.
class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "uiimage-decode-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the pattern must be a writable string;
        // afterwards it holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path path = folder_ / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are
        // written out before the path is returned. An existing file is replaced, which lets loops
        // reuse one name.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    fs::path folder_;
};

std::vector<uint8_t> pngOfSize(int width, int height) {
    // The first operand is widened so that the product is computed in size_t and not in int.
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 200);
    return *CGImage::makeWithRGBAPixels(width, height, rgba)->pngData();
}

}  // namespace

// The picture is turned upright: sizes swap for the quarter turns and the quadrant that
// the orientation puts at the top left and top right is the one shown there.
TEST_F(ImageFiles, JPEGOrientationIsApplied) {
    // The two upper corners are enough: each of the eight orientations gives a different pair of
    // colours. Orientation 6, for instance, turns the stored picture clockwise, bringing its
    // bottom left (blue) to the top left and its top left (red) to the top right.
    struct Case {
        int orientation;
        bool bigEndian;
        RGB topLeft, topRight;
    };
    const Case cases[] = {
        {1, false, kRed, kGreen},   {2, false, kGreen, kRed},  {3, false, kWhite, kBlue}, {4, false, kBlue, kWhite},
        {5, false, kRed, kBlue},    {6, false, kBlue, kRed},   {7, false, kWhite, kGreen}, {8, false, kGreen, kWhite},
        {6, true, kBlue, kRed},     {8, true, kGreen, kWhite},
    };
    for (const Case& c : cases) {
        const auto exif = exifBlock(c.orientation, !c.bigEndian);
        const auto path = write("oriented.jpg", encodeJPEG(&exif));
        const auto image = UIImage::makeContentsOfFile(path);
        ASSERT_TRUE(image) << c.orientation;
        // Orientations 5 to 8 exchange rows and columns; 1 to 4 only mirror the picture or turn it
        // by half.
        const bool swapped = c.orientation >= 5;
        const CGSize expected = swapped ? CGSize{kHeight, kWidth} : CGSize{kWidth, kHeight};
        EXPECT_EQ(image->size(), expected) << c.orientation;
        const CGImage& bitmap = image->cgImage();
        // Sampled two pixels in from the edges, well away from the quadrant borders, where
        // compression blends the colours.
        EXPECT_TRUE(near(bitmap, 2, 2, c.topLeft)) << "orientation " << c.orientation;
        EXPECT_TRUE(near(bitmap, bitmap.width() - 3, 2, c.topRight)) << "orientation " << c.orientation;
    }
    const auto plain = UIImage::makeContentsOfFile(write("plain.jpg", encodeJPEG(nullptr)));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), CGSize(kWidth, kHeight));
}

TEST_F(ImageFiles, CMYKAndProgressiveJPEGsDecode) {
    const auto progressive = UIImage::makeContentsOfFile(write("progressive.jpg", encodeJPEG(nullptr, false, true)));
    ASSERT_TRUE(progressive);
    EXPECT_TRUE(near(progressive->cgImage(), kWidth - 3, kHeight - 3, kWhite));

    // A half turn on top of the CMYK conversion: white moves from the bottom right to the top
    // left, blue from the bottom left to the top right, red to the bottom right. Wrongly inverted
    // inks would show as other colours.
    const auto exif = exifBlock(3);
    const auto image = UIImage::makeContentsOfFile(write("print.jpg", encodeJPEG(&exif, true)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSize(kWidth, kHeight));
    EXPECT_TRUE(near(image->cgImage(), 2, 2, kWhite));
    EXPECT_TRUE(near(image->cgImage(), kWidth - 3, 2, kBlue));
    EXPECT_TRUE(near(image->cgImage(), kWidth - 3, kHeight - 3, kRed));
}

TEST(ExifOrientation, MalformedBlocksReadAsUpright) {
    // Orientation 6 is the base because it differs from the upright value 1: a reader that
    // overlooks the damage returns 6 and fails the test.
    const auto good = exifBlock(6);
    EXPECT_EQ(ExifOrientation::fromAPP1(good), 6);
    EXPECT_EQ(ExifOrientation::fromAPP1(exifBlock(3, false)), 3);

    struct Case {
        const char* name;
        std::vector<uint8_t> block;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"not EXIF", {'J', 'F', 'I', 'F', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0}},
        {"orientation 0", exifBlock(0)},
        {"orientation 9", exifBlock(9)},
        {"wrong type", exifBlock(6, true, 4)},
        {"two values", exifBlock(6, true, 3, 2)},
    };
    // Overwrites bytes of a copy of the good block, so each case differs from a valid one in a
    // single place.
    auto patched = [&](const char* name, size_t at, std::vector<uint8_t> bytes) {
        auto block = good;
        std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(at));
        cases.push_back({name, block});
    };
    patched("bad byte order", 6, {'I', 'M'});
    patched("bad magic", 8, {43, 0});
    // Little-endian for 0x7FFFFFFF, far beyond the 44 bytes there are. The next case points to
    // offset 4, inside the eight-byte header, and the last one claims 65535 entries.
    patched("IFD offset past the end", 10, {0xFF, 0xFF, 0xFF, 0x7F});
    patched("IFD offset inside the header", 10, {4, 0, 0, 0});
    patched("entry count past the end", 14, {0xFF, 0xFF});
    // The cuts fall inside the byte order mark (7), the directory offset (13) and the entry count
    // (15), then after the orientation's tag (30) and inside its count field (44 − 9 = 35). No
    // read may assume that the next field is complete.
    for (size_t cut : {size_t{7}, size_t{13}, size_t{15}, size_t{30}, good.size() - 9})
        cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))});
    for (const Case& c : cases) EXPECT_EQ(ExifOrientation::fromAPP1(c.block), 1) << c.name;
}

TEST_F(ImageFiles, ScaleComesFromTheFileNameSuffix) {
    const auto jpeg = encodeJPEG(nullptr);
    const auto png = pngOfSize(6, 12);
    struct Case {
        const char* name;
        bool isPNG;
        CGFloat scale;
    };
    const Case cases[] = {
        {"photo@2x.jpg", false, 2}, {"photo@3x.jpeg", false, 3}, {"photo.jpg", false, 1}, {"photo@4x.jpg", false, 1},
        {"icon@3x.png", true, 3},   {"icon@2x", true, 2},        {"@2x.png", true, 1},     {"icon@2x.v1.png", true, 1},
    };
    for (const Case& c : cases) {
        const auto image = UIImage::makeContentsOfFile(write(c.name, c.isPNG ? png : jpeg));
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->scale(), c.scale) << c.name;
        const CGFloat w = c.isPNG ? 6 : kWidth, h = c.isPNG ? 12 : kHeight;
        // The size is in points, pixels divided by scale: the 6 × 12 PNG at scale 3 measures 2 ×
        // 4.
        EXPECT_EQ(image->size(), CGSize(w / c.scale, h / c.scale)) << c.name;
    }
}

// The JPEG with another size in its frame header: the height and width (big-endian) follow
// the marker, length and precision.
std::vector<uint8_t> withDeclaredSize(std::vector<uint8_t> bytes, uint16_t width, uint16_t height) {
    // Patches the first baseline frame header (FF C0) and stops. A progressive file uses another
    // marker and would come back unchanged. The loop bound keeps the furthest write, at i + 8,
    // inside the data.
    for (size_t i = 0; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = uint8_t(height >> 8), bytes[i + 6] = uint8_t(height);
            bytes[i + 7] = uint8_t(width >> 8), bytes[i + 8] = uint8_t(width);
            break;
        }
    }
    return bytes;
}

// The process's peak resident size in KiB, after resetting it when `reset`; none where the
// system does not tell.
std::optional<long> peakResidentKiB(bool reset) {
    if (reset) {
        // On Linux, writing 5 here resets the peak resident size to the present one. The stream
        // buffers its output, so a refused write shows only at the flush.
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        if (!clear.flush()) return std::nullopt;
    }
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The number follows the six characters of the label; stol skips the blanks before it and
        // stops at the unit.
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return std::nullopt;
}

// A small picture's data under a frame header declaring 16384 × 16384: the data runs out in
// the first rows, and the decoder must give up there, not hold and decode a whole 1 GiB
// picture first.
TEST_F(ImageFiles, ATruncatedJPEGDeclaringAHugeSizeCostsOnlyWhatItHolds) {
    const auto bytes = withDeclaredSize(encodeJPEG(nullptr), 16384, 16384);
    // Measured after the file has been built, so that encoding does not count towards the peak.
    const auto before = peakResidentKiB(true);
    if (!before) GTEST_SKIP() << "the peak resident size cannot be reset here";
    EXPECT_FALSE(ImageDecoder::decode(bytes));
    // Read without a reset, which would wipe out the peak that decoding has just left.
    const auto after = peakResidentKiB(false);
    ASSERT_TRUE(after);
    // The limit is 64 MiB, a sixteenth of the whole picture, which leaves room for ordinary
    // allocations.
    EXPECT_LT(*after - *before, 64 * 1024) << "KiB more at the peak";
}

TEST_F(ImageFiles, BrokenOrOversizedFilesGiveNone) {
    const auto jpeg = encodeJPEG(nullptr);
    const auto png = pngOfSize(8, 8);
    // With a fixed seed the generator yields the same bytes on every run and platform, so a
    // failure can be repeated.
    std::mt19937 random(7);
    std::vector<uint8_t> noise(4096);
    for (auto& byte : noise) byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> jpegNoise = noise;
    // These bytes look like the start of a JPEG, so a check of the signature alone lets them
    // through and the decoder itself has to refuse the rest.
    jpegNoise[0] = 0xFF, jpegNoise[1] = 0xD8, jpegNoise[2] = 0xFF;

    // 40000 × 8 breaks only the side limit. 20000 × 20000 keeps within it on both sides but comes
    // to 400 million pixels.
    auto withFrameSize = [&](uint16_t width, uint16_t height) { return withDeclaredSize(jpeg, width, height); };

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Even the loss of the final two bytes, the end marker, must give none. libjpeg by itself only
    // warns about premature end of data and fills in the rest, so a decoder has to treat that
    // warning as a failure.
    const Case cases[] = {
        {"empty", {}},
        {"random bytes", noise},
        {"random bytes after a JPEG start", jpegNoise},
        {"JPEG cut in half", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2))},
        {"JPEG without its end", std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 2)},
        {"JPEG header only", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20)},
        {"PNG cut short", std::vector<uint8_t>(png.begin(), png.end() - 20)},
        {"JPEG wider than 32767", withFrameSize(40000, 8)},
        {"JPEG over 256 Mpx", withFrameSize(20000, 20000)},
        {"PNG wider than 32767", [] {
             auto bytes = pngOfSize(1, 1);
             // The width is the first field of the PNG header: 8 signature bytes, 4 of length and
             // 4 of chunk type come before it.
             bytes[16] = 0, bytes[17] = 0, bytes[18] = 0x9C, bytes[19] = 0x40;  // 40000
             return bytes;
         }()},
    };
    for (const Case& c : cases) {
        // The file always has a .jpg name, also for PNG data, and the bytes are decoded directly
        // too, so both ways in must refuse them.
        EXPECT_FALSE(UIImage::makeContentsOfFile(write("broken.jpg", c.bytes))) << c.name;
        EXPECT_FALSE(ImageDecoder::decode(c.bytes)) << c.name;
    }
    // Shows that the refusals above come from the damage and not from the base picture.
    EXPECT_TRUE(ImageDecoder::decode(jpeg)) << "the uncut JPEG decodes";
    EXPECT_FALSE(UIImage::makeContentsOfFile((folder_ / "missing.jpg").string()));
    EXPECT_FALSE(UIImage::makeContentsOfFile(folder_.string()));
    EXPECT_FALSE(UIImage::makeContentsOfFile(""));

    // A FIFO in place of an image is refused without waiting for a writer.
    const auto fifo = folder_ / "pipe.jpg";
    // Opening a FIFO for reading normally blocks until something opens it for writing, so a plain
    // open would hang the test here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(UIImage::makeContentsOfFile(fifo.string()));
}

// The limit is inclusive: 1000 bytes pass at 1000, while at 999 the result is none and not a
// shortened file.
TEST_F(ImageFiles, ReadingStopsAtTheSizeLimit) {
    const auto path = write("big.bin", std::vector<uint8_t>(1000, 1));
    EXPECT_TRUE(ImageDecoder::readRegularFile(path, 1000));
    EXPECT_FALSE(ImageDecoder::readRegularFile(path, 999));
    EXPECT_EQ(ImageDecoder::readRegularFile(path)->size(), 1000u);
}
