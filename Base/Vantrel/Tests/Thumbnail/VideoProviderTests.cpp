/*
 * Drives video thumbnail providers that get their image generator from one registry, and checks
 * what they set on it and what their fetches deliver. Providers of the same file end up with the
 * same generator, so the tests look for settings or frames of one provider leaking into another. A
 * fetch returns before anything is delivered, so each test hands in a Recorder and runs the main
 * loop until the expected deliveries are in. The registry works on a queue the fixture also holds,
 * which lets a test stall it and decide how requests fall into batches.
 */
#include <gtest/gtest.h>

#include <future>

#include "Core/Tool/ThumbnailProvider/EffectVideoThumbnailProvider.h"
#include "ThumbnailTestSupport.h"

namespace vantrel {
namespace {

using platform::CMTime;
using platform::NSValue;

using platform::AVURLAsset;
using platform::CMTimeIdentical;
using platform::CMTimeMake;
using platform::DispatchQueue;
using platform::URL;
using testing::boxed;
using testing::Recorder;

class VideoProviderTests : public testing::ThumbnailFixture {
protected:
    std::shared_ptr<AVURLAsset> clip(const char* name) { return AVURLAsset::make(URL::fileURLWithPath(testing::mediaPath(name))); }
    std::shared_ptr<DispatchQueue> queue = DispatchQueue::make("test.providerQueue");
    // Declared after `queue` because members are initialised in order and this one is built from
    // it.
    std::shared_ptr<EffectAssetImageGenerator> registry = EffectAssetImageGenerator::make(queue);
};

TEST_F(VideoProviderTests, ANewProviderPutsItsSettingsOnTheSharedGenerator) {
    auto provider = EffectVideoThumbnailProvider::make(clip("v10s_gray.mp4"), registry);
    auto generator = provider->imageGenerator;
    EXPECT_TRUE(generator->appliesPreferredTrackTransform());
    EXPECT_EQ(generator->maximumSize(), (platform::CGSize{144, 144}));
    // Zero before and 1000/1000 after: a frame may come from up to one second past the requested
    // time, but not from before it.
    EXPECT_TRUE(CMTimeIdentical(generator->requestedTimeToleranceBefore(), CMTimeMake(0, 1000)));
    EXPECT_TRUE(CMTimeIdentical(generator->requestedTimeToleranceAfter(), CMTimeMake(1000, 1000)));
    EXPECT_EQ(provider->assetURL(), URL::fileURLWithPath(testing::mediaPath("v10s_gray.mp4")));

    // A second provider of the file shares the generator and puts the settings back.
    generator->setMaximumSize({10, 10});
    generator->setAppliesPreferredTrackTransform(false);
    auto second = EffectVideoThumbnailProvider::make(clip("v10s_gray.mp4"), registry);
    EXPECT_EQ(second->imageGenerator, generator);
    EXPECT_EQ(generator->maximumSize(), (platform::CGSize{144, 144}));
    EXPECT_TRUE(generator->appliesPreferredTrackTransform());
}

TEST_F(VideoProviderTests, FetchesSwitchTheSizeAndAnswerOnlyTheirOwnTimesLaterOnMain) {
    auto a = EffectVideoThumbnailProvider::make(clip("v10s_gray.mp4"), registry);
    auto b = EffectVideoThumbnailProvider::make(clip("v10s_gray.mp4"), registry);
    Recorder ra, rb;
    a->fetchThumbnailsFor(boxed({CMTimeMake(5, 10)}), {32, 32}, ra.completion());
    // The size lands on the shared generator during the call itself, so after b's fetch a's
    // generator reads 16 × 16 too.
    EXPECT_EQ(a->imageGenerator->maximumSize(), (platform::CGSize{32, 32}));
    b->fetchThumbnailsFor(boxed({CMTimeMake(15, 10), CMTimeMake(5, 10)}), {16, 16}, rb.completion());
    EXPECT_EQ(a->imageGenerator->maximumSize(), (platform::CGSize{16, 16}));
    EXPECT_TRUE(ra.deliveries.empty());  // never inside the call
    EXPECT_TRUE(rb.deliveries.empty());

    ASSERT_TRUE(runUntil([&] { return ra.deliveries.size() >= 1 && rb.deliveries.size() >= 2; }));
    // The condition is never met, so this just runs for 0.2 s and gives surplus deliveries time to
    // show. Both fetches ask for 5/10, so a frame made for b could wrongly reach a as a second
    // delivery.
    runUntil([] { return false; }, 0.2);
    ASSERT_EQ(ra.deliveries.size(), 1u);
    EXPECT_TRUE(CMTimeIdentical(ra.deliveries[0].time, CMTimeMake(5, 10)));
    EXPECT_TRUE(ra.deliveries[0].onMain);
    ASSERT_TRUE(ra.deliveries[0].image);
    // Only an upper bound: b's fetch has already switched the generator to 16, and either size
    // passes.
    EXPECT_LE(ra.deliveries[0].image->size().width, 32);
    ASSERT_EQ(rb.deliveries.size(), 2u);
    for (const auto& d : rb.deliveries) {
        EXPECT_TRUE(d.onMain);
        // b asked for 1.5 s before 0.5 s, and either order of arrival is accepted.
        EXPECT_TRUE(CMTimeIdentical(d.time, CMTimeMake(15, 10)) || CMTimeIdentical(d.time, CMTimeMake(5, 10)));
        ASSERT_TRUE(d.image);
        EXPECT_EQ(d.image->scale(), 1);
    }
}

TEST_F(VideoProviderTests, FramesOfOtherRequestersInTheSameBatchNeverReachAFetch) {
    auto busy = EffectVideoThumbnailProvider::make(clip("v10s_gray.mp4"), registry);
    auto a = EffectVideoThumbnailProvider::make(clip("v10s_gray.mp4"), registry);
    auto b = EffectVideoThumbnailProvider::make(clip("v10s_gray.mp4"), registry);
    // Hold the registry's queue so all three requests are handled back to back: the first
    // starts a batch, and the other two wait and go out together as the next one.
    std::promise<void> release;
    // A shared future can be copied into the queued lambda and waited on there; a plain one can
    // only be moved.
    auto released = release.get_future().share();
    queue->async([released] { released.wait(); });
    Recorder rBusy, ra, rb;
    const CMTime first = CMTimeMake(2, 1), mine = CMTimeMake(5, 10), theirs = CMTimeMake(15, 10);
    busy->fetchThumbnailsFor(boxed({first}), {32, 32}, rBusy.completion());
    a->fetchThumbnailsFor(boxed({mine}), {32, 32}, ra.completion());
    b->fetchThumbnailsFor(boxed({theirs}), {32, 32}, rb.completion());
    // Must come before the wait below: until then the registry's queue is blocked and no request
    // is handled.
    release.set_value();

    // The shared batch runs in ascending order, so once b has its 1.5 s frame every frame
    // of that batch has been offered to a as well.
    ASSERT_TRUE(runUntil([&] { return rBusy.deliveries.size() == 1 && ra.deliveries.size() >= 1 && rb.deliveries.size() >= 1; }));
    // Lets stray frames arrive before the exact counts are checked.
    runUntilIdle();
    ASSERT_EQ(ra.deliveries.size(), 1u);
    EXPECT_TRUE(CMTimeIdentical(ra.deliveries[0].time, mine));
    ASSERT_EQ(rb.deliveries.size(), 1u);
    EXPECT_TRUE(CMTimeIdentical(rb.deliveries[0].time, theirs));
    EXPECT_TRUE(CMTimeIdentical(rBusy.deliveries[0].time, first));
}

TEST_F(VideoProviderTests, AnUnreadableVideoAnswersWithoutImages) {
    auto provider = EffectVideoThumbnailProvider::make(clip("garbage.mp4"), registry);
    Recorder recorder;
    provider->fetchThumbnailsFor(boxed({CMTimeMake(0, 1), CMTimeMake(1, 1)}), {64, 64}, recorder.completion());
    // An empty request adds no delivery, so the total waited for is the two times of the first
    // fetch, each answered without an image.
    provider->fetchThumbnailsFor({}, {64, 64}, recorder.completion());
    ASSERT_TRUE(runUntil([&] { return recorder.deliveries.size() == 2; }));
    for (const auto& d : recorder.deliveries) EXPECT_FALSE(d.image);
}

}  // namespace
}  // namespace vantrel
