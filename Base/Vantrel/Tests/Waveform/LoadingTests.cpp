// Loading waveform resources from real files: coalescing, fresh loads, emptied maps,
// re-entrant requests, errors, log lines, threads, what is read and the music item.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/CustomView/EffecMusic/EffectAudioWaveformResource.h"
#include "Core/CustomView/EffecMusic/EffectMusicResourceCache.h"
#include "Core/Model/EffectModel/VantrelMusicModel.h"
#include "Platform/AVFoundation/AVAssetReaderTrackOutput.h"
#include "Platform/AVFoundation/MediaFile.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Core/CustomView/EffecMusic/EffectAudioWaveformView.h"
#include "Platform/Testing/PixelProbe.h"
#include "Platform/Testing/PlatformTestFixture.h"
#include "Platform/UIKit/Render.h"
#include "WaveformTestSupport.h"

namespace vantrel::testing {
namespace {

using platform::URL;
using Resource = EffectAudioWaveformResource;

// The path starts at the source tree, so the test media is found whatever directory the test
// binary runs in.
std::string clip(const std::string& name) {
    return std::string(PROJECT_SOURCE_DIR) + "/Base/Vantrel/Tests/Media/" + name;
}

// The answers one load request got.
struct Answers {
    std::vector<Resource::ResourceResult> results;
    // Filled in step with `results`, so the entry at an index tells which thread delivered the
    // result at that index.
    std::vector<bool> onMain;
    // The completion keeps a pointer to this object, so the Answers has to outlive every load it
    // was handed to. Several requests may share one; their results are appended in the order they
    // arrive.
    Resource::ResourceCompletion collect() {
        return [this](Resource::ResourceResult result) {
            onMain.push_back(platform::isMainThread());
            results.push_back(std::move(result));
        };
    }
    // Null stands for a failed load. Asking for an answer that has not come throws from `at`, so
    // wait for the results first.
    std::shared_ptr<Resource> resource(size_t i = 0) const {
        return results.at(i).ok() ? results.at(i).value() : nullptr;
    }
};

// Each test gets two freshly written WAV files with known samples and starts with the static
// loading state cleared.
class WaveformLoadingTest : public platform::PlatformTestFixture {
protected:
    void SetUp() override {
        PlatformTestFixture::SetUp();
        reset();
        // At the 8000 Hz given below, 4000 mono samples last exactly 0.5 seconds, which the
        // duration checks rely on.
        mono = patternSamples(4000);
        writeWav(path("mono.wav"), 1, 8000, mono);
        // 6000 interleaved values make 3000 stereo frames.
        stereo = patternSamples(2 * 3000);
        writeWav(path("stereo.wav"), 2, 44100, stereo);
    }
    void TearDown() override {
        reset();
        // These two settings are static, so a value left behind by one test would cut short or
        // split the reads of the next.
        platform::AVAssetReaderTrackOutput::setFailureAfterFramesForTesting(std::nullopt);
        platform::AVAssetReaderTrackOutput::setPiecesPerBufferForTesting(1);
        PlatformTestFixture::TearDown();
    }
    // The inner loader, the map of waiting completions and the cache are shared by the whole
    // process. They are cleared on both sides of a test so that no resource or completion carries
    // over.
    static void reset() {
        Resource::setInnerLoader({});
        Resource::completionHandlerMap() = {};
        EffectMusicResourceCache::sharedInstance()->resourceCache = {};
    }

    std::string path(const std::string& name) const { return rootFolder() + "/" + name; }
    URL url(const std::string& name) const { return URL::fileURLWithPath(path(name), false); }

    // Loads `file` and waits for the answer.
    Resource::ResourceResult load(const URL& file) {
        Answers answers;
        Resource::loadFrom(file, answers.collect());
        EXPECT_TRUE(runUntil([&] { return !answers.results.empty(); }));
        // A load that never answers becomes an error instead of a read from an empty vector. Its
        // domain "test" is neither of those the failure tests accept, so it cannot pass for an
        // expected failure.
        return answers.results.empty() ? Resource::ResourceResult(platform::NSError("test", 1, "no answer"))
                                       : answers.results.front();
    }
    std::shared_ptr<Resource> loaded(const URL& file) {
        auto result = load(file);
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().description());
        return result.ok() ? result.value() : nullptr;
    }

