#pragma once
// Reads one audio track of the reader's asset as 16-bit signed, little-endian, interleaved
// linear PCM at the track's own rate and channels: each sample buffer is one decoded and
// converted chunk, in one piece, stamped with its media time. Settings other than exactly
// that make the reader's startReading fail.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "Platform/AVFoundation/AVAssetReaderOutput.h"
#include "Platform/AVFoundation/AVAssetReaderOutputSettings.h"
#include "Platform/AVFoundation/AVAssetTrack.h"
#include "Platform/CoreMedia/CMFormatDescription.h"

namespace platform {

namespace media {
class AudioStreamDecoder;
}

class AVAssetReaderTrackOutput : public AVAssetReaderOutput {
public:
    // An output of `track`, an audio track of the reader's asset. A null track reads the
    // file's first audio stream.
    static std::shared_ptr<AVAssetReaderTrackOutput> make(std::shared_ptr<AVAssetTrack> track,
                                                          AVOutputSettings outputSettings);

    AVAssetReaderTrackOutput(std::shared_ptr<AVAssetTrack> track, AVOutputSettings outputSettings);
    ~AVAssetReaderTrackOutput() override;

    std::string className() const override { return "AVAssetReaderTrackOutput"; }

    const std::shared_ptr<AVAssetTrack>& track() const { return track_; }
    const AVOutputSettings& outputSettings() const { return outputSettings_; }
    CMSampleBufferRef copyNextSampleBuffer() override;

    // Test hook, for every output of the process: after this many frames a read fails (the
    // next buffer is none, the reader's status failed). None turns it off.
    static void setFailureAfterFramesForTesting(std::optional<int64_t> frames);
    // Test hook, for every output of the process: each buffer's bytes in this many pieces
    // of about equal size (1, the default, is one piece).
    static void setPiecesPerBufferForTesting(int pieces);

protected:
    std::optional<NSError> startReadingFrom(const std::string& path, const CMTimeRange& range) override;
    void stopReading() override;

private:
    const std::shared_ptr<AVAssetTrack> track_;
    const AVOutputSettings outputSettings_;
    std::mutex mutex_;
    std::unique_ptr<media::AudioStreamDecoder> decoder_;
    CMAudioFormatDescriptionRef format_;
    int64_t deliveredFrames_ = 0;
    std::optional<int64_t> failAfterFrames_;
};

}  // namespace platform
