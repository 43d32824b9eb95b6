// The asset reader with its PCM track output: who may read, settings, status changes,
// sample buffers and their times, ranges, failures and cancelling.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/AVFoundation/AVAssetReaderTrackOutput.h"
#include "Platform/AVFoundation/AVURLAsset.h"

#include "AudioTestFiles.h"

namespace platform {
namespace {

using testing_support::clip;
using testing_support::writeWav;

// Exercises an asset reader and its PCM track output from opening a file to the last sample
// buffer. The fixture writes a fresh stereo WAV file for each test, readerFor joins asset, reader
// and output, and startReading then either starts the reading or leaves the reader failed. readAll
// drains the output into one vector, which tests compare with the samples that were written. A
// drained output looks the same after success, failure and cancelling, so the reader's status is
// checked as well. Two static test hooks on the output type change later reads and are reset after
// each test.
struct Read {
    std::vector<int16_t> samples;
    std::vector<CMTime> times;
    std::vector<int64_t> counts;
    CMAudioFormatDescriptionRef format;
};

// The loop stops at the first empty result, whatever the cause, so callers read the reader's
// status afterwards. Times and counts get one entry per buffer, while format keeps just the last
// buffer's description.
Read readAll(AVAssetReaderOutput& output) {
    Read read;
    while (auto buffer = output.copyNextSampleBuffer()) {
        auto block = CMSampleBufferGetDataBuffer(buffer);
        const size_t length = CMBlockBufferGetDataLength(block);
        const size_t at = read.samples.size();
        // The length is in bytes and a sample has two: 100 stereo frames are 400 bytes and add 200
        // samples. The old size, taken before the resize, is where they go.
        read.samples.resize(at + length / 2);
        EXPECT_EQ(CMBlockBufferCopyDataBytes(block, 0, length, read.samples.data() + at), kCMBlockBufferNoErr);
        read.times.push_back(CMSampleBufferGetPresentationTimeStamp(buffer));
        read.counts.push_back(CMSampleBufferGetNumSamples(buffer));
        read.format = CMSampleBufferGetFormatDescription(buffer);
        CMSampleBufferInvalidate(buffer);
    }
    return read;
}

class AudioAssetReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's
        // folder, which TearDown deletes.
        folder = std::filesystem::temp_directory_path() /
                 ("audio-reader-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        stereo.resize(2 * 4000);
        // Gives 0, 1, -2, 3, -4 and so on up to 7999. No value occurs twice, so a dropped frame, a
        // shifted start or swapped channels cannot pass the comparison.
        for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = static_cast<int16_t>((i % 2 ? 1 : -1) * int(i % 30000));
        writeWav(path("stereo.wav"), 2, 8000, stereo);
    }
    void TearDown() override {
        AVAssetReaderTrackOutput::setFailureAfterFramesForTesting(std::nullopt);
        AVAssetReaderTrackOutput::setPiecesPerBufferForTesting(1);
        std::filesystem::remove_all(folder);
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }
    std::shared_ptr<AVURLAsset> assetAt(const std::string& file) const {
        return AVURLAsset::make(URL::fileURLWithPath(file, false));
    }

    struct Reading {
        std::shared_ptr<AVAssetReader> reader;
        std::shared_ptr<AVAssetReaderTrackOutput> output;
    };
    // Stops short of startReading, so that a test can still set a time range or cancel first. If
    // no reader is made, the failure is recorded and the returned reader is null.
    Reading readerFor(const std::string& file, AVOutputSettings settings = linearPCM16OutputSettings()) {
        NSError error;
        auto asset = assetAt(file);
        auto reader = AVAssetReader::make(asset, &error);
        EXPECT_TRUE(reader) << error.description();
        // The asset's first audio track; a file without one reads with none.
        auto tracks = asset->tracksWithMediaType(AVMediaTypeAudio);
        auto output = AVAssetReaderTrackOutput::make(tracks.empty() ? nullptr : tracks.front(), std::move(settings));
        output->alwaysCopiesSampleData = false;
        if (reader) reader->addOutput(output);
        return {reader, output};
    }