    std::vector<int16_t> samplesOf(const Resource& resource) const {
        // The resource must have samples here, so callers assert `samplesInfo()` first.
        const auto& bytes = resource.samplesInfo()->buffer;
        // Two bytes make one sample. Copying them avoids reading 16-bit values through a byte
        // pointer that may not be aligned for them.
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    // Compares whole lines, so an identifier in the expected line has to match completely.
    bool logged(const std::string& line) const {
        const auto lines = capturedLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::vector<int16_t> mono;
    std::vector<int16_t> stereo;
};

TEST_F(WaveformLoadingTest, RequestsForOneFileShareOneLoadAndAnswerInOrder) {
    const auto before = platform::media::MediaFile::openCount();
    loaded(url("stereo.wav"));
    // The number of opens in one load is measured rather than assumed. The assertion that it is
    // above zero keeps the later comparisons from holding trivially as 0 equals 0.
    const auto opensPerLoad = platform::media::MediaFile::openCount() - before;
    ASSERT_GT(opensPerLoad, 0);

    std::vector<std::string> order;
    std::vector<std::shared_ptr<Resource>> got;
    const auto start = platform::media::MediaFile::openCount();
    for (const char* name : {"one", "two", "three"}) {
        // `name` is captured by value because the completions run after the loop variable is gone,
        // while `order` and `got` live until the end of the test.
        Resource::loadFrom(url("mono.wav"), [&, name](Resource::ResourceResult result) {
            order.push_back(name);
            got.push_back(result.ok() ? result.value() : nullptr);
        });
    }
    EXPECT_TRUE(order.empty());  // never inside the call
    ASSERT_TRUE(runUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(platform::media::MediaFile::openCount() - start, opensPerLoad);
    EXPECT_EQ(order, (std::vector<std::string>{"one", "two", "three"}));
    // Checked before the comparison below, since three null pointers would also equal one another.
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got, (std::vector<std::shared_ptr<Resource>>(3, got[0])));
    EXPECT_TRUE(Resource::completionHandlerMap().empty());

    // Once answered, a new request loads again and makes a new resource.
    auto again = loaded(url("mono.wav"));
    // `got` still holds the first resource, so its address cannot have been reused and differing
    // pointers really mean two objects.
    EXPECT_NE(again, got[0]);
    // `start` was taken before the three shared requests, so the total is one load for them and
    // one for this request.
    EXPECT_EQ(platform::media::MediaFile::openCount() - start, 2 * opensPerLoad);
}

TEST_F(WaveformLoadingTest, AnswersComeOnTheMainThreadAfterTheCall) {
    Answers answers;
    Resource::loadFrom(url("mono.wav"), answers.collect());
    Resource::loadFrom(url("missing.wav"), answers.collect());  // fails at once, still later
    EXPECT_TRUE(answers.results.empty());
    ASSERT_TRUE(runUntil([&] { return answers.results.size() == 2; }));
    EXPECT_EQ(answers.onMain, (std::vector<bool>{true, true}));
}

TEST_F(WaveformLoadingTest, AnEmptiedMapDropsTheWaitingCompletions) {
    int calls = 0;
    Resource::loadFrom(url("mono.wav"), [&](Resource::ResourceResult) { ++calls; });
    // Emptied while the load is still under way, so that it finds no one to report to when it
    // ends.
    Resource::completionHandlerMap() = {};
    // The load still finishes: its resource is made and, reported to nobody, let go.
    ASSERT_TRUE(runUntil([&] {
        const auto lines = capturedLines();
        // The completion never runs, so the deinit line is what the wait ends on. Only the start
        // of the line is matched because the test has no way to learn the identifier.
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("[EffectAudioWaveformResource] deinit ", 0) == 0; });
    }));
    // Lets work that is still queued run, so that a late completion would be counted before the
    // check.
    runUntilIdle();
    EXPECT_EQ(calls, 0);
}

TEST_F(WaveformLoadingTest, ARequestFromInsideACompletionStartsANewLoad) {
    std::shared_ptr<Resource> outer, inner;
    Resource::loadFrom(url("mono.wav"), [&](Resource::ResourceResult result) {
        outer = result.value();
        // Same file as the outer request, made while that one is being answered. Had it joined the
        // finished load, it would get the outer resource or no answer at all.
        Resource::loadFrom(url("mono.wav"), [&](Resource::ResourceResult again) { inner = again.value(); });
    });
    ASSERT_TRUE(runUntil([&] { return inner != nullptr; }));
    EXPECT_NE(inner, outer);
}

TEST_F(WaveformLoadingTest, FailuresCarryTheLoadErrorOrThePlatformError) {
    struct Case {
        std::string file;
        std::string domain;
    };
    std::ofstream(path("empty.m4a")).close();
    std::filesystem::create_directories(path("folder.m4a"));
    ASSERT_EQ(::mkfifo(path("pipe.m4a").c_str(), 0600), 0);  // would block whoever opens it
    // A missing file, a folder, a pipe and a clip without audio give the load error. Files that
    // exist but hold nothing readable as media pass on the platform's own error, so an empty file
    // and a missing one are told apart.
    const std::vector<Case> cases{
        {path("folder.m4a"), "olvex"},
        {path("pipe.m4a"), "olvex"},
        {clip("v10s_gray.mp4"), "olvex"},  // no audio track
        {path("missing.wav"), "olvex"},
        {clip("garbage.mp4"), platform::AVFoundationErrorDomain},
        {path("empty.m4a"), platform::AVFoundationErrorDomain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = URL::fileURLWithPath(c.file, false);
        const auto result = load(file);
        // Asserted rather than expected, because the lines below read the error, which a
        // successful result does not have.
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().domain(), c.domain);
        if (c.domain == "olvex") {
            EXPECT_EQ(result.error().code(), 0);
            // The message names the URL in its absolute form, not the plain path.
            EXPECT_EQ(result.error().description(), "load " + file.absoluteString() + " failed");
        } else {
            EXPECT_LT(result.error().code(), 0);
        }
    }
}

TEST_F(WaveformLoadingTest, StreamsWithoutAUsableDescriptionFail) {
    // Headers claiming no channels, more than 64, or no rate; the data is a few samples.
    struct Case {
        int channels;
        int rate;
    };
    for (const auto& c : std::vector<Case>{{0, 8000}, {65, 8000}, {2, 0}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate));
        // Each pass overwrites the same file, which is fine because the previous load has been
        // answered by then. 130 samples are two whole frames at 65 channels, so there the channel
        // count is the only oddity.
        writeWav(path("odd.wav"), c.channels, c.rate, patternSamples(130));
        const auto result = load(url("odd.wav"));
        ASSERT_FALSE(result.ok());
        // Either domain will do: the test settles that such a stream fails, not which step rejects
        // it.
        EXPECT_TRUE(result.error().domain() == "olvex" || result.error().domain() == platform::AVFoundationErrorDomain)
            << result.error().domain();
    }
}

