/*
 * Checks the image generator against small clips whose frames can be told apart by their grey or
 * by a white box. A test builds a generator, queues a batch of times and lets an Answers object
 * collect the handler calls made on the worker thread; waitFor() then hands a copy to the test
 * thread for checking. An Answers object must outlive the calls of its batch, because its handler
 * points back to it. The size rules are also tested directly, without a clip.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "Platform/AVFoundation/AVAssetImageGenerator.h"
#include "Platform/AVFoundation/AVURLAsset.h"
#include "Platform/AVFoundation/VideoFrameDecoder.h"
#include "Platform/Testing/PlatformTestFixture.h"

namespace platform {
namespace {

std::string clip(const std::string& name) { return std::string(PROJECT_SOURCE_DIR) + "/Base/Vantrel/Tests/Media/" + name; }

// Frame n of v10s_gray.mp4 has luma 20 + 2n; the grey that comes back is within 1 of it.
bool showsFrame(const CGImage& image, int n) {
    // Frame 3 is expected at 26 and passes from 25 to 27, so a picture with the exact grey matches
    // one frame only.
    const auto pixel = image.pixelAt(image.width() / 2, image.height() / 2);
    return std::abs(int{pixel->g} - (20 + 2 * n)) <= 1;
}

struct Answer {
    CMTime requested;
    std::optional<CGImage> image;
    CMTime actual;
    AVAssetImageGeneratorResult result;
    std::optional<NSError> error;
};

// Collects handler calls from the worker thread.
class Answers {
public:
    AVAssetImageGenerator::CompletionHandler handler() {
        return [this](CMTime requested, std::optional<CGImage> image, CMTime actual, AVAssetImageGeneratorResult result,
                      std::optional<NSError> error) {
            std::lock_guard<std::mutex> lock(mutex_);
            answers_.push_back(Answer{requested, std::move(image), actual, result, std::move(error)});
            changed_.notify_all();
        };
    }
    // Waits (bounded) for `count` answers, then a moment more to catch extra ones.
    std::vector<Answer> waitFor(size_t count) {
        // The lock covers the returned copy too, so no answer is added while the list is being
        // copied. After a timeout the list is shorter than `count`, hence the size checks in the
        // tests.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(60), [&] { return answers_.size() >= count; });
        // Ends early if a surplus answer comes; for a count of 2, a third answer within 50 ms
        // makes the size 3 and fails the caller's check.
        changed_.wait_for(lock, std::chrono::milliseconds(50), [&] { return answers_.size() > count; });
        return answers_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Answer> answers_;
};

std::vector<NSValue> boxed(std::initializer_list<CMTime> times) {
    std::vector<NSValue> values;
    for (const auto& t : times) values.emplace_back(t);
    return values;
}

// Sets both tolerances explicitly, since the defaults are infinite and would let a request for one
// frame be met by another.
std::shared_ptr<AVAssetImageGenerator> generatorFor(const std::string& path, CMTime before, CMTime after) {
    auto generator = AVAssetImageGenerator::make(AVURLAsset::make(URL::fileURLWithPath(path)));
    generator->setRequestedTimeToleranceBefore(before);
    generator->setRequestedTimeToleranceAfter(after);
    return generator;
}

class AVAssetImageGeneratorTests : public PlatformTestFixture {};

TEST_F(AVAssetImageGeneratorTests, EveryRequestedTimeIsAnsweredOnceEvenWhenNothingCanBeMade) {
    struct Case {
        std::string path;
        std::vector<NSValue> times;
    };
    // The first three cases fail because of the file, the fourth because of its times. The good
    // clip's last frame, 99, shows from 9.9 s up to 10 s, so with no tolerance 10 s is already
    // past the end.
    const std::vector<Case> cases = {
        {clip("garbage.mp4"), boxed({CMTimeMake(0, 1), CMTimeMake(1, 1)})},
        {clip("truncated.mp4"), boxed({CMTimeMake(0, 1), CMTimeMake(1, 2), CMTimeMake(3, 1)})},
        {rootFolder() + "/missing.mp4", boxed({CMTimeMake(0, 1)})},
        {clip("v10s_gray.mp4"), boxed({CMTimeMake(10, 1), CMTimeMake(50, 1), CMTime::invalid(), CMTime::indefinite()})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto generator = generatorFor(c.path, CMTime::zero(), CMTime::zero());
        Answers answers;
        generator->generateCGImagesAsynchronouslyForTimes(c.times, answers.handler());
        const auto got = answers.waitFor(c.times.size());
        ASSERT_EQ(got.size(), c.times.size());
        for (const auto& answer : got) {
            EXPECT_EQ(answer.result, AVAssetImageGeneratorResult::failed);
            EXPECT_FALSE(answer.image);
            ASSERT_TRUE(answer.error);
            EXPECT_EQ(answer.error->domain(), AVFoundationErrorDomain);
            EXPECT_FALSE(answer.error->description().empty());
        }

        // The generator still serves a later batch.
        Answers later;
        generator->generateCGImagesAsynchronouslyForTimes(boxed({CMTimeMake(2, 1)}), later.handler());
        // Only the number of answers is checked: the good clip has a frame at 2 s, the missing
        // file has none.
        EXPECT_EQ(later.waitFor(1).size(), 1u);
    }
}

TEST_F(AVAssetImageGeneratorTests, ZeroToleranceGivesTheFrameShowingAtTheTime) {
    for (const std::string name : {"v10s_gray.mp4", "v10s_gop5.mp4"}) {
        SCOPED_TRACE(name);
        auto generator = generatorFor(clip(name), CMTime::zero(), CMTime::zero());
        // Frame n shows from n/10 s up to but not including (n + 1)/10 s: 0.35 s falls in frame 3,
        // 3.99 s in frame 39 and 9.999 s in frame 99. The rows are not in time order, which gives
        // the order check at the end its meaning.
        const std::vector<std::pair<CMTime, int>> table = {
            {CMTimeMake(0, 1), 0},     {CMTimeMake(35, 100), 3},  {CMTimeMake(4, 10), 4},
            {CMTimeMake(399, 100), 39}, {CMTimeMake(2, 1), 20},   {CMTimeMake(995, 100), 99},
            {CMTimeMake(9999, 1000), 99}, {CMTimeMake(71, 10), 71}, {CMTimeMake(1, 10), 1},
        };
        std::vector<NSValue> times;
        for (const auto& row : table) times.emplace_back(row.first);
        Answers answers;
        generator->generateCGImagesAsynchronouslyForTimes(times, answers.handler());
        const auto got = answers.waitFor(table.size());
        ASSERT_EQ(got.size(), table.size());
        for (const auto& row : table) {
            // Looked up by requested time rather than by index, because the answers come back
            // sorted and the table is not.
            auto found = std::find_if(got.begin(), got.end(), [&](const Answer& a) { return CMTimeIdentical(a.requested, row.first); });
            ASSERT_NE(found, got.end());
            SCOPED_TRACE(row.first.description());
            ASSERT_EQ(found->result, AVAssetImageGeneratorResult::succeeded);
            EXPECT_TRUE(showsFrame(*found->image, row.second));
            EXPECT_EQ(found->actual, CMTimeMake(row.second, 10));
        }
        // A batch runs in ascending time order.
        for (size_t i = 1; i < got.size(); ++i) EXPECT_LE(got[i - 1].requested, got[i].requested);
    }
}

TEST_F(AVAssetImageGeneratorTests, AToleranceWindowAcceptsAFrameThatMeetsIt) {
    for (const std::string name : {"v10s_gray.mp4", "v10s_gop5.mp4"}) {
        SCOPED_TRACE(name);
        // Nothing before the request is tolerated, but up to one second after it is. For 0.35 s,
        // frames 3 to 13 qualify: frame 3 ends at 0.4 s, after the request, and frame 13 starts at
        // 1.3 s, before the limit of 1.35 s.
        auto generator = generatorFor(clip(name), CMTime::zero(), CMTimeMake(1, 1));
        const std::vector<CMTime> times = {CMTimeMake(35, 100), CMTimeMake(5, 1), CMTimeMake(7, 4), CMTimeMake(96, 10)};
        std::vector<NSValue> boxes;
        for (const auto& t : times) boxes.emplace_back(t);
        Answers answers;
        generator->generateCGImagesAsynchronouslyForTimes(boxes, answers.handler());
        const auto got = answers.waitFor(times.size());
        ASSERT_EQ(got.size(), times.size());
        for (const auto& answer : got) {
            SCOPED_TRACE(answer.requested.description());
            ASSERT_EQ(answer.result, AVAssetImageGeneratorResult::succeeded);
            // The frame's interval [actual, actual + 0.1) meets [t, t + 1].
            EXPECT_GT(answer.actual + CMTimeMake(1, 10), answer.requested);
            EXPECT_LE(answer.actual, answer.requested + CMTimeMake(1, 1));
            const int n = static_cast<int>(std::lround(answer.actual.seconds() * 10));
            // Catches a time that is not a frame start, which the rounding would hide: 0.33 s
            // rounds to frame 3, yet 3/10 is not equal to it.
            EXPECT_EQ(CMTimeMake(n, 10), answer.actual);
            EXPECT_TRUE(showsFrame(*answer.image, n));
        }
    }
}

TEST_F(AVAssetImageGeneratorTests, RequestedTimesComeBackExactlyAsGiven) {
    auto generator = generatorFor(clip("v10s_gray.mp4"), CMTime::zero(), CMTime::zero());
    // The first two are equal in value but not identical, and the last two differ from a plain
    // 7/10 in a flag or in the epoch, so a generator that simplified or rebuilt a time would be
    // caught.
    const std::vector<CMTime> times = {CMTimeMake(1, 2), CMTimeMake(2, 4), CMTimeMakeWithSeconds(0.3, 1000),
                                       CMTime(7, 10, kCMTimeFlags_Valid | kCMTimeFlags_HasBeenRounded, 0),
                                       CMTime(7, 10, kCMTimeFlags_Valid, 3)};
    std::vector<NSValue> boxes;
    for (const auto& t : times) boxes.emplace_back(t);
    Answers answers;
    generator->generateCGImagesAsynchronouslyForTimes(boxes, answers.handler());
    const auto got = answers.waitFor(times.size());
    ASSERT_EQ(got.size(), times.size());
    // Compares counts rather than positions, as equal times have no fixed order here. Had 2/4 come
    // back as 1/2, the count for 1/2 would be 2 against 1.
    for (const auto& t : times)
        EXPECT_EQ(std::count_if(got.begin(), got.end(), [&](const Answer& a) { return CMTimeIdentical(a.requested, t); }),
                  std::count_if(times.begin(), times.end(), [&](const CMTime& u) { return CMTimeIdentical(u, t); }))
            << t.description();
}

TEST_F(AVAssetImageGeneratorTests, PicturesFitTheMaximumSizeAndTurnWithTheTrack) {
    struct Case {
        const char* clip;
        CGSize maximumSize;
        bool transform;
        int width, height;
        // Where the white box of the source's top-left corner ends up.
        int boxX, boxY;
    };
    // A limit scales both sides by the smaller ratio: 64 × 36 within 32 × 32 is halved to 32 × 18.
    // It applies to the turned picture, so 36 × 64 within 18 × 100 becomes 18 × 32. The turn takes
    // x, y to y, 63 - x, which moves the box from 2, 2 to 2, 61.
    const std::vector<Case> cases = {
        {"mark.mp4", {0, 0}, false, 64, 36, 2, 2},
        {"mark.mp4", {32, 32}, false, 32, 18, 1, 1},
        {"mark.mp4", {640, 640}, false, 64, 36, 2, 2},   // never enlarged
        {"mark.mp4", {0, 9}, false, 16, 9, 0, 0},        // one zero side limits only the other
        {"mark.mp4", {0.2, 0.2}, false, 1, 1, 0, 0},     // at least one pixel
        {"mark_rot90.mp4", {0, 0}, false, 64, 36, 2, 2},
        {"mark_rot90.mp4", {0, 0}, true, 36, 64, 2, 61},  // as ffmpeg shows it: box at the bottom-left
        {"mark_rot90.mp4", {18, 100}, true, 18, 32, 1, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " " + std::to_string(c.maximumSize.width) + "x" +
                     std::to_string(c.maximumSize.height) + (c.transform ? " turned" : ""));
        auto generator = generatorFor(clip(c.clip), CMTime::zero(), CMTime::zero());
        generator->setMaximumSize(c.maximumSize);
        generator->setAppliesPreferredTrackTransform(c.transform);
        CMTime actual;
        auto image = generator->copyCGImageAt(CMTimeMake(1, 2), &actual);
        ASSERT_TRUE(image.ok()) << image.error().description();
        EXPECT_EQ(image.value().width(), c.width);
        EXPECT_EQ(image.value().height(), c.height);
        EXPECT_EQ(actual, CMTimeMake(5, 10));
        // A picture one pixel wide has no separate corners to compare.
        if (c.width > 8) {
            EXPECT_GT(image.value().pixelAt(c.boxX, c.boxY)->r, 200);
            // The opposite corner is black.
            EXPECT_LT(image.value().pixelAt(c.width - 1 - c.boxX, c.height - 1 - c.boxY)->r, 60);
        }
        EXPECT_EQ(image.value().pixelAt(0, 0)->a, 255);
    }
}

TEST_F(AVAssetImageGeneratorTests, OnlyLocalMediaFilesOpen) {
    const std::string list = rootFolder() + "/list.ffconcat";
    // Both lists name a clip that opens by itself, so the failures below are due to the list
    // format and not to a missing target.
    std::ofstream(list) << "ffconcat version 1.0\nfile '" << clip("v10s_gray.mp4") << "'\n";
    const std::string playlist = rootFolder() + "/list.m3u8";
    std::ofstream(playlist) << "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" << clip("v10s_gray.mp4")
                            << "\n#EXT-X-ENDLIST\n";
    // A name that would mean something to a protocol or an image pattern still opens as a file.
    const std::string odd = rootFolder() + "/http:odd%d.mp4";
    std::filesystem::copy_file(clip("mark.mp4"), odd);

    auto remote = AVAssetImageGenerator::make(AVURLAsset::make(*URL::make("http://127.0.0.1:9/clip.mp4")));
    EXPECT_FALSE(remote->copyCGImageAt(CMTime::zero(), nullptr).ok());
    EXPECT_FALSE(generatorFor(list, CMTime::zero(), CMTime::zero())->copyCGImageAt(CMTime::zero(), nullptr).ok());
    EXPECT_FALSE(generatorFor(playlist, CMTime::zero(), CMTime::zero())->copyCGImageAt(CMTime::zero(), nullptr).ok());
    // A generator can be made without an asset; it is the request that fails, by returning an
    // error.
    EXPECT_FALSE(AVAssetImageGenerator::make(nullptr)->copyCGImageAt(CMTime::zero(), nullptr).ok());
    auto oddImage = generatorFor(odd, CMTime::zero(), CMTime::zero())->copyCGImageAt(CMTime::zero(), nullptr);
    ASSERT_TRUE(oddImage.ok()) << oddImage.error().description();
    EXPECT_EQ(oddImage.value().width(), 64);

    auto garbage = generatorFor(clip("garbage.mp4"), CMTime::zero(), CMTime::zero())->copyCGImageAt(CMTime::zero(), nullptr);
    ASSERT_FALSE(garbage.ok());
    EXPECT_EQ(garbage.error().domain(), AVFoundationErrorDomain);
    EXPECT_LT(garbage.error().code(), 0);
}

// Holds the worker inside a handler until the test lets it go.
struct Gate {
    // Set by the handler once the worker is inside it; the other promise is set by the test to let
    // the handler go on.
    std::promise<void> entered;
    std::promise<void> release;
};

TEST_F(AVAssetImageGeneratorTests, CancellingAnswersEveryPendingTimeAsCancelled) {
    auto generator = generatorFor(clip("v10s_gray.mp4"), CMTime::zero(), CMTime::zero());
    Gate gate;
    auto released = gate.release.get_future().share();
    Answers first;
    auto firstHandler = first.handler();
    generator->generateCGImagesAsynchronouslyForTimes(
        boxed({CMTimeMake(0, 1), CMTimeMake(1, 1)}),
        [&, firstHandler](CMTime t, std::optional<CGImage> image, CMTime actual, AVAssetImageGeneratorResult result,
                          std::optional<NSError> error) {
            // Only the call for time 0 stops at the gate. The check also keeps set_value() to one
            // call, as a second one on the same promise throws.
            if (CMTimeIdentical(t, CMTimeMake(0, 1))) {
                gate.entered.set_value();
                released.wait();
            }
            firstHandler(t, std::move(image), actual, result, std::move(error));
        });
    // From here the worker is known to be inside the first handler call, so the rest of this batch
    // and the whole second batch are still pending at the cancel.
    gate.entered.get_future().wait();
    Answers second;
    // 2 s is listed twice and must be answered twice, which makes three answers.
    generator->generateCGImagesAsynchronouslyForTimes(boxed({CMTimeMake(2, 1), CMTimeMake(3, 1), CMTimeMake(2, 1)}),
                                                      second.handler());
    // Runs while the handler is still blocked, so it has to return without waiting for the worker;
    // otherwise the release below would never be reached.
    generator->cancelAllCGImageGeneration();
    gate.release.set_value();

    const auto a = first.waitFor(2);
    ASSERT_EQ(a.size(), 2u);
    // The picture for time 0 was already being delivered when the cancel came, so it keeps its
    // success.
    EXPECT_EQ(a[0].result, AVAssetImageGeneratorResult::succeeded);
    EXPECT_EQ(a[1].result, AVAssetImageGeneratorResult::cancelled);
    const auto b = second.waitFor(3);
    ASSERT_EQ(b.size(), 3u);
    for (const auto& answer : b) {
        EXPECT_EQ(answer.result, AVAssetImageGeneratorResult::cancelled);
        EXPECT_FALSE(answer.image);
    }

    // Work queued after the cancel runs.
    Answers third;
    generator->generateCGImagesAsynchronouslyForTimes(boxed({CMTimeMake(4, 1)}), third.handler());
    const auto c = third.waitFor(1);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].result, AVAssetImageGeneratorResult::succeeded);
}

TEST_F(AVAssetImageGeneratorTests, DestroyingTheGeneratorAnswersWhatIsPending) {
    auto generator = generatorFor(clip("v10s_gray.mp4"), CMTime::zero(), CMTime::zero());
    Answers pending;
    // A second reference that keeps the generator alive past generator.reset() below for as long
    // as the handler has not run.
    std::shared_ptr<AVAssetImageGenerator> owner = generator;
    // The handler drops the last reference while the worker runs it.
    generator->generateCGImagesAsynchronouslyForTimes(
        boxed({CMTimeMake(0, 1)}),
        [&](CMTime, std::optional<CGImage>, CMTime, AVAssetImageGeneratorResult, std::optional<NSError>) {
            owner.reset();
        });
    generator->generateCGImagesAsynchronouslyForTimes(boxed({CMTimeMake(5, 1), CMTimeMake(6, 1)}), pending.handler());
    generator.reset();
    const auto got = pending.waitFor(2);
    ASSERT_EQ(got.size(), 2u);
    for (const auto& answer : got) EXPECT_EQ(answer.result, AVAssetImageGeneratorResult::cancelled);

    // Destroyed from another thread while work is queued.
    Answers more;
    {
        auto other = generatorFor(clip("v10s_gray.mp4"), CMTime::zero(), CMTime::zero());
        other->generateCGImagesAsynchronouslyForTimes(boxed({CMTimeMake(1, 1), CMTimeMake(2, 1), CMTimeMake(3, 1)}),
                                                      more.handler());
    }
    // The count alone is fixed; how many of the three were made before the generator went away
    // depends on timing.
    EXPECT_EQ(more.waitFor(3).size(), 3u);
}

TEST_F(AVAssetImageGeneratorTests, SettingsChangedDuringABatchApplyToTheNextOne) {
    auto generator = generatorFor(clip("mark.mp4"), CMTime::zero(), CMTime::zero());
    // mark.mp4 is 64 × 36, so a 32 × 32 limit gives pictures 32 wide and a 16 × 16 limit pictures
    // 16 wide; the width tells which limit was used.
    generator->setMaximumSize({32, 32});
    Answers answers;
    auto record = answers.handler();
    generator->generateCGImagesAsynchronouslyForTimes(
        boxed({CMTimeMake(0, 1), CMTimeMake(1, 1)}),
        [&, record](CMTime t, std::optional<CGImage> image, CMTime actual, AVAssetImageGeneratorResult result,
                    std::optional<NSError> error) {
            // Set in the first handler call already, before the second picture is delivered, so a
            // limit read anew for each picture could show up as a width of 16.
            generator->setMaximumSize({16, 16});  // from the worker, mid-batch
            record(t, std::move(image), actual, result, std::move(error));
        });
    // Meanwhile another thread keeps writing and reading every setting; the last writer wins.
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i) {
            generator->setRequestedTimeToleranceAfter(CMTimeMake(i % 2, 10));
            generator->setAppliesPreferredTrackTransform(false);
            (void)generator->maximumSize();
        }
        // Ends on a known value for the last check; the loop itself stops after i = 199, which
        // sets 0.1 s.
        generator->setRequestedTimeToleranceAfter(CMTime::zero());
    });
    const auto got = answers.waitFor(2);
    // Joined before the first ASSERT, which may return early; destroying a thread that is still
    // joinable ends the program.
    writer.join();
    ASSERT_EQ(got.size(), 2u);
    for (const auto& answer : got) {
        ASSERT_TRUE(answer.image);
        EXPECT_EQ(answer.image->width(), 32);
    }
    Answers next;
    generator->generateCGImagesAsynchronouslyForTimes(boxed({CMTimeMake(1, 2)}), next.handler());
    const auto later = next.waitFor(1);
    ASSERT_EQ(later.size(), 1u);
    ASSERT_TRUE(later[0].image);
    EXPECT_EQ(later[0].image->width(), 16);
    EXPECT_EQ(generator->maximumSize(), (CGSize{16, 16}));
    EXPECT_EQ(generator->requestedTimeToleranceAfter(), CMTime::zero());
}

TEST_F(AVAssetImageGeneratorTests, DefaultsAndToleranceSanitising) {
    auto generator = AVAssetImageGenerator::make(AVURLAsset::make(URL::fileURLWithPath(clip("mark.mp4"))));
    EXPECT_TRUE(generator->requestedTimeToleranceBefore().isPositiveInfinity());
    EXPECT_TRUE(generator->requestedTimeToleranceAfter().isPositiveInfinity());
    EXPECT_EQ(generator->maximumSize(), (CGSize{0, 0}));
    EXPECT_FALSE(generator->appliesPreferredTrackTransform());
    // A negative tolerance becomes zero, the strictest setting, while an invalid one, tried next,
    // becomes infinite like the default.
    generator->setRequestedTimeToleranceBefore(CMTimeMake(-1, 1));
    EXPECT_EQ(generator->requestedTimeToleranceBefore(), CMTime::zero());
    generator->setRequestedTimeToleranceAfter(CMTime::invalid());
    EXPECT_TRUE(generator->requestedTimeToleranceAfter().isPositiveInfinity());
    // An empty batch does nothing.
    generator->generateCGImagesAsynchronouslyForTimes({}, [](CMTime, std::optional<CGImage>, CMTime,
                                                             AVAssetImageGeneratorResult, std::optional<NSError>) {
        ADD_FAILURE() << "called for an empty batch";
    });
}

TEST(PictureFitting, SidesAreRoundedKeptAtLeastOnePixelAndNeverEnlarged) {
    struct Row {
        double w, h;
        CGSize box;
        int64_t fw, fh;
    };
    // 1920 × 1080 within 256 × 256 is scaled by 256/1920, giving 256 × 144. For 3000 × 1 the
    // height would round to 0 and is kept at 1. A zero or negative box side sets no limit, so a
    // box of -5 × 18 scales 64 × 36 by 18/36 to 32 × 18.
    const std::vector<Row> rows = {
        {1920, 1080, {256, 256}, 256, 144}, {1080, 1920, {256, 256}, 144, 256}, {64, 36, {0, 0}, 64, 36},
        {64, 36, {100, 0}, 64, 36},         {64, 36, {0, 18}, 32, 18},           {3000, 1, {100, 100}, 100, 1},
        {100, 100, {1e300, 1e300}, 100, 100}, {64, 36, {-5, 18}, 32, 18},
    };
    for (const auto& r : rows) {
        auto fitted = media::fitPictureSize(r.w, r.h, r.box);
        ASSERT_TRUE(fitted);
        EXPECT_EQ(fitted->width, r.fw) << r.w << "x" << r.h;
        EXPECT_EQ(fitted->height, r.fh) << r.w << "x" << r.h;
    }
    // Zero, NaN and very large source sides give no size at all instead of a clamped one.
    EXPECT_FALSE(media::fitPictureSize(0, 10, {}));
    EXPECT_FALSE(media::fitPictureSize(std::nan(""), 10, {}));
    EXPECT_FALSE(media::fitPictureSize(1e12, 10, {}));
}

}  // namespace
}  // namespace platform
