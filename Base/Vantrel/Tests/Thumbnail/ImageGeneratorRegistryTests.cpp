/*
 * Tests the registry that keeps one frame generator per asset file and feeds it requests in
 * batches. A request to an idle generator starts a batch; while that runs, new times gather for
 * the next one, which starts when the running batch has had an answer for each of its times. A
 * hand-operated generator lets the tests decide when frames arrive, and a recorder notes what each
 * requester received. Requests and answers are handled on the registry's queue, so the tests flush
 * it before they look, and the recorded data is guarded by mutexes.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "Core/Tool/ThumbnailProvider/EffectAssetImageGenerator.h"
#include "ThumbnailTestSupport.h"

namespace vantrel {
namespace {

using platform::CMTime;
using platform::NSValue;

using platform::AVAssetImageGenerator;
using platform::AVURLAsset;
using platform::CMTimeIdentical;
using platform::CMTimeMake;
using platform::DispatchQueue;
using platform::URL;
using testing::boxed;

// A frame generator that records its batches and answers only when the test says.
class HandGenerator : public AVAssetImageGenerator {
public:
    explicit HandGenerator(std::shared_ptr<platform::AVAsset> asset) : AVAssetImageGenerator(std::move(asset)) {}
    // Stores the handler without calling it, so the batch counts as running until the test has
    // answered its times.
    void generateCGImagesAsynchronouslyForTimes(const std::vector<NSValue>& times, CompletionHandler handler) override {
        std::lock_guard<std::mutex> lock(mutex);
        batches.push_back({times, std::move(handler)});
    }
    void cancelAllCGImageGeneration() override { ++cancels; }

    // Answers one time of a batch, with a 1 × 1 picture or none.
    void answer(size_t batch, const CMTime& time, bool withImage = true) {
        // The handler is copied out and called without the lock. If it led straight to the next
        // batch, generateCGImagesAsynchronouslyForTimes would lock the same mutex again and hang.
        // An index for a batch that was never started throws in at().
        CompletionHandler handler;
        {
            std::lock_guard<std::mutex> lock(mutex);
            handler = batches.at(batch).handler;
        }
        std::optional<platform::CGImage> picture;
        if (withImage) picture = testing::solidImage(1, 1)->cgImage();
        handler(time, picture, time,
                withImage ? platform::AVAssetImageGeneratorResult::succeeded : platform::AVAssetImageGeneratorResult::failed,
                std::nullopt);
    }
    // Returns copies, so a test can compare the times without holding the lock.
    std::vector<std::vector<NSValue>> batchTimes() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::vector<NSValue>> result;
        for (const auto& b : batches) result.push_back(b.times);
        return result;
    }

    std::mutex mutex;
    struct Batch {
        std::vector<NSValue> times;
        CompletionHandler handler;
    };
    std::vector<Batch> batches;
    // Atomic because it is changed and read without the mutex.
    std::atomic<int> cancels{0};
};

// What the completions saw, on the registry's queue.
struct Seen {
    std::mutex mutex;
    std::map<int, std::vector<CMTime>> byRequester;
    // The returned callback keeps a bare pointer to this object, which must therefore outlive any
    // request that can still be answered.
    EffectAssetImageGenerator::Completion completion(int requester) {
        return [this, requester](const CMTime& time, std::shared_ptr<const platform::UIImage>) {
            std::lock_guard<std::mutex> lock(mutex);
            byRequester[requester].push_back(time);
        };
    }
    // A requester that was never called back yields an empty list.
    std::vector<CMTime> of(int requester) {
        std::lock_guard<std::mutex> lock(mutex);
        return byRequester[requester];
    }
};

class ImageGeneratorRegistryTests : public testing::ThumbnailFixture {
protected:
    void SetUp() override {
        ThumbnailFixture::SetUp();
        queue = DispatchQueue::make("test.providerQueue");
        registry = EffectAssetImageGenerator::make(queue);
        // Has to be set before the first generator is created. It also makes the downcast below
        // valid, since generators from this registry are then of the hand-operated kind.
        registry->setGeneratorMaker([](const std::shared_ptr<AVURLAsset>& asset) {
            return std::static_pointer_cast<AVAssetImageGenerator>(platform::make<HandGenerator>(asset));
        });
        hand = std::static_pointer_cast<HandGenerator>(registry->createImageGeneratorAsset(asset()));
    }
    // Builds a new asset object on each call, so generators can be matched by file and not by
    // object identity.
    std::shared_ptr<AVURLAsset> asset() const { return AVURLAsset::make(URL::fileURLWithPath("/media/a.mp4")); }
    // The second pass covers blocks that were queued by blocks of the first.
    void flush() {
        queue->sync([] {});
        queue->sync([] {});
    }
    // Times in tenths of a second: t(3) is 3/10 s.
    CMTime t(int64_t tenths) const { return CMTimeMake(tenths, 10); }

    std::shared_ptr<DispatchQueue> queue;
    std::shared_ptr<EffectAssetImageGenerator> registry;
    std::shared_ptr<HandGenerator> hand;
    Seen seen;
};

TEST_F(ImageGeneratorRegistryTests, OneGeneratorPerFileWithZeroTolerances) {
    auto again = registry->createImageGeneratorAsset(asset());  // another asset object, same file
    EXPECT_EQ(again, hand);
    EXPECT_NE(registry->createImageGeneratorAsset(AVURLAsset::make(URL::fileURLWithPath("/media/b.mp4"))), hand);
    // Zero tolerance on both sides asks for the frame at exactly the requested time, not a nearby
    // one that is cheaper to decode.
    EXPECT_EQ(hand->requestedTimeToleranceBefore(), CMTime::zero());
    EXPECT_EQ(hand->requestedTimeToleranceAfter(), CMTime::zero());
}

TEST_F(ImageGeneratorRegistryTests, RequestsDuringABatchBecomeOneNextBatch) {
    registry->requestImagesAsynchronouslyGenerator(hand, boxed({t(1)}), seen.completion(0));
    flush();
    ASSERT_EQ(hand->batchTimes().size(), 1u);
    // Ten requesters with one time each, all arriving while t(1) is unanswered, so nothing new may
    // start yet.
    for (int i = 2; i <= 11; ++i) registry->requestImagesAsynchronouslyGenerator(hand, boxed({t(i)}), seen.completion(i));
    registry->requestImagesAsynchronouslyGenerator(hand, boxed({t(2)}), seen.completion(12));  // already waiting
    flush();
    EXPECT_EQ(hand->batchTimes().size(), 1u);

    // Answers the sole time of the first batch, which ends it and lets the waiting times go out
    // together. There are ten of them and not eleven, because t(2) was requested twice.
    hand->answer(0, t(1));
    flush();
    const auto batches = hand->batchTimes();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1].size(), 10u);
    EXPECT_EQ(seen.of(0).size(), 1u);

    // Odd times fail. A failure counts as an answer too, or the batch would never reach its ten
    // and the generator would stay busy.
    for (int i = 2; i <= 11; ++i) hand->answer(1, t(i), i % 2 == 0);
    flush();
    // Every completion of the batch sees every frame of it, whoever asked; the first
    // requester's part ended with its own batch.
    for (int r = 2; r <= 12; ++r) EXPECT_EQ(seen.of(r).size(), 10u) << r;
    EXPECT_EQ(seen.of(0).size(), 1u);
    EXPECT_EQ(hand->batchTimes().size(), 2u);  // idle again
}

TEST_F(ImageGeneratorRegistryTests, ATimeTheRunningBatchProducesIsHandedOverNotGeneratedAgain) {
    registry->requestImagesAsynchronouslyGenerator(hand, boxed({t(1), t(2)}), seen.completion(0));
    flush();
    // t(1) is already being generated and not yet answered, so this requester is attached to that
    // time instead of queueing it again.
    registry->requestImagesAsynchronouslyGenerator(hand, boxed({t(1)}), seen.completion(1));
    flush();
    hand->answer(0, t(1));
    hand->answer(0, t(2));
    flush();
    EXPECT_EQ(hand->batchTimes().size(), 1u);
    const auto second = seen.of(1);
    // Just t(1) arrives: someone who joins a running batch gets the times asked for, unlike the
    // batch's own requesters, who see all of its frames.
    ASSERT_EQ(second.size(), 1u);
    EXPECT_TRUE(CMTimeIdentical(second[0], t(1)));
    EXPECT_EQ(seen.of(0).size(), 2u);

    // Boxed identity: 1/2 and 2/4 are two requests.
    registry->requestImagesAsynchronouslyGenerator(hand, boxed({CMTimeMake(1, 2), CMTimeMake(2, 4)}), seen.completion(2));
    flush();
    ASSERT_EQ(hand->batchTimes().size(), 2u);
    EXPECT_EQ(hand->batchTimes()[1].size(), 2u);
}

TEST_F(ImageGeneratorRegistryTests, EmptyRequestsDoNothingAndStrangersAreAdopted) {
    // No batch is started for an empty list, as no answer would ever come to end it.
    registry->requestImagesAsynchronouslyGenerator(hand, {}, seen.completion(0));
    flush();
    EXPECT_TRUE(hand->batchTimes().empty());

    // This generator was not created through the registry, yet requests for it run and finish in
    // the same way.
    auto stranger = platform::make<HandGenerator>(AVURLAsset::make(URL::fileURLWithPath("/media/unregistered.mp4")));
    registry->requestImagesAsynchronouslyGenerator(stranger, boxed({t(3)}), seen.completion(1));
    flush();
    ASSERT_EQ(stranger->batchTimes().size(), 1u);
    stranger->answer(0, t(3), false);
    flush();
    EXPECT_EQ(seen.of(1).size(), 1u);
}

TEST_F(ImageGeneratorRegistryTests, DestroyingTheRegistryCancelsItsGenerators) {
    registry->requestImagesAsynchronouslyGenerator(hand, boxed({t(1)}), seen.completion(0));
    // Makes sure that the batch is running before the registry goes away.
    flush();
    registry.reset();
    EXPECT_EQ(hand->cancels.load(), 1);
    // The generator still holds the batch's handler, so calling it must do no harm once the
    // registry is destroyed, and the frame is not passed on.
    hand->answer(0, t(1));  // a late frame finds nobody
    flush();
    EXPECT_TRUE(seen.of(0).empty());
}

TEST_F(ImageGeneratorRegistryTests, RealGeneratorFailuresStillEndEveryBatch) {
    auto real = EffectAssetImageGenerator::make(queue);
    for (const char* clip : {"garbage.mp4", "truncated.mp4", "v10s_gray.mp4"}) {
        SCOPED_TRACE(clip);
        auto generator = real->createImageGeneratorAsset(AVURLAsset::make(URL::fileURLWithPath(testing::mediaPath(clip))));
        // These locals are captured by reference. Waiting for two and then three answers ensures
        // that the callbacks have come in before the scope ends.
        std::mutex mutex;
        std::vector<bool> images;
        auto record = [&](const CMTime&, std::shared_ptr<const platform::UIImage> image) {
            std::lock_guard<std::mutex> lock(mutex);
            images.push_back(image != nullptr);
        };
        // Times past the end (and, for the bad files, every time) fail; the batch ends and
        // the next one runs.
        real->requestImagesAsynchronouslyGenerator(generator, boxed({CMTimeMake(20, 1), CMTimeMake(30, 1)}), record);
        ASSERT_TRUE(runUntil([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return images.size() == 2;
        }));
        // Can be answered only if the failed batch before it was properly closed; otherwise this
        // time would wait forever.
        real->requestImagesAsynchronouslyGenerator(generator, boxed({CMTimeMake(1, 1)}), record);
        ASSERT_TRUE(runUntil([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return images.size() == 3;
        }));
        std::lock_guard<std::mutex> lock(mutex);
        // The first two entries belong to the failed batch and the third to the next one, since
        // batches do not overlap. Only the intact clip has a frame at 1 s.
        EXPECT_FALSE(images[0]);
        EXPECT_FALSE(images[1]);
        EXPECT_EQ(images[2], std::string(clip) == "v10s_gray.mp4");
    }
}

}  // namespace
}  // namespace vantrel