TEST_F(WaveformLoadingTest, ALoadWritesInitAndTheReleaseDeinitWithOneIdentifier) {
    auto resource = loaded(url("mono.wav"));
    ASSERT_TRUE(resource);
    // Copied into a string of its own because it is still needed after the resource is released.
    const std::string id = resource->uuidString();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_TRUE(logged("[EffectAudioWaveformResource] init " + id));
    EXPECT_FALSE(logged("[EffectAudioWaveformResource] deinit " + id));
    // The deinit line has to be there at once, without running the loop, which shows that the test
    // held the last reference.
    resource.reset();
    EXPECT_TRUE(logged("[EffectAudioWaveformResource] deinit " + id));
}

TEST_F(WaveformLoadingTest, MonoAndStereoFilesAreReadWholeAndInterleaved) {
    auto monoResource = loaded(url("mono.wav"));
    ASSERT_TRUE(monoResource && monoResource->samplesInfo());
    EXPECT_EQ(monoResource->totalSamples(), 4000);
    EXPECT_EQ(monoResource->duration(), 0.5);
    EXPECT_EQ(monoResource->samplesInfo()->channels, 1);
    // The range counts frames, as `totalSamples` does. In the stereo file below, 6000 values are
    // 3000 of them.
    EXPECT_EQ(monoResource->samplesInfo()->range, (EffectAudioWaveformSamplesInfo::Range{0, 4000}));
    EXPECT_EQ(samplesOf(*monoResource), mono);

    auto stereoResource = loaded(url("stereo.wav"));
    ASSERT_TRUE(stereoResource && stereoResource->samplesInfo());
    EXPECT_EQ(stereoResource->totalSamples(), 3000);
    EXPECT_EQ(stereoResource->samplesInfo()->channels, 2);
    EXPECT_EQ(samplesOf(*stereoResource), stereo);
    EXPECT_EQ(stereoResource->audioURL(), url("stereo.wav"));
    auto values = stereoResource->downsampleTo(60, EffectAudioWaveformType::linear);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->size(), 60u);  // 6000 samples, 100 per value
}

