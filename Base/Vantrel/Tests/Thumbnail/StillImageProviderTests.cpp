/*
 * Checks how still images become thumbnails, first through the static resize call and then through
 * the asynchronous providers built on it. The tests write small PNG or JPEG files into the
 * fixture's folder, ask for a size in points, and compare the result at three pixels per point.
 * The asynchronous tests start a fetch and pump with runUntil until a Recorder holds the
 * deliveries, so a recorder has to outlive the completions it hands out. The caching test wraps
 * the same provider around a shared memory cache and then deletes the file to prove where the
 * second answer comes from.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <jpeglib.h>

#include <cstdio>

#include "Core/Tool/ThumbnailProvider/EffectImageCacheThumbnailProvider.h"
#include "Core/Tool/ThumbnailProvider/EffectImageThumbnailProvider.h"
#include "ThumbnailTestSupport.h"

namespace vantrel {
namespace {

using platform::CMTime;
using platform::NSValue;

using platform::CGSize;
using platform::CMTimeMake;
using platform::URL;
using testing::boxed;
using testing::Recorder;

class StillImageProviderTests : public testing::ThumbnailFixture {};

TEST_F(StillImageProviderTests, ImagesAreFittedByTheirLongerSideAtScreenScale) {
    // Request and fitted sizes are in points, while w and h are the pixels of the file. The side
    // of the request that matches the image's longer side decides the scale, and the other side
    // follows from the aspect ratio. For 400 x 200 in {300, 100} the width gives 300, so the
    // height is 150 even though only 100 was asked for.
    struct Row {
        int w, h;
        CGSize request;
        CGSize fitted;
    };
    const std::vector<Row> rows = {
        {400, 200, {300, 300}, {300, 150}}, {200, 400, {300, 300}, {150, 300}},
        {300, 300, {300, 300}, {300, 300}}, {400, 200, {300, 100}, {300, 150}},  // the width is fitted, whatever the height
        {3000, 1, {30, 30}, {30, 1.0 / 3}},                                         // at least one pixel
    };
    // The 3000 x 1 image asked for at 30 points is 90 pixels wide and would be 0.03 pixels high.
    // The height is raised to one pixel, which reads back as 1/3 point at scale 3.
    for (const auto& row : rows) {
        const std::string path = file("image" + std::to_string(row.w) + "x" + std::to_string(row.h) + ".png");
        testing::writePNG(path, row.w, row.h);
        auto image = EffectImageThumbnailProvider::resizedImageAt(URL::fileURLWithPath(path), row.request);
        ASSERT_TRUE(image) << path;
        EXPECT_NEAR(image->size().width, row.fitted.width, 1e-9) << path;
        EXPECT_NEAR(image->size().height, row.fitted.height, 1e-9) << path;
        EXPECT_EQ(image->scale(), 3);
        // 200 is the red value of writePNG's default colour, so this shows that the file's content
        // was drawn and not just a canvas of the right size.
        EXPECT_EQ(image->cgImage().pixelAt(0, 0)->r, 200);
    }
}

TEST_F(StillImageProviderTests, SizesBelowOnePixelOrNotFiniteAndBadFilesGiveNone) {
    const std::string path = file("wide.png");
    testing::writePNG(path, 40, 20);
    // The limit is counted in pixels: 0.2 points is 0.6 pixels at scale 3, which is below one. {0,
    // 100} fails as well, because the picture is wider than high and so its requested width of 0
    // counts.
    for (CGSize size : {CGSize{0, 0}, CGSize{0.2, 0.2}, CGSize{NAN, 10}, CGSize{INFINITY, INFINITY}, CGSize{0, 100}})
        EXPECT_FALSE(EffectImageThumbnailProvider::resizedImageAt(URL::fileURLWithPath(path), size))
            << size.width << "x" << size.height;
    // A width of 1/3 point is exactly one pixel, the smallest size accepted here. The height of 0
    // does no harm, since a wide image is fitted by its width.
    EXPECT_TRUE(EffectImageThumbnailProvider::resizedImageAt(URL::fileURLWithPath(path), {1.0 / 3, 0}));
    const std::string text = file("notes.png");
    std::ofstream(text) << "not an image";
    EXPECT_FALSE(EffectImageThumbnailProvider::resizedImageAt(URL::fileURLWithPath(text), {30, 30}));
    EXPECT_FALSE(EffectImageThumbnailProvider::resizedImageAt(URL::fileURLWithPath(file("missing.png")), {30, 30}));
}

TEST_F(StillImageProviderTests, TenWaitingTilesShareTheOneRedrawAtTheFirstSize) {
    const std::string path = file("still.png");
    testing::writePNG(path, 400, 200);
    auto provider = EffectImageThumbnailProvider::make(URL::fileURLWithPath(path));
    Recorder recorder;
    // The first request asks for 300 points and the nine that join it for 60, so the width checked
    // at the end tells which size the shared redraw used.
    for (int i = 0; i < 10; ++i)
        provider->fetchThumbnailsFor(boxed({CMTimeMake(i, 1)}), i == 0 ? CGSize{300, 300} : CGSize{60, 60},
                                     recorder.completion());
    EXPECT_TRUE(provider->isRequesting());
    // Nothing may arrive inside the calls; the answers come once runUntil lets the work finish.
    EXPECT_TRUE(recorder.deliveries.empty());
    ASSERT_TRUE(runUntil([&] { return recorder.deliveries.size() == 10; }));
    for (int i = 0; i < 10; ++i) {
        // Pointer equality proves that a single image was drawn and shared, which equal sizes
        // alone would not show. The time still differs per delivery, because each completion gets
        // the time it asked for.
        EXPECT_EQ(recorder.deliveries[i].image, recorder.deliveries[0].image);
        EXPECT_EQ(recorder.deliveries[i].time, CMTimeMake(i, 1));
        EXPECT_TRUE(recorder.deliveries[i].onMain);
    }
    EXPECT_EQ(recorder.deliveries[0].image->size().width, 300);
    EXPECT_FALSE(provider->isRequesting());
}

TEST_F(StillImageProviderTests, AFailedLoadKeepsItsCompletionsForTheNextSuccess) {
    const std::string path = file("late.png");
    auto provider = EffectImageThumbnailProvider::make(URL::fileURLWithPath(path));
    Recorder first, second;
    provider->fetchThumbnailsFor(boxed({CMTimeMake(1, 1)}), {30, 30}, first.completion());
    // The file does not exist yet, so this load ends without an image. The end of the request is
    // the only sign to wait for, as the completion is not called on failure.
    ASSERT_TRUE(runUntil([&] { return !provider->isRequesting(); }));
    EXPECT_TRUE(first.deliveries.empty());

    testing::writePNG(path, 20, 20);
    provider->fetchThumbnailsFor(boxed({CMTimeMake(2, 1)}), {30, 30}, second.completion());
    // The second fetch loads the file that now exists and also answers the completion left from
    // the first one, so both recorders get exactly one delivery.
    ASSERT_TRUE(runUntil([&] { return first.deliveries.size() == 1 && second.deliveries.size() == 1; }));

    // A zero size (the strip's default) loads nothing, answers nobody.
    Recorder zero;
    provider->fetchThumbnailsFor(boxed({CMTimeMake(3, 1)}), {0, 0}, zero.completion());
    ASSERT_TRUE(runUntil([&] { return !provider->isRequesting(); }));
    EXPECT_TRUE(zero.deliveries.empty());
}

TEST_F(StillImageProviderTests, TheCachingProviderAnswersEveryTimeAndSizeFromOneEntry) {
    const std::string path = file("cached.png");
    testing::writePNG(path, 400, 200);
    auto cache = EffectImageMemoryCache::make();
    auto chain = EffectImageCacheThumbnailProvider::make(EffectImageThumbnailProvider::make(URL::fileURLWithPath(path)), cache);
    Recorder recorder;
    chain->fetchThumbnailsFor(boxed({CMTimeMake(1, 1)}), {300, 300}, recorder.completion());
    EXPECT_TRUE(recorder.deliveries.empty());
    ASSERT_TRUE(runUntil([&] { return recorder.deliveries.size() == 1; }));
    // The cache entry is keyed by the URL's absolute string alone, with no size or time in the
    // key. That is why the later request for other times and {10, 10} points can hit it.
    EXPECT_EQ(cache->objectForKey(URL::fileURLWithPath(path).absoluteString()), recorder.deliveries[0].image);

    std::filesystem::remove(path);  // from now on only the cache can answer
    Recorder later;
    // A new provider for the same URL shares nothing with the first chain except the cache object.
    auto successor = EffectImageCacheThumbnailProvider::make(EffectImageThumbnailProvider::make(URL::fileURLWithPath(path)), cache);
    successor->fetchThumbnailsFor(boxed({CMTimeMake(7, 1), CMTimeMake(8, 1)}), {10, 10}, later.completion());
    ASSERT_EQ(later.deliveries.size(), 2u);  // inside the call
    EXPECT_EQ(later.deliveries[1].image, recorder.deliveries[0].image);
}

// A grey w × h JPEG carrying an EXIF block with the given orientation.
void writeJPEG(const std::string& path, int width, int height, uint16_t orientation) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    // A fatal assertion in a helper returns from the helper only, so the calling test goes on and
    // fails at its own check of the image.
    ASSERT_NE(out, nullptr);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    // "Exif\0\0", a little-endian TIFF header and one IFD entry: orientation (0x0112), SHORT.
    const uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0,
                            1, 0, 0, 0, static_cast<uint8_t>(orientation), 0, 0, 0, 0, 0, 0, 0};
    // libjpeg takes extra markers only after jpeg_start_compress and before the first scanline, so
    // this call cannot move.
    jpeg_write_marker(&info, JPEG_APP0 + 1, exif, sizeof exif);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3, 128);
    // The library advances next_scanline itself, and the same grey row is passed each time.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
}

TEST_F(StillImageProviderTests, ExifOrientationTurnsThePictureBeforeFitting) {
    struct Row {
        uint16_t orientation;
        CGSize fitted;
    };
    // The stored picture is 40 x 20. Orientations 6 and 8 are quarter turns, so it counts as 20 x
    // 40 and fits as 150 x 300; 1 and 3 keep it wide. Fitting before turning would give the wrong
    // longer side.
    for (const Row& row : {Row{1, {300, 150}}, Row{6, {150, 300}}, Row{8, {150, 300}}, Row{3, {300, 150}}}) {
        const std::string path = file("photo" + std::to_string(row.orientation) + ".jpg");
        writeJPEG(path, 40, 20, row.orientation);
        auto image = EffectImageThumbnailProvider::resizedImageAt(URL::fileURLWithPath(path), {300, 300});
        ASSERT_TRUE(image) << row.orientation;
        EXPECT_NEAR(image->size().width, row.fitted.width, 1e-9) << row.orientation;
        EXPECT_NEAR(image->size().height, row.fitted.height, 1e-9) << row.orientation;
    }
}

}  // namespace
}  // namespace vantrel