    std::filesystem::path folder;
    std::vector<int16_t> stereo;
};

TEST_F(AudioAssetReaderTest, OnlyURLAssetsOfReadableFilesGetAReader) {
    std::filesystem::create_directories(path("folder"));
    const std::vector<std::shared_ptr<AVAsset>> refused{
        AVAsset::make(),
        assetAt(path("missing.wav")),
        assetAt(path("folder")),
        AVURLAsset::make(*URL::make("https://example.com/a.m4a")),
        nullptr,
    };
    for (const auto& asset : refused) {
        NSError error;
        EXPECT_FALSE(AVAssetReader::make(asset, &error));
        EXPECT_EQ(error.domain(), AVFoundationErrorDomain);
        EXPECT_FALSE(error.description().empty());
        EXPECT_FALSE(AVAssetReader::make(asset, nullptr));
    }
}

TEST_F(AudioAssetReaderTest, ReadsTheWholeFileAsTimedInterleavedBuffers) {
    auto [reader, output] = readerFor(path("stereo.wav"));
    EXPECT_EQ(reader->status(), AVAssetReaderStatus::unknown);
    ASSERT_TRUE(reader->startReading());
    EXPECT_EQ(reader->status(), AVAssetReaderStatus::reading);
    // Outputs can no longer be added once reading has begun, and a second start is refused without
    // disturbing the reading that follows.
    EXPECT_FALSE(reader->canAddOutput(AVAssetReaderTrackOutput::make(nullptr, linearPCM16OutputSettings())));
    EXPECT_FALSE(reader->startReading());

    const auto read = readAll(*output);
    EXPECT_EQ(reader->status(), AVAssetReaderStatus::completed);
    EXPECT_FALSE(reader->error());
    EXPECT_EQ(read.samples, stereo);
    // Without a buffer the loop below would check nothing and read.format would never have been
    // set.
    ASSERT_FALSE(read.times.empty());
    // Each buffer starts where the previous one ended.
    int64_t frame = 0;
    for (size_t i = 0; i < read.times.size(); ++i) {
        // Times are frame counts over the sample rate: if the first buffer holds 1024 frames, the
        // second has to start at 1024/8000 s.
        EXPECT_EQ(read.times[i], CMTimeMake(frame, 8000)) << i;
        frame += read.counts[i];
    }
    EXPECT_EQ(frame, 4000);
    const auto* description = CMAudioFormatDescriptionGetStreamBasicDescription(read.format);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->mSampleRate, 8000);
    EXPECT_EQ(description->mChannelsPerFrame, 2u);
    EXPECT_EQ(description->mFormatID, kAudioFormatLinearPCM);
    EXPECT_EQ(description->mBitsPerChannel, 16u);
    EXPECT_EQ(description->mFormatFlags & (kAudioFormatFlagIsFloat | kAudioFormatFlagIsBigEndian |
                                           kAudioFormatFlagIsNonInterleaved), 0u);
    EXPECT_FALSE(output->copyNextSampleBuffer());
}

TEST_F(AudioAssetReaderTest, TheTimeRangePicksExactFrames) {
    // The expected frames are half open, from first up to but without end. Times are multiplied by
    // the rate of 8000, so a start of 1/4 s and a duration of 1/8 s mean frames 2000 to 3000.
    // Ranges that go past the file stop at frame 4000, and a duration of zero completes without a
    // sample.
    struct Case {
        CMTimeRange range;
        int64_t first;
        int64_t end;
    };
    const std::vector<Case> cases{
        {{CMTimeMake(1000, 8000), CMTimeMake(500, 8000)}, 1000, 1500},
        {{CMTimeMake(1, 4), CMTimeMake(1, 8)}, 2000, 3000},
        {{CMTimeMake(3000, 8000), kCMTimePositiveInfinity}, 3000, 4000},
        {{kCMTimeZero, CMTimeMake(10, 1)}, 0, 4000},
        {{CMTimeMake(100, 8000), kCMTimeZero}, 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range.description());
        auto [reader, output] = readerFor(path("stereo.wav"));
        reader->setTimeRange(c.range);
        ASSERT_TRUE(reader->startReading());
        const auto read = readAll(*output);
        EXPECT_EQ(reader->status(), AVAssetReaderStatus::completed);
        EXPECT_EQ(read.samples, std::vector<int16_t>(stereo.begin() + 2 * c.first, stereo.begin() + 2 * c.end));
        if (!read.times.empty()) {
            EXPECT_EQ(read.times.front(), CMTimeMake(c.first, 8000));
        }
    }
}

TEST_F(AudioAssetReaderTest, CompressedAudioIsCutAtTheEndOfTheRange) {
    auto [reader, output] = readerFor(clip("Audio/a2s.m4a"));
    // Two seconds of a mono clip. 88,200 is 86 AAC frames of 1024 plus 136 samples, so the last
    // one has to be cut.
    reader->setTimeRange({kCMTimeZero, CMTimeMake(88200, 44100)});
    ASSERT_TRUE(reader->startReading());
    EXPECT_EQ(readAll(*output).samples.size(), 88200u);
    EXPECT_EQ(reader->status(), AVAssetReaderStatus::completed);

    auto [tsReader, tsOutput] = readerFor(clip("Audio/a2s.ts"));
    tsReader->setTimeRange({kCMTimeZero, CMTimeMake(82942, 44100)});
    ASSERT_TRUE(tsReader->startReading());
    EXPECT_EQ(readAll(*tsOutput).samples.size(), 82942u);
}