TEST_F(WaveformLoadingTest, CompressedClipsAreReadExactlyToTheirDuration) {
    // AAC in MP4: the decoder's padding past two seconds never arrives.
    auto m4a = loaded(URL::fileURLWithPath(clip("Audio/a2s.m4a"), false));
    ASSERT_TRUE(m4a && m4a->samplesInfo());
    // Two seconds at 44100 Hz are 88200 frames, and at one channel of 16 bits each frame takes two
    // bytes.
    EXPECT_EQ(m4a->totalSamples(), 88200);
    EXPECT_EQ(m4a->samplesInfo()->buffer.size(), 88200u * 2);

    // MPEG-TS: a 90 kHz duration; the whole range is read at the sample rate.
    auto ts = loaded(URL::fileURLWithPath(clip("Audio/a2s.ts"), false));
    ASSERT_TRUE(ts && ts->samplesInfo());
    const auto duration = ts->asset()->duration();
    EXPECT_EQ(duration.timescale, 90000);
    // Converts ticks to frames and cuts off the fraction; 180000 ticks, for example, would be 2
    // seconds or 88200 frames.
    EXPECT_EQ(ts->totalSamples(), static_cast<int64_t>(44100.0 * static_cast<double>(duration.value) / 90000));
    // The equality above would also hold for a duration near zero, so this asks for at least about
    // 1.8 seconds of audio.
    EXPECT_GT(ts->totalSamples(), 80000);
    EXPECT_EQ(ts->samplesInfo()->buffer.size(), static_cast<size_t>(ts->totalSamples()) * 2);
}

TEST_F(WaveformLoadingTest, BuffersOfSeveralPiecesAreCopiedWhole) {
    // Each buffer now arrives in four separate pieces. Copying only the first, or joining them in
    // the wrong order, would make the samples differ from those written.
    platform::AVAssetReaderTrackOutput::setPiecesPerBufferForTesting(4);
    auto resource = loaded(url("stereo.wav"));
    ASSERT_TRUE(resource && resource->samplesInfo());
    EXPECT_EQ(samplesOf(*resource), stereo);
}

TEST_F(WaveformLoadingTest, AnEarlyEndKeepsMoreThanHalfAndDropsTheRest) {
    // 4000 frames asked for: kept only with more than 2000 bytes, i.e. past frame 1000.
    platform::AVAssetReaderTrackOutput::setFailureAfterFramesForTesting(1001);
    auto kept = loaded(url("mono.wav"));
    ASSERT_TRUE(kept && kept->samplesInfo());
    EXPECT_EQ(kept->samplesInfo()->buffer.size(), 2002u);
    // The range still names the 4000 frames asked for although only 1001 were read, so the
    // buffer's size must not be worked out from it.
    EXPECT_EQ(kept->samplesInfo()->range, (EffectAudioWaveformSamplesInfo::Range{0, 4000}));
    EXPECT_FALSE(logged("AudioWaveformResource failed to read samples: The read was stopped for a test"));

    // 1000 frames are exactly 2000 bytes, which is not more than half of the limit's 4000, so one
    // frame fewer flips the outcome.
    platform::AVAssetReaderTrackOutput::setFailureAfterFramesForTesting(1000);
    auto dropped = loaded(url("mono.wav"));
    ASSERT_TRUE(dropped);  // still a successful load
    EXPECT_FALSE(dropped->samplesInfo());
    EXPECT_FALSE(dropped->downsampleTo(10, EffectAudioWaveformType::linear));
    EXPECT_TRUE(logged("AudioWaveformResource failed to read samples: The read was stopped for a test"));
}

