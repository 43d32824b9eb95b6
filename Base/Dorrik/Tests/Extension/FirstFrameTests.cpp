/*
 * Checks how the first frame of a video becomes an upright image: its size and pixels, what
 * happens on failure, and where the completion runs. Most tests call the synchronous function on
 * small clips from the source tree. A failure shows as a null image and, for an asset that was
 * readable, also as one captured log line. The callback form needs the fixture to run the main
 * queue before its answer can be checked, while the generator settings and the wording of failures
 * are tested directly.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "Core/Extension/AVAsset/AVAssetDorrik.h"
#include "Platform/AVFoundation/AVURLAsset.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Testing/LoopbackHTTPServer.h"
#include "Platform/Testing/PlatformTestFixture.h"

namespace dorrik {
namespace {

using platform::AVAsset;
using platform::AVURLAsset;
using platform::CGSize;
using platform::CMTime;
using platform::UIImage;
using platform::URL;

std::string mediaPath(const std::string& name) {
    return std::string(PROJECT_SOURCE_DIR) + "/Base/Dorrik/Tests/Media/" + name;
}
std::shared_ptr<AVURLAsset> clip(const std::string& name) {
    return AVURLAsset::make(URL::fileURLWithPath(mediaPath(name)));
}

// An asset that claims to be readable but has no file the generator can open.
class ReadableWithoutFile : public AVAsset {
public:
    // Passes the readability check and so reaches the generator, which then fails. That makes it a
    // case that must log, unlike a plain AVAsset, which gives none silently.
    bool isReadable() const override { return true; }
};

class FirstFrameTest : public platform::PlatformTestFixture {
protected:
    std::vector<std::string> failureLines() const {
        std::vector<std::string> lines;
        // Searching backwards from position 0 can match only at the very start, so a line with the
        // prefix further in is not counted.
        for (const auto& line : capturedLines())
            if (line.rfind("Failed to generate image: ", 0) == 0) lines.push_back(line);
        return lines;
    }
};

TEST_F(FirstFrameTest, FitsIntoTheBoxUprightAtScaleOne) {
    struct Case {
        const char* clip;
        CGSize box;
        int width, height;
    };
    // The factor is the smaller of the two side ratios and at most 1. The rotated clip is 36 by 64
    // upright, so a box of 18 by 18 gives 18/64 = 0.28125 and a width of 10.125, which becomes 10.
    // For {0, 9} only the height counts: 9/36 = 0.25 gives 16 by 9.
    const Case cases[] = {
        {"colours.mp4", {32, 32}, 32, 18},     // smaller box: fits, aspect kept
        {"colours.mp4", {0, 0}, 64, 36},       // zero box: natural size
        {"colours.mp4", {640, 640}, 64, 36},   // never enlarged
        {"colours.mp4", {0, 9}, 16, 9},        // one zero side limits only the other
        {"mark_rot90.mp4", {0, 0}, 36, 64},    // rotated recording comes out portrait
        {"mark_rot90.mp4", {18, 18}, 10, 18},
        {"squeezed.mp4", {0, 0}, 64, 36},      // non-square pixels shown at their display width
        {"squeezed.mp4", {32, 100}, 32, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " into " + std::to_string(c.box.width) + "x" +
                     std::to_string(c.box.height));
        auto image = getFirstFrameFromVideoSyncWithMaximumSize(clip(c.clip), c.box);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->scale(), 1);
        EXPECT_EQ(image->cgImage().width(), c.width);
        EXPECT_EQ(image->cgImage().height(), c.height);
        EXPECT_EQ(image->size().width, c.width);
        EXPECT_EQ(image->size().height, c.height);
        // A zero side sets no limit, so the expected size stands in as the bound there.
        EXPECT_LE(image->size().width, c.box.width > 0 ? c.box.width : c.width);
        EXPECT_LE(image->size().height, c.box.height > 0 ? c.box.height : c.height);
    }
    EXPECT_TRUE(failureLines().empty());
}

TEST_F(FirstFrameTest, RotatedRecordingIsTurnedAsPlayersShowIt) {
    auto image = getFirstFrameFromVideoSyncWithMaximumSize(clip("mark_rot90.mp4"), {0, 0});
    ASSERT_NE(image, nullptr);
    const auto& picture = image->cgImage();
    // The red box of the stored top-left corner shows at the bottom-left.
    EXPECT_GT(picture.pixelAt(2, 61)->r, 200);
    EXPECT_LT(picture.pixelAt(2, 61)->g, 60);
    // The picture is 36 wide and 64 high, so this is the top right and the next point the top
    // left. Red at the top left would mean no turn at all, red at the top right a turn the wrong
    // way.
    EXPECT_LT(picture.pixelAt(33, 2)->r, 60);
    EXPECT_LT(picture.pixelAt(2, 2)->r, 60);
}

TEST_F(FirstFrameTest, GivesTheFirstFrameInPresentationOrder) {
    auto image = getFirstFrameFromVideoSyncWithMaximumSize(clip("colours.mp4"), {0, 0});
    ASSERT_NE(image, nullptr);
    // The middle of the 64 by 36 frame. The colour limits below leave some room because video
    // coding does not keep exact values.
    auto centre = image->cgImage().pixelAt(32, 18);
    ASSERT_TRUE(centre.has_value());
    EXPECT_GT(centre->r, 230);
    EXPECT_LT(centre->g, 25);
    EXPECT_LT(centre->b, 25);
    EXPECT_EQ(centre->a, 255);
}

TEST_F(FirstFrameTest, GeneratorAsksForTheExactUprightFrame) {
    auto generator = detail::makeFirstFrameGenerator(clip("colours.mp4"), {40, 30});
    EXPECT_TRUE(generator->appliesPreferredTrackTransform());
    // With a tolerance above zero the generator may return a nearby frame that is cheaper to
    // decode, so both sides have to be zero to get the frame at the requested time.
    EXPECT_EQ(generator->requestedTimeToleranceBefore(), CMTime::zero());
    EXPECT_EQ(generator->requestedTimeToleranceAfter(), CMTime::zero());
    EXPECT_EQ(generator->maximumSize().width, 40);
    EXPECT_EQ(generator->maximumSize().height, 30);
}

TEST_F(FirstFrameTest, FailuresGiveNoneAndLogOnlyWhenTheAssetWasReadable) {
    struct Case {
        const char* name;
        std::shared_ptr<AVAsset> asset;
        bool logs;
    };
    const Case cases[] = {
        {"audio only", clip("audio_only.m4a"), true},
        {"frame wider than the decoder takes", clip("too_wide.mkv"), true},
        {"readable asset without a file", platform::make<ReadableWithoutFile>(), true},
        {"text file with a video name", clip("not_a_video.mp4"), false},
        {"playlist", clip("playlist.m3u8"), false},
        {"concatenation list", clip("list.ffconcat"), false},
        {"missing file", clip("missing.mp4"), false},
        {"asset without media", AVAsset::make(), false},
        {"no asset", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Captured lines add up over the test, so each case starts from an empty log.
        clearCapturedLines();
        EXPECT_EQ(getFirstFrameFromVideoSyncWithMaximumSize(c.asset, {100, 100}), nullptr);
        const auto lines = failureLines();
        // Equal counts mean that nothing other than the failure line was written.
        EXPECT_EQ(capturedLines().size(), lines.size());
        ASSERT_EQ(lines.size(), c.logs ? 1u : 0u);
        if (!c.logs) continue;
        // The reason is generic: no folder or file name of the asset.
        EXPECT_GT(lines[0].size(), std::string("Failed to generate image: ").size());
        EXPECT_EQ(lines[0].find("/"), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("Media"), std::string::npos) << lines[0];
        // Only an asset with a URL has a file name to look for; the readable asset without a file
        // skips this check.
        if (auto urlAsset = std::dynamic_pointer_cast<AVURLAsset>(c.asset)) {
            EXPECT_EQ(lines[0].find(urlAsset->url().lastPathComponent()), std::string::npos) << lines[0];
        }
    }
}

TEST_F(FirstFrameTest, NonFileLocationsAreNeverFetched) {
    platform::LoopbackHTTPServer server;
    // If the server were not running, the empty request list at the end would prove nothing.
    ASSERT_TRUE(server.isRunning());
    // A remote location, and a local playlist whose segment is remote.
    const std::string playlist = rootFolder() + "/remote.m3u8";
    std::ofstream(playlist) << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n"
                            << server.url("/segment.mp4") << "\n#EXT-X-ENDLIST\n";
    for (const auto& asset : {AVURLAsset::make(*URL::make(server.url("/colours.mp4"))),
                              AVURLAsset::make(URL::fileURLWithPath(playlist))}) {
        EXPECT_EQ(getFirstFrameFromVideoSyncWithMaximumSize(asset, {0, 0}), nullptr);
    }
    // A null image alone could also follow a failed download, so the request list is what shows
    // that nothing was fetched.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(capturedLines().empty());
}

TEST(FirstFrameFailureDescription, NeverNamesTheAssetsFile) {
    const std::string path = mediaPath("holiday clip.mp4");
    auto asset = AVURLAsset::make(URL::fileURLWithPath(path));
    const std::string generic = "no video frame could be decoded";
    struct Case {
        std::string description;
        std::string written;
    };
    // A description is kept only if it is not empty and contains neither the path, the URL nor the
    // file name. The space in the name lets the URL spelling differ from the plain path where it
    // is percent-encoded, so both are tried.
    const Case cases[] = {
        {"The file has no video track that can be decoded.", "The file has no video track that can be decoded."},
        {"", generic},
        {"cannot open " + path, generic},
        {"cannot open " + asset->url().absoluteString(), generic},
        {"holiday clip.mp4: Invalid data found", generic},
    };
    for (const auto& c : cases) {
        platform::NSError error(platform::AVFoundationErrorDomain, -1, c.description);
        EXPECT_EQ(detail::failureDescription(error, asset), c.written) << c.description;
    }
    // Without a URL there is no file to hide.
    EXPECT_EQ(detail::failureDescription(platform::NSError(platform::AVFoundationErrorDomain, -1, "x.mp4"),
                                         AVAsset::make()),
              "x.mp4");
}

TEST_F(FirstFrameTest, CompletionComesOnALaterMainQueueTurnEvenForNone) {
    struct Case {
        const char* name;
        std::shared_ptr<AVAsset> asset;
        bool expectsImage;
    };
    const Case cases[] = {
        {"video", clip("colours.mp4"), true},
        {"unreadable", clip("not_a_video.mp4"), false},
        {"failed extraction", clip("audio_only.m4a"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        bool onMain = false;
        std::shared_ptr<const UIImage> received;
        // The lambda refers to locals of this loop pass, so the queue must be drained before the
        // pass ends.
        getFirstFrameFromVideoWithMaximumSize(c.asset, {32, 32}, [&](std::shared_ptr<const UIImage> image) {
            ++calls;
            onMain = platform::isMainThread();
            received = std::move(image);
        });
        EXPECT_EQ(calls, 0);
        runUntilIdle();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(onMain);
        EXPECT_EQ(received != nullptr, c.expectsImage);
        if (received) {
            EXPECT_EQ(received->cgImage().width(), 32);
        }
    }
}

TEST_F(FirstFrameTest, CalledOffTheMainThreadTheCompletionStillRunsOnIt) {
    // Atomic because the test's thread and the worker both touch this state.
    std::atomic<int> calls{0};
    std::atomic<bool> onMain{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        getFirstFrameFromVideoWithMaximumSize(clip("colours.mp4"), {0, 0}, [&](std::shared_ptr<const UIImage> image) {
            // Stored before the counter is raised, so whoever sees a call counted also sees where
            // it ran.
            onMain = platform::isMainThread() && image != nullptr;
            ++calls;
        });
        returned = true;
    });
    // The main thread is blocked here and runs no queue. The worker can finish only if the call
    // does not wait for the main thread.
    worker.join();
    EXPECT_TRUE(returned);
    ASSERT_TRUE(runUntil([&] { return calls.load() > 0; }));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(onMain);
}

}  // namespace
}  // namespace dorrik