TEST_F(AudioAssetReaderTest, OtherOutputSettingsMakeStartReadingFail) {
    // Changes one key of the accepted settings, so that a refusal built with it has a single
    // cause.
    auto with = [](const char* key, RuntimeValue value) {
        auto settings = linearPCM16OutputSettings();
        settings[key] = std::move(value);
        return settings;
    };
    const std::vector<AVOutputSettings> refused{
        {},
        with(AVLinearPCMBitDepthKey, 24),
        with(AVLinearPCMIsFloatKey, true),
        with(AVLinearPCMIsBigEndianKey, true),
        with(AVLinearPCMIsNonInterleaved, true),
        with(AVFormatIDKey, 0x61616320),
        with("AVSampleRateKey", 48000),
        with(AVLinearPCMIsFloatKey, "no"),
    };
    for (const auto& settings : refused) {
        auto [reader, output] = readerFor(path("stereo.wav"), settings);
        EXPECT_FALSE(reader->startReading());
        EXPECT_EQ(reader->status(), AVAssetReaderStatus::failed);
        ASSERT_TRUE(reader->error());
        EXPECT_EQ(reader->error()->code(), -11841);
        EXPECT_FALSE(output->copyNextSampleBuffer());
    }
}

TEST_F(AudioAssetReaderTest, FilesThatDoNotDecodeFailWithTheDecoderError) {
    for (const auto& file : {clip("garbage.mp4"), clip("v10s_gray.mp4")}) {
        // readerFor expects a reader even for these files: making one needs just a readable file,
        // and content that cannot be decoded shows up when reading starts.
        auto [reader, output] = readerFor(file);
        EXPECT_FALSE(reader->startReading());
        EXPECT_EQ(reader->status(), AVAssetReaderStatus::failed);
        ASSERT_TRUE(reader->error());
        EXPECT_EQ(reader->error()->domain(), AVFoundationErrorDomain);
        EXPECT_LT(reader->error()->code(), 0);
    }
    NSError error;
    auto empty = AVAssetReader::make(assetAt(path("stereo.wav")), &error);
    EXPECT_FALSE(empty->startReading());  // no output
    EXPECT_EQ(empty->status(), AVAssetReaderStatus::failed);
}

TEST_F(AudioAssetReaderTest, TheTestHookFailsAReadAfterSomeFrames) {
    AVAssetReaderTrackOutput::setFailureAfterFramesForTesting(1500);
    auto [reader, output] = readerFor(path("stereo.wav"));
    ASSERT_TRUE(reader->startReading());
    const auto read = readAll(*output);
    // The frames before the failure are still delivered: 1500 frames, or 3000 samples. The status
    // then tells this end from a complete file.
    EXPECT_EQ(read.samples, std::vector<int16_t>(stereo.begin(), stereo.begin() + 2 * 1500));
    EXPECT_EQ(reader->status(), AVAssetReaderStatus::failed);
    ASSERT_TRUE(reader->error());
    EXPECT_EQ(reader->error()->domain(), AVFoundationErrorDomain);
}

TEST_F(AudioAssetReaderTest, TheTestHookSplitsBuffersIntoPieces) {
    AVAssetReaderTrackOutput::setPiecesPerBufferForTesting(3);
    auto [reader, output] = readerFor(path("stereo.wav"));
    ASSERT_TRUE(reader->startReading());
    auto buffer = output->copyNextSampleBuffer();
    ASSERT_TRUE(buffer);
    auto block = CMSampleBufferGetDataBuffer(buffer);
    EXPECT_EQ(block->pieceCount(), 3u);
    size_t atOffset = 0, total = 0;
    // The pointer reaches only to the end of the first piece, so the length at the offset is
    // smaller than the total. Code that took the total as contiguous would read past that piece.
    ASSERT_EQ(CMBlockBufferGetDataPointer(block, 0, &atOffset, &total, nullptr), kCMBlockBufferNoErr);
    EXPECT_LT(atOffset, total);
    // Copied across its pieces, the whole file still reads back as written.
    std::vector<int16_t> first(total / 2);
    ASSERT_EQ(CMBlockBufferCopyDataBytes(block, 0, total, first.data()), kCMBlockBufferNoErr);
    // Continues after the buffer taken above, so that buffer's samples have to be put in front.
    auto rest = readAll(*output).samples;
    first.insert(first.end(), rest.begin(), rest.end());
    EXPECT_EQ(first, stereo);
}

TEST_F(AudioAssetReaderTest, CancellingStopsTheOutput) {
    auto [reader, output] = readerFor(path("stereo.wav"));
    ASSERT_TRUE(reader->startReading());
    // One buffer is taken first, so the cancel meets a reader that has already delivered data.
    EXPECT_TRUE(output->copyNextSampleBuffer());
    reader->cancelReading();
    EXPECT_EQ(reader->status(), AVAssetReaderStatus::cancelled);
    EXPECT_FALSE(output->copyNextSampleBuffer());
    reader->cancelReading();
    EXPECT_EQ(reader->status(), AVAssetReaderStatus::cancelled);

    // A reader cancelled before it starts never reads.
    auto [idle, idleOutput] = readerFor(path("stereo.wav"));
    idle->cancelReading();
    EXPECT_FALSE(idle->startReading());
    EXPECT_FALSE(idleOutput->copyNextSampleBuffer());
}

}  // namespace
}  // namespace platform
