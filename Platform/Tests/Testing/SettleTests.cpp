// settle(): background work of the platform holds it until its outcome has run on the main
// queue, however many queues the work hops across; the manual clock stays where it is.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "Platform/AVFoundation/AVAssetImageGenerator.h"
#include "Platform/AVFoundation/AVURLAsset.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/InFlightWork.h"
#include "Platform/Networking/HTTPClient.h"
#include "Platform/Testing/LoopbackHTTPServer.h"
#include "Platform/Testing/PlatformTestFixture.h"
#include "Platform/Testing/Settle.h"

namespace platform {
namespace {

// Starts background work that hops across queues, calls settle() and checks that the outcome has
// already run on the main queue when it returns. One test sends a table of cases through a shared
// loop, where a flag set by the last main-queue hop shows that the whole chain was waited for. The
// other leaves a delayed block and then a gated download pending, to show what settle() does not
// wait for and how it reports running out of time. The server belongs to the fixture and is
// stopped before the base class tears down.
class SettleTest : public PlatformTestFixture {
protected:
    void TearDown() override {
        server.stop();
        PlatformTestFixture::TearDown();
    }
    LoopbackHTTPServer server;
};

// Each case starts background work whose last hop sets `done` on the main queue.
struct Case {
    const char* name;
    // The flag is shared because start returns while blocks that will write it are still queued;
    // each block keeps it alive through its own copy.
    std::function<void(std::shared_ptr<bool> done)> start;
};

// Keeps a hop busy, so a wait that ended early would find the flag still false: the two pauses of
// the first case delay it by at least 60 ms.
void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

TEST_F(SettleTest, ReturnsOnlyAfterTheMainQueueCompletionOfBackgroundWorkRan) {
    const std::string clip = std::string(PROJECT_SOURCE_DIR) + "/Base/Vantrel/Tests/Media/v10s_gray.mp4";
    // Both are declared outside the table because the start lambdas return before the work is
    // over, and a local there would drop its reference mid-flight.
    std::shared_ptr<AVAssetImageGenerator> generator;
    std::shared_ptr<HTTPClient> client;
    const Case cases[] = {
        {"global block to a serial queue to main",
         [](std::shared_ptr<bool> done) {
             auto serial = DispatchQueue::make("settle.hop");
             DispatchQueue::global().async([serial, done] {
                 pause();
                 serial->async([done] {
                     pause();
                     DispatchQueue::main().async([done] { *done = true; });
                 });
             });
         }},
        {"image generator batch",
         [&](std::shared_ptr<bool> done) {
             generator = AVAssetImageGenerator::make(AVURLAsset::make(URL::fileURLWithPath(clip, false)));
             generator->generateCGImagesAsynchronouslyForTimes(
                 {NSValue(CMTimeMake(1, 1)), NSValue(CMTimeMake(2, 1))},
                 [done](CMTime requested, std::optional<CGImage>, CMTime, AVAssetImageGeneratorResult result,
                        std::optional<NSError>) {
                     // The handler sees both requested times, but only a successful image for
                     // second 2 sets the flag, so a failure there fails the case.
                     if (requested == CMTimeMake(2, 1) && result == AVAssetImageGeneratorResult::succeeded)
                         DispatchQueue::main().async([done] { *done = true; });
                 });
         }},
        {"loopback download",
         [&](std::shared_ptr<bool> done) {
             server.addDrip("/slow", std::string(4096, 'x'), 1024, 0.02);
             client = HTTPClient::make();
             DownloadRequest request;
             request.url = *URL::make(server.url("/slow"));
             const std::string destination = rootFolder() + "/slow.bin";
             request.destination = [destination](const URL&, const HTTPResponse&) {
                 return DownloadDestination{URL::fileURLWithPath(destination, false), DownloadOptions{true, true}};
             };
             // Completion arrives on a queue that is not the main one, so the flag needs one more
             // hop that settle() must also cover.
             request.callbackQueue = DispatchQueue::make("settle.callbacks");
             request.completion = [done](const DownloadResponse& response) {
                 if (response.result.ok()) DispatchQueue::main().async([done] { *done = true; });
             };
             client->download(std::move(request));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto done = std::make_shared<bool>(false);
        c.start(done);
        EXPECT_TRUE(settle(kDefaultTimeout));
        EXPECT_TRUE(*done);
        // Nothing may stay in flight, or the next case would be waiting for this one's work too.
        EXPECT_EQ(InFlightWork::count(), 0u);
    }
}

TEST_F(SettleTest, NeverAdvancesTheManualClockAndGivesUpAtItsBound) {
    bool fired = false;
    // Due at 0.5 on a clock that stays at 0, so this block remains pending while the immediate one
    // below runs.
    DispatchQueue::main().asyncAfter(0.5, [&] { fired = true; });
    bool ran = false;
    DispatchQueue::main().async([&] { ran = true; });
    EXPECT_TRUE(settle(kDefaultTimeout));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(fired);
    EXPECT_EQ(clock->now(), 0);

    // A download held at a gate stays in flight: settle reports the bound.
    auto gate = server.addGated("/gated", std::string(2048, 'y'), 100);
    auto client = HTTPClient::make();
    DownloadRequest request;
    request.url = *URL::make(server.url("/gated"));
    bool completed = false;
    request.callbackQueue = sharedQueue(DispatchQueue::main());
    request.completion = [&](const DownloadResponse&) { completed = true; };
    client->download(std::move(request));
    // Reaching the gate first proves the download is under way, so the false from settle() comes
    // from held work and not from a request yet to start.
    ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));
    EXPECT_FALSE(settle(0.2));
    EXPECT_FALSE(completed);
    gate->release();
    EXPECT_TRUE(settle(kDefaultTimeout));
    EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace platform
