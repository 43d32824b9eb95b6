/*
 * Covers GIF thumbnails from the pure rules up to fetches on files that the tests write
 * themselves. A fetch loads the frame delays if they are not known yet, maps the requested times
 * to frame indexes and decodes those frames in the background. Requests for a frame already being
 * decoded share its result. A time that maps to no frame gets no call at all, whereas a frame that
 * cannot be produced is answered without an image, so the tests wait a little longer wherever they
 * expect silence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "Core/Tool/ThumbnailProvider/EffectGIFThumbnailProvider.h"
#include "ThumbnailTestSupport.h"

namespace vantrel {
namespace {

using platform::CMTime;
using platform::NSValue;

using platform::CGImagePropertyDictionary;
using platform::CMTimeMake;
using platform::CMTimeMakeWithSeconds;
using platform::URL;
using testing::boxed;
using testing::GifFrame;
using testing::Recorder;

// The delays add up to frame ends at 0.25, 0.75 and 1.0 s, and a time on a boundary belongs to the
// next frame: 0.7 gives 1 and 0.75 gives 2. From the last end on there is no frame, and negative
// times count as the first. Quarters are exact in floats, so the boundary rows do not hang on
// rounding.
TEST(GIFFrameRules, TimesMapToTheFrameShownWithoutWrapping) {
    const std::vector<float> delays = {0.25f, 0.5f, 0.25f};
    struct Row {
        float seconds;
        std::optional<int64_t> index;
    };
    for (const Row& row : {Row{0, 0}, Row{0.2f, 0}, Row{0.25f, 1}, Row{0.7f, 1}, Row{0.75f, 2}, Row{-0.5f, 0},
                           Row{1.0f, std::nullopt}, Row{2.0f, std::nullopt}, Row{NAN, std::nullopt}})
        EXPECT_EQ(EffectGIFThumbnailProvider::frameIndexForTime(delays, row.seconds), row.index) << row.seconds;
    EXPECT_EQ(EffectGIFThumbnailProvider::frameIndexForTime({}, 0), std::nullopt);
    // A negative time yields index 0 even when there are no frames, so callers must cope with an
    // index that has no picture behind it.
    EXPECT_EQ(EffectGIFThumbnailProvider::frameIndexForTime({}, -1), 0);
}

// The unclamped value decides first. If it is missing or no number, the result is 0.1 whatever the
// other entry says. If it is zero, the clamped delay is used when positive, else 0.1. A small
// positive value such as 0.02 is kept and not raised.
TEST(GIFFrameRules, DelaysPreferAPositiveUnclampedValue) {
    using D = CGImagePropertyDictionary;
    const char* u = platform::kCGImagePropertyGIFUnclampedDelayTime;
    const char* d = platform::kCGImagePropertyGIFDelayTime;
    struct Row {
        std::optional<D> gif;
        float delay;
    };
    const std::vector<Row> rows = {
        {std::nullopt, 0.1f},
        {D{}, 0.1f},
        {D{{u, 0.0}, {d, 0.1}}, 0.1f},
        {D{{u, 0.02}, {d, 0.1}}, 0.02f},
        {D{{u, 0.0}, {d, 0.5}}, 0.5f},
        {D{{u, 0.0}, {d, 0.0}}, 0.1f},
        {D{{d, 0.5}}, 0.1f},                           // no unclamped value
        {D{{u, std::string("fast")}, {d, 0.5}}, 0.1f},  // not a number
        {D{{u, 0.0}, {d, std::string("x")}}, 0.1f},
        {D{{u, 2.5}}, 2.5f},
    };
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_FLOAT_EQ(EffectGIFThumbnailProvider::singleFrameTimeProperties(rows[i].gif), rows[i].delay) << i;
}

class GIFProviderTests : public testing::ThumbnailFixture {
protected:
    // The last number of a frame is its delay in hundredths of a second, giving 0.25, 0.5 and 0.25
    // s. The third selects the colour: 1 shows up as red and 2 as green in the pixel checks.
    std::shared_ptr<EffectGIFThumbnailProvider> threeFrames(int width = 200, int height = 100) {
        const std::string path = file("three.gif");
        testing::writeGIF(path, width, height,
                          {GifFrame{width, height, 1, 25}, GifFrame{width, height, 2, 50}, GifFrame{width, height, 3, 25}});
        return EffectGIFThumbnailProvider::make(URL::fileURLWithPath(path));
    }
};

TEST_F(GIFProviderTests, TimesOfOneFrameShareOneDecodeAndGetTheirOwnTimes) {
    auto provider = threeFrames();
    EXPECT_EQ(provider->fetchingQueue->label(), "com.Vantrel.gifThumbnails");
    Recorder recorder;
    // Both times fall in frame 0, which lasts until 0.25 s.
    const CMTime a = CMTimeMakeWithSeconds(0.1, 1000), b = CMTimeMakeWithSeconds(0.2, 1000);
    provider->fetchThumbnailsFor(boxed({a, b, CMTimeMake(1, 1), CMTimeMake(2, 1)}), {60, 60}, recorder.completion());
    EXPECT_TRUE(recorder.deliveries.empty());  // always after the call
    // The delays are available as soon as the call returns, although no picture has been delivered
    // yet.
    ASSERT_TRUE(provider->gifFrameTimes());
    EXPECT_EQ(*provider->gifFrameTimes(), (std::vector<float>{0.25f, 0.5f, 0.25f}));
    // Frame 1 asked while frame 0 decodes, at another size: decoded next, at the first size.
    Recorder second;
    provider->fetchThumbnailsFor(boxed({CMTimeMakeWithSeconds(0.7, 1000)}), {30, 30}, second.completion());
    ASSERT_TRUE(runUntil([&] { return recorder.deliveries.size() == 2 && second.deliveries.size() == 1; }));
    // The condition never holds, so this just runs for 0.1 s and gives unwanted extra deliveries
    // time to show up.
    runUntil([] { return false; }, 0.1);
    ASSERT_EQ(recorder.deliveries.size(), 2u);  // 1 s and 2 s lie past the end: no call
    EXPECT_TRUE(platform::CMTimeIdentical(recorder.deliveries[0].time, a));
    EXPECT_TRUE(platform::CMTimeIdentical(recorder.deliveries[1].time, b));
    // The same image object, not two equal ones: the frame was decoded once for both times.
    EXPECT_EQ(recorder.deliveries[0].image, recorder.deliveries[1].image);
    ASSERT_TRUE(recorder.deliveries[0].image);
    // The 200 × 100 frame is scaled by 60 / 200, giving 60 × 30 points, which at scale 3 is 180 ×
    // 90 pixels.
    EXPECT_EQ(recorder.deliveries[0].image->size().width, 60);
    EXPECT_EQ(recorder.deliveries[0].image->size().height, 30);
    EXPECT_EQ(recorder.deliveries[0].image->scale(), 3);
    EXPECT_EQ(*recorder.deliveries[0].image->cgImage().pixelAt(10, 10), (platform::CGImage::Pixel{255, 0, 0, 255}));
    ASSERT_TRUE(second.deliveries[0].image);
    // 60 and not the requested 30, since the size of the fetch already under way applies.
    EXPECT_EQ(second.deliveries[0].image->size().width, 60);
    EXPECT_EQ(*second.deliveries[0].image->cgImage().pixelAt(10, 10), (platform::CGImage::Pixel{0, 255, 0, 255}));
}

// The longer side is brought to 60 and the other follows in proportion, so a 100 × 200 picture
// becomes 30 × 60.
TEST_F(GIFProviderTests, FramesAreFittedByTheirLongerSide) {
    struct Row {
        int w, h;
        double fw, fh;
    };
    for (const Row& row : {Row{200, 100, 60, 30}, Row{100, 200, 30, 60}, Row{100, 100, 60, 60}}) {
        auto image = EffectGIFThumbnailProvider::resizeImageImage(testing::solidImage(row.w, row.h), {60, 60});
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size().width, row.fw);
        EXPECT_EQ(image->size().height, row.fh);
    }
    // A target of zero or NaN leaves no usable size, and the result is null instead of an empty
    // picture.
    EXPECT_FALSE(EffectGIFThumbnailProvider::resizeImageImage(testing::solidImage(10, 10), {0, 0}));
    EXPECT_FALSE(EffectGIFThumbnailProvider::resizeImageImage(testing::solidImage(10, 10), {NAN, NAN}));
}

// The completion is still called, so a requester counting its answers is not left waiting.
TEST_F(GIFProviderTests, AZeroSizeAnswersWithoutImage) {
    auto provider = threeFrames();
    Recorder recorder;
    provider->fetchThumbnailsFor(boxed({CMTimeMake(0, 1)}), {0, 0}, recorder.completion());
    ASSERT_TRUE(runUntil([&] { return recorder.deliveries.size() == 1; }));
    EXPECT_FALSE(recorder.deliveries[0].image);
}

TEST_F(GIFProviderTests, AGifWithoutFramesAnswersOnlyNegativeTimesWithoutImage) {
    const std::string path = file("empty.gif");
    testing::writeGIF(path, 4, 4, {});
    auto provider = EffectGIFThumbnailProvider::make(URL::fileURLWithPath(path));
    Recorder recorder;
    // With no delays, 0 s and 1 s map to no frame and stay silent. The time of −1/2 s maps to
    // index 0, which cannot be decoded, and so it is the one that gets an answer.
    provider->fetchThumbnailsFor(boxed({CMTimeMake(0, 1), CMTimeMake(-1, 2), CMTimeMake(1, 1)}), {60, 60},
                                 recorder.completion());
    ASSERT_TRUE(runUntil([&] { return recorder.deliveries.size() == 1; }));
    runUntil([] { return false; }, 0.1);
    ASSERT_EQ(recorder.deliveries.size(), 1u);
    EXPECT_EQ(recorder.deliveries[0].time, CMTimeMake(-1, 2));
    EXPECT_FALSE(recorder.deliveries[0].image);
}

TEST_F(GIFProviderTests, AnUnreadableFileIsTriedAgainOnTheNextFetch) {
    const std::string path = file("later.gif");
    // Starts with a GIF signature but holds no frames behind it.
    std::ofstream(path) << "GIF89a but not really";
    auto provider = EffectGIFThumbnailProvider::make(URL::fileURLWithPath(path));
    Recorder recorder;
    provider->fetchThumbnailsFor(boxed({CMTimeMake(0, 1)}), {60, 60}, recorder.completion());
    runUntil([] { return false; }, 0.1);
    EXPECT_TRUE(recorder.deliveries.empty());
    // A failed read leaves the delays unset and is not remembered as an empty list, which is what
    // lets the next fetch read the file again.
    EXPECT_FALSE(provider->gifFrameTimes());

    // Written to the same path, so the existing provider finds a good file without being
    // recreated.
    testing::writeGIF(path, 8, 8, {GifFrame{8, 8, 3, 10}});
    provider->fetchThumbnailsFor(boxed({CMTimeMake(0, 1)}), {60, 60}, recorder.completion());
    ASSERT_TRUE(runUntil([&] { return recorder.deliveries.size() == 1; }));
    EXPECT_TRUE(recorder.deliveries[0].image);
}

}  // namespace
}  // namespace vantrel
