// Decoding an audio stream to 16-bit interleaved chunks cut to a frame range: exact PCM from
// WAV files written here, the AAC clips for priming and padding, and the files refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/AVFoundation/AVAssetReaderAudioDecoder.h"

#include "AudioTestFiles.h"

namespace platform::media {
namespace {

using testing_support::clip;
using testing_support::writeWav;

// Decodes audio files to interleaved 16-bit chunks and checks the samples, the frame positions and
// the range cuts. ramp makes a series that starts at -32768, rises by 37 per sample and wraps
// within the 16-bit range; writeWav stores it, and decodeAll joins the chunks back into one vector
// to compare. The order of calls is open, then setFrameRange if a part is wanted, then next until
// it reports something other than a chunk. For the AAC clips lengths and start positions are
// checked instead, as lossy audio has no exact samples to match.
std::vector<int16_t> ramp(size_t count) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(static_cast<int>(i * 37 % 65536) - 32768);
    return samples;
}

struct Decoded {
    std::vector<int16_t> samples;
    std::vector<AudioChunk> chunks;
    AudioStreamDecoder::Step last = AudioStreamDecoder::Step::chunk;
    NSError error;
};

// The step that ends the loop is kept in last, so a test can tell the end of the stream from an
// error. Every call of next gets the same chunk object, which is why a copy goes into chunks.
Decoded decodeAll(AudioStreamDecoder& decoder) {
    Decoded out;
    AudioChunk chunk;
    while ((out.last = decoder.next(chunk, out.error)) == AudioStreamDecoder::Step::chunk) {
        const size_t at = out.samples.size();
        out.samples.resize(at + chunk.bytes.size() / 2);
        std::memcpy(out.samples.data() + at, chunk.bytes.data(), chunk.bytes.size());
        out.chunks.push_back(chunk);
    }
    return out;
}

class AudioStreamDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("audio-decoder-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string path(const std::string& name) const { return (folder / name).string(); }

    std::filesystem::path folder;
};

TEST_F(AudioStreamDecoderTest, WavFilesComeBackSampleForSampleWithTheirChannels) {
    struct Case {
        int channels;
        int rate;
        size_t frames;
    };
    // Mono, stereo and six channels: the last case is 700 frames, or 4200 samples. writeWav
    // truncates, so each round replaces the file of the one before.
    for (const auto& c : std::vector<Case>{{1, 8000, 3000}, {2, 44100, 2500}, {6, 48000, 700}}) {
        SCOPED_TRACE(c.channels);
        const auto samples = ramp(c.frames * c.channels);
        writeWav(path("in.wav"), c.channels, c.rate, samples);
        auto opened = AudioStreamDecoder::open(path("in.wav"));
        ASSERT_TRUE(opened.ok()) << opened.error().description();
        auto& decoder = *opened.value();
        EXPECT_EQ(decoder.channelCount(), c.channels);
        EXPECT_EQ(decoder.sampleRate(), c.rate);
        const auto decoded = decodeAll(decoder);
        EXPECT_EQ(decoded.last, AudioStreamDecoder::Step::end);
        EXPECT_EQ(decoded.samples, samples);  // interleaved frame after frame
        ASSERT_FALSE(decoded.chunks.empty());
        EXPECT_EQ(decoded.chunks.front().firstFrame, 0);
    }
}

TEST_F(AudioStreamDecoderTest, ARangeCutsExactlyAtBothEnds) {
    const auto samples = ramp(2 * 10000);
    writeWav(path("in.wav"), 2, 8000, samples);
    struct Case {
        int64_t start;
        int64_t end;
        int64_t expectedEnd;
    };
    // The third case asks for frames up to 20000 and gets them to the file's end at 10000; the
    // last starts where it ends and yields no samples but still Step::end.
    for (const auto& c : std::vector<Case>{{0, 1, 1}, {1234, 5678, 5678}, {9000, 20000, 10000}, {4000, 4000, 4000}}) {
        SCOPED_TRACE(c.start);
        // Opened anew for each case, so that the range is set before a chunk has been read.
        auto decoder = std::move(AudioStreamDecoder::open(path("in.wav")).value());
        ASSERT_TRUE(decoder->setFrameRange(c.start, c.end));
        const auto decoded = decodeAll(*decoder);
        EXPECT_EQ(decoded.last, AudioStreamDecoder::Step::end);
        const std::vector<int16_t> expected(samples.begin() + 2 * c.start, samples.begin() + 2 * c.expectedEnd);
        EXPECT_EQ(decoded.samples, expected);
        if (!decoded.chunks.empty()) {
            EXPECT_EQ(decoded.chunks.front().firstFrame, c.start);
        }
    }
}

TEST_F(AudioStreamDecoderTest, AacPrimingIsHiddenAndPaddingIsCutAtTheRangeEnd) {
    // Two seconds at 44.1 kHz: 88,200 frames, one chunk per 1024-frame AAC frame.
    auto decoder = std::move(AudioStreamDecoder::open(clip("Audio/a2s.m4a")).value());
    ASSERT_TRUE(decoder->setFrameRange(0, 88200));
    const auto decoded = decodeAll(*decoder);
    EXPECT_EQ(decoded.last, AudioStreamDecoder::Step::end);
    EXPECT_EQ(decoded.samples.size(), 88200u);
    // 88,200 frames need 87 AAC frames, the last one cut to 136, so 80 is a loose lower bound.
    ASSERT_GT(decoded.chunks.size(), 80u);
    EXPECT_EQ(decoded.chunks.front().firstFrame, 0);
    // The first chunk is a full 1024 frames although the priming was removed ahead of it.
    EXPECT_EQ(decoded.chunks[1].firstFrame, 1024);
    // The sine starts at its zero crossing: the priming really was dropped.
    EXPECT_LT(std::abs(int{decoded.samples[0]}), 2000);

    // Without an end the raw decode runs past the container's duration.
    auto open = std::move(AudioStreamDecoder::open(clip("Audio/a2s.m4a")).value());
    // 87 whole AAC frames would be 89,088 samples, more than the duration accounts for.
    EXPECT_GT(decodeAll(*open).samples.size(), 88200u);

    // MPEG-TS: media time 0 is the first packet, whatever the 90 kHz clock says.
    auto ts = std::move(AudioStreamDecoder::open(clip("Audio/a2s.ts")).value());
    const auto fromTs = decodeAll(*ts);
    EXPECT_EQ(fromTs.last, AudioStreamDecoder::Step::end);
    EXPECT_GT(fromTs.samples.size(), 88200u);
    EXPECT_EQ(fromTs.chunks.front().firstFrame, 0);
}

TEST_F(AudioStreamDecoderTest, FilesWithoutReadableAudioAreRefused) {
    // An existing file of zero bytes, as distinct from the missing one.
    std::ofstream(path("empty.wav")).close();
    for (const auto& file : {clip("garbage.mp4"), clip("v10s_gray.mp4"), path("missing.wav"), path("empty.wav"),
                             std::string()}) {
        SCOPED_TRACE(file);
        auto opened = AudioStreamDecoder::open(file);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().domain(), AVFoundationErrorDomain);
        // Just the sign is checked, so the exact code is left open.
        EXPECT_LT(opened.error().code(), 0);
        EXPECT_FALSE(opened.error().description().empty());
    }
}

}  // namespace
}  // namespace platform::media