TEST_F(WaveformLoadingTest, NothingToReadLeavesTheSamplesAlone) {
    // A file without a single frame has no duration to count samples from.
    writeWav(path("silent.wav"), 1, 8000, {});
    const auto result = load(url("silent.wav"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().domain(), "olvex");

    // An empty range reads nothing and keeps what was read.
    auto resource = loaded(url("mono.wav"));
    ASSERT_TRUE(resource && resource->samplesInfo());
    // The 8000 bytes are the 4000 frames of the first read, two bytes each, and not a new, empty
    // buffer.
    EXPECT_EQ(resource->readSamplesFrom(EffectAudioWaveformSamplesInfo::Range{100, 100})->buffer.size(), 8000u);
    // A resource whose asset has no file keeps none.
    auto fileless = Resource::make(url("gone.wav"), resource->asset(), resource->assetTrack(), 10);
    // Removed only after the asset and track were obtained, so the read starts from valid objects
    // whose file has disappeared.
    std::filesystem::remove(path("mono.wav"));
    EXPECT_FALSE(fileless->readSamplesFrom(std::nullopt));
}

TEST_F(WaveformLoadingTest, AMusicItemReceivesTheLoadedFile) {
    auto item = VantrelMusicModel::make();
    item->setAudioURL(url("mono.wav"));
    std::shared_ptr<AudioWaveformSamplesProvider> received;
    item->loadAudioResourceWithCompletion([&](std::shared_ptr<AudioWaveformSamplesProvider> provider) {
        received = std::move(provider);
    });
    ASSERT_TRUE(runUntil([&] { return received != nullptr; }));
    auto resource = std::dynamic_pointer_cast<Resource>(received);
    ASSERT_TRUE(resource && resource->samplesInfo());
    EXPECT_EQ(item->audioResource, resource);
    // Equality goes by the time and not by the fields: half a second matches although the item
    // stores it with the timescale checked next.
    EXPECT_EQ(item->mediaDuration, platform::CMTimeMake(1, 2));
    EXPECT_EQ(item->mediaDuration.timescale, 1000000000);
    // The cache is keyed by the plain file path, not by the URL's string.
    EXPECT_EQ(EffectMusicResourceCache::sharedInstance()->resourceCache.at(path("mono.wav")), resource);
}

TEST_F(WaveformLoadingTest, DrawsTheWaveformOfARealFile) {
    // Three seconds of a 220 Hz tone swelling and fading twice, in stereo.
    const int rate = 22050;
    std::vector<int16_t> samples;
    for (int i = 0; i < 3 * rate; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Zero at 0, 1.5 and 3 seconds and one at 0.75 and 2.25, which gives the two swells.
        const double envelope = std::abs(std::sin(M_PI * t / 1.5));
        // The peak of 30000 stays below 32767, so the casts to 16 bits cannot overflow.
        const double value = 30000 * envelope * std::sin(2 * M_PI * 220 * t);
        samples.push_back(static_cast<int16_t>(value));
        samples.push_back(static_cast<int16_t>(value * 0.5));
    }
    writeWav(path("swell.wav"), 2, rate, samples);
    auto resource = loaded(url("swell.wav"));
    ASSERT_TRUE(resource && resource->samplesInfo());

    // As the music container shows it: fill style at 46 points per second, zoomed to 92.
    auto view = EffectAudioWaveformView::make(platform::CGRect{0, 0, 276, 40});
    view->style = EffectAudioWaveformStyle::fill;
    // Set before the resource, because a fill view computes its amplitudes at this scale and does
    // not sample again when zoomed.
    view->standardContentWidthPerSeconds = 46;
    view->setBackgroundColor(platform::UIColor::make(0.1, 0.1, 0.1, 1));
    view->setAudioResource(resource);
    view->updateContentWidth(276, 92);
    auto image = platform::render(view, 2);
    platform::writePNG(image, "waveform_fill_swell");
    // Loud in the middle of a swell, near silence where it fades out (at 1.5 s = 138 points).
    platform::expectPixelNear(image, {69, 6}, {156, 215, 118, 255}, 8);
    platform::expectPixelNear(image, {138, 6}, {26, 26, 26, 255}, 8);
    platform::expectPixelNear(image, {138, 20}, {156, 215, 118, 255}, 8);  // the minimum height
}

}  // namespace
}  // namespace vantrel::testing
