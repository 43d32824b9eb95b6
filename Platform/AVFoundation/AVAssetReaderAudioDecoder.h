#pragma once
// Decodes one audio stream of a file into 16-bit signed interleaved samples at the stream's
// own rate and channel layout, one converted chunk per decoded frame, cut exactly to a
// range of sample frames in media time (frame 0 is the stream's first presentation time,
// so priming hidden by an edit list never shows). Internal to the asset reader; one
// thread at a time.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/Result.h"

namespace platform::media {

// Streams with no channels, more than this many, or no positive rate are refused.
inline constexpr int kMaxAudioChannels = 64;

struct AudioChunk {
    std::vector<char> bytes;  // frames × channels × 2 bytes, little-endian
    int64_t firstFrame = 0;   // media-time position of the first frame
    int64_t frameCount = 0;
};

class AudioStreamDecoder {
public:
    ~AudioStreamDecoder();
    AudioStreamDecoder(const AudioStreamDecoder&) = delete;
    AudioStreamDecoder& operator=(const AudioStreamDecoder&) = delete;

    // Opens the file (local only) and the decoder of stream `streamIndex`, or of the first
    // audio stream when it is negative. Failures carry the FFmpeg code and text.
    static Result<std::unique_ptr<AudioStreamDecoder>> open(const std::string& path, int streamIndex = -1);

    int sampleRate() const;
    int channelCount() const;
    int streamIndex() const;

    // Limits the output to frames [startFrame, endFrame); a start above 0 seeks back to a
    // point before it and drops the frames in front. Call before the first chunk.
    bool setFrameRange(int64_t startFrame, int64_t endFrame = std::numeric_limits<int64_t>::max());

    enum class Step { chunk, end, failed };
    // The next non-empty chunk inside the range; `end` at the end of the range or of the
    // stream (after the converter is flushed); `failed` on any error but "again" and
    // end of file, with the error.
    Step next(AudioChunk& chunk, NSError& error);

    struct Impl;

private:
    explicit AudioStreamDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::media
