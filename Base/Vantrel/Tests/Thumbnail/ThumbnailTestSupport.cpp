/*
 * Implements the helpers shared by the thumbnail tests: writing solid PNGs and GIFs, making images
 * in memory, recording completions and setting the screen scale. The image helpers share one pixel
 * filler, and the GIF writer streams through giflib into a C file. File writers report problems as
 * test failures and return nothing, so callers go on after a failed write.
 */
#include "ThumbnailTestSupport.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIScreen.h"

namespace vantrel::testing {

std::string mediaPath(const std::string& name) { return std::string(PROJECT_SOURCE_DIR) + "/Base/Vantrel/Tests/Media/" + name; }

std::vector<NSValue> boxed(std::initializer_list<CMTime> times) {
    std::vector<NSValue> values;
    for (const auto& t : times) values.emplace_back(t);
    return values;
}

namespace {

using platform::CMTime;
using platform::NSValue;
// Fills row by row with four bytes per pixel and passes on an empty result if no image can be
// made, which both callers check.
std::optional<CGImage> solid(int width, int height, CGImage::Pixel colour) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, colour.a});
    return CGImage::makeWithRGBAPixels(width, height, rgba);
}
}  // namespace

void writePNG(const std::string& path, int width, int height, CGImage::Pixel colour) {
    auto image = solid(width, height, colour);
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->writePNG(path));
}

std::shared_ptr<const UIImage> solidImage(int width, int height, double scale, CGImage::Pixel colour) {
    auto image = solid(width, height, colour);
    return image ? UIImage::make(*image, scale) : nullptr;
}

namespace {
// giflib passes back the file given to EGifOpen as UserData and treats a count other than the
// requested length as a write error.
int writeBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::FILE*>(gif->UserData);
    return static_cast<int>(std::fwrite(data, 1, static_cast<size_t>(length), out));
}
}  // namespace

void writeGIF(const std::string& path, int width, int height, const std::vector<GifFrame>& frames) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    int error = 0;
    GifFileType* gif = EGifOpen(out, writeBytes, &error);
    ASSERT_NE(gif, nullptr);
    // Must come before the screen descriptor, which writes the header; graphics control extensions
    // belong to the newer GIF version.
    EGifSetGifVersion(gif, true);
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // giflib accepts only colour counts that are powers of two. The frame's colour is an index
    // into this map, so it has to stay within 0 to 3.
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
    for (const auto& frame : frames) {
        // Without a delay no control block is written at all, which differs from a block with
        // delay 0. When present, it has to come before the image it applies to.
        if (frame.delay) {
            GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, *frame.delay, NO_TRANSPARENT_COLOR};
            GifByteType extension[4];
            const size_t length = EGifGCBToExtension(&control, extension);
            EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension), GIF_OK);
        }
        EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, frame.width, frame.height, false, nullptr), GIF_OK);
        std::vector<GifPixelType> line(static_cast<size_t>(frame.width), frame.colour);
        for (int row = 0; row < frame.height; ++row) EXPECT_EQ(EGifPutLine(gif, line.data(), frame.width), GIF_OK);
    }
    // Closing writes the trailer through writeBytes, so the file must still be open here. The map
    // is freed separately because giflib keeps its own copy.
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(map);
    std::fclose(out);
}

// The returned function points at this recorder, which must therefore stay alive and in place
// until the last call. Deliveries are appended without a lock.
EffectThumbnailCompletion Recorder::completion() {
    return [this](const CMTime& time, std::shared_ptr<const UIImage> image) {
        deliveries.push_back({time, std::move(image), platform::isMainThread()});
    };
}

void ThumbnailFixture::SetUp() {
    // The platform is set up first and the scale changed afterwards; TearDown undoes this in
    // reverse, so the scale of 3 does not reach later tests.
    PlatformTestFixture::SetUp();
    platform::UIScreen::main()->setScale(3);
}

void ThumbnailFixture::TearDown() {
    platform::UIScreen::main()->resetToDefaults();
    PlatformTestFixture::TearDown();
}

}  // namespace vantrel::testing
