/*
 * Checks what an asset reports about media files: duration, tracks, readability and the state of
 * asynchronous loading. The values are read from the file on first need, and
 * MediaFile::openCount() is compared before and after to show that one open serves later questions
 * too, from several threads as well. A duration set by hand takes the place of the one in the
 * file.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "Platform/AVFoundation/AVURLAsset.h"
#include "Platform/AVFoundation/MediaFile.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace platform {
namespace {

URL clipURL(const std::string& name) {
    return URL::fileURLWithPath(std::string(PROJECT_SOURCE_DIR) + "/Base/Vantrel/Tests/Media/" + name);
}

TEST(AVURLAssetTests, DurationAndTracksComeFromTheFile) {
    auto asset = AVURLAsset::make(clipURL("v10s_gray.mp4"));
    // Plain equality would also accept 10/1, so CMTimeIdentical is needed to check the timescale
    // as well.
    EXPECT_TRUE(CMTimeIdentical(asset->duration(), CMTimeMake(102400, 10240)));  // the stream's own timescale
    ASSERT_EQ(asset->tracks().size(), 1u);
    auto video = asset->tracksWithMediaType(AVMediaTypeVideo);
    ASSERT_EQ(video.size(), 1u);
    EXPECT_TRUE(asset->tracksWithMediaType(AVMediaTypeAudio).empty());
    EXPECT_EQ(video[0]->trackID(), 1);
    EXPECT_EQ(video[0]->naturalSize(), (CGSize{64, 36}));
    EXPECT_TRUE(video[0]->preferredTransform().isIdentity());
    ASSERT_EQ(video[0]->formatDescriptions().size(), 1u);
    EXPECT_EQ(CMFormatDescriptionGetMediaType(video[0]->formatDescriptions()[0]), kCMMediaType_Video);
    EXPECT_EQ(video[0]->formatDescriptions()[0]->mediaSubType(), 0x61766331u);  // 'avc1'
    EXPECT_TRUE(asset->isReadable());

    // The display matrix of the turned clip: a quarter turn, the natural size unturned.
    auto turned = AVURLAsset::make(clipURL("mark_rot90.mp4"))->tracksWithMediaType(AVMediaTypeVideo);
    ASSERT_EQ(turned.size(), 1u);
    const CGAffineTransform t = turned[0]->preferredTransform();
    // Zeros on the diagonal and ±1 beside it make a quarter turn; the absolute values leave its
    // direction open.
    EXPECT_EQ(t.a, 0);
    EXPECT_EQ(t.d, 0);
    EXPECT_EQ(std::abs(t.b), 1);
    EXPECT_EQ(std::abs(t.c), 1);
    EXPECT_EQ(turned[0]->naturalSize(), (CGSize{64, 36}));
}

TEST(AVURLAssetTests, PreciseDurationCountsThePacketsWhereTheContainerOnlyEstimates) {
    auto precise = AVURLAsset::make(clipURL("tone.aac"), {{AVURLAssetPreferPreciseDurationAndTimingKey, true}});
    EXPECT_TRUE(precise->prefersPreciseDurationAndTiming());
    // 17 × 1024 is 17408 samples, or 2.176 s at 8000 per second.
    EXPECT_EQ(precise->duration(), CMTimeMake(17 * 1024, 8000));  // 17 packets of 1024 samples
    auto estimate = AVURLAsset::make(clipURL("tone.aac"));
    EXPECT_TRUE(estimate->duration().isNumeric());
    // If the two were equal, the clip would not show that the option changes anything.
    EXPECT_NE(estimate->duration(), precise->duration());
    auto audio = precise->tracksWithMediaType(AVMediaTypeAudio);
    ASSERT_EQ(audio.size(), 1u);
    const AudioStreamBasicDescription* asbd = CMAudioFormatDescriptionGetStreamBasicDescription(audio[0]->formatDescriptions()[0]);
    ASSERT_NE(asbd, nullptr);
    EXPECT_EQ(asbd->mSampleRate, 8000);
    EXPECT_EQ(asbd->mChannelsPerFrame, 1u);
}

TEST(AVURLAssetTests, TheFileOpensOnceWhoeverAsksFirst) {
    auto asset = AVURLAsset::make(clipURL("mark.mp4"));
    // The counter is not tied to one asset, so only the difference across this test is checked.
    const int64_t before = media::MediaFile::openCount();
    std::vector<std::thread> threads;
    std::atomic<int> readable{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            // i = 0, 3 and 6 ask for the duration, 1, 4 and 7 for the tracks, 2 and 5 for
            // readability, hence the 2 expected below.
            if (i % 3 == 0) (void)asset->duration();
            else if (i % 3 == 1) (void)asset->tracks();
            else readable += asset->isReadable() ? 1 : 0;
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(readable.load(), 2);
    (void)asset->duration();
    EXPECT_EQ(media::MediaFile::openCount() - before, 1);
}

TEST(AVURLAssetTests, LoadingValuesCallsBackOnceAfterEveryKeySettled) {
    struct Case {
        URL url;
        AVKeyValueStatus status;
        bool opens;
    };
    // The last column tells whether an open is counted: the damaged and the missing file count as
    // one each although loading fails, the network URL as none.
    const std::vector<Case> cases = {
        {clipURL("v10s_gray.mp4"), AVKeyValueStatus::loaded, true},
        {clipURL("garbage.mp4"), AVKeyValueStatus::failed, true},
        {clipURL("missing.mp4"), AVKeyValueStatus::failed, true},
        {*URL::make("http://127.0.0.1:9/clip.mp4"), AVKeyValueStatus::failed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.absoluteString());
        auto asset = AVURLAsset::make(c.url);
        EXPECT_EQ(asset->statusOfValueForKey("duration", nullptr), AVKeyValueStatus::unknown);
        const int64_t before = media::MediaFile::openCount();
        std::promise<bool> called;
        std::atomic<int> calls{0};
        asset->loadValuesAsynchronouslyForKeys({"duration", "tracks"}, [&] {
            // Only the first call sets the promise, since a second set_value() throws; further
            // calls still raise the counter, which is checked at the end.
            if (++calls == 1) called.set_value(isMainThread());
        });
        auto future = called.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        // The future holds isMainThread() as seen in the callback, so false means it ran on
        // another thread.
        EXPECT_FALSE(future.get());
        NSError error;
        // This call also fills in the error that the failed cases examine below.
        EXPECT_EQ(asset->statusOfValueForKey("duration", &error), c.status);
        EXPECT_EQ(asset->statusOfValueForKey("tracks", nullptr), c.status);
        if (c.status == AVKeyValueStatus::failed) {
            EXPECT_EQ(error.domain(), AVFoundationErrorDomain);
            EXPECT_LT(error.code(), 0);
            EXPECT_FALSE(error.localizedDescription().empty());
            EXPECT_FALSE(asset->isReadable());
            EXPECT_TRUE(asset->duration().isInvalid());
        }
        EXPECT_EQ(media::MediaFile::openCount() - before, c.opens ? 1 : 0);
        EXPECT_EQ(calls.load(), 1);
    }
}

TEST(AVURLAssetTests, ASetDurationWinsOverTheFile) {
    auto asset = AVURLAsset::make(clipURL("v10s_gray.mp4"));
    asset->setDuration(CMTimeMake(3, 2));
    // The file itself lasts 10 s, so 1.5 s can only be the value set; the tracks are still read
    // from the file.
    EXPECT_EQ(asset->duration(), CMTimeMake(3, 2));
    EXPECT_EQ(asset->statusOfValueForKey("duration", nullptr), AVKeyValueStatus::loaded);
    EXPECT_EQ(asset->tracks().size(), 1u);
}

}  // namespace
}  // namespace platform
