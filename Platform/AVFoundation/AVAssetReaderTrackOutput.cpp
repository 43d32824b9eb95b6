/*
 * Hands out an audio track as 16-bit PCM sample buffers, one decoder chunk per call.
 * startReadingFrom checks the settings, opens and positions a decoder and builds the format;
 * copyNextSampleBuffer then pulls chunks until the decoder ends or fails, drops it and reports the
 * outcome to the reader, while stopReading drops it early. The decoder, format and frame count are
 * shared under mutex_, and the reader is called only while that mutex is free. The process-wide
 * test settings are atomics: the failure point is copied when a read starts, the piece count is
 * loaded for each buffer.
 */
#include "Platform/AVFoundation/AVAssetReaderTrackOutput.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/AVFoundation/AVAssetReaderAudioDecoder.h"

namespace platform {

namespace {

// Lies outside what a caller can set, since frame counts are clamped to 0 or more; 0 itself means
// failing before the first buffer.
constexpr int64_t kNoFailure = -1;
std::atomic<int64_t> gFailAfterFrames{kNoFailure};
std::atomic<int> gPiecesPerBuffer{1};

// `bytes` cut into `count` pieces (fewer when there are fewer bytes).
std::vector<std::vector<char>> piecesOf(std::vector<char> bytes, int count) {
    std::vector<std::vector<char>> pieces;
    if (count <= 1 || bytes.size() < 2) {
        pieces.push_back(std::move(bytes));
        return pieces;
    }
    // Rounded up, so there are never more than `count` pieces: 10 bytes in 4 give 3, 3, 3 and 1,
    // and 5 bytes in 4 give only 2, 2 and 1. The cuts ignore sample and frame boundaries.
    const size_t size = (bytes.size() + static_cast<size_t>(count) - 1) / static_cast<size_t>(count);
    for (size_t at = 0; at < bytes.size(); at += size) {
        const size_t end = std::min(bytes.size(), at + size);
        pieces.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return pieces;
}

// The first frame at or after `time` at `rate` frames per second; 0 below zero, the
// largest frame for +infinity or beyond the 64-bit range.
int64_t frameAtOrAfter(const CMTime& time, int rate) {
    // Must come before the numeric check below, which would turn these times into frame 0.
    if (time.isPositiveInfinity() || time.isIndefinite() || time.isInvalid()) return std::numeric_limits<int64_t>::max();
    if (!time.isNumeric() || time <= kCMTimeZero) return 0;
    // Rounding up leaves out a frame that begins before `time`: at 44100 frames per second, 1/1000
    // s is 44.1 frames and gives 45.
    const CMTime converted = CMTimeConvertScale(time, rate, CMTimeRoundingMethod::roundTowardPositiveInfinity);
    if (converted.isPositiveInfinity() || !converted.isNumeric()) return std::numeric_limits<int64_t>::max();
    return converted.value;
}

}  // namespace

std::shared_ptr<AVAssetReaderTrackOutput> AVAssetReaderTrackOutput::make(std::shared_ptr<AVAssetTrack> track,
                                                                         AVOutputSettings outputSettings) {
    return platform::make<AVAssetReaderTrackOutput>(std::move(track), std::move(outputSettings));
}

AVAssetReaderTrackOutput::AVAssetReaderTrackOutput(std::shared_ptr<AVAssetTrack> track, AVOutputSettings outputSettings)
    : track_(std::move(track)), outputSettings_(std::move(outputSettings)) {}

AVAssetReaderTrackOutput::~AVAssetReaderTrackOutput() = default;

void AVAssetReaderTrackOutput::setPiecesPerBufferForTesting(int pieces) {
    gPiecesPerBuffer = std::max(pieces, 1);
}

void AVAssetReaderTrackOutput::setFailureAfterFramesForTesting(std::optional<int64_t> frames) {
    gFailAfterFrames = frames ? std::max<int64_t>(*frames, 0) : kNoFailure;
}

std::optional<NSError> AVAssetReaderTrackOutput::startReadingFrom(const std::string& path, const CMTimeRange& range) {
    if (!isSupportedAudioOutputSettings(outputSettings_)) {
        return NSError(AVFoundationErrorDomain, -11841,
                       "The output settings are not supported: only 16-bit interleaved little-endian integer linear PCM");
    }
    // Track n is the file's stream n − 1.
    auto opened = media::AudioStreamDecoder::open(path, track_ ? track_->trackID() - 1 : -1);
    if (!opened.ok()) return opened.error();
    auto decoder = std::move(opened.value());
    const int rate = decoder->sampleRate();
    // Both ends round the same way, so a range that starts where another ends gets the same frame
    // number at the seam.
    const int64_t start = frameAtOrAfter(range.start, rate);
    const int64_t end = range.duration.isPositiveInfinity() ? std::numeric_limits<int64_t>::max()
                                                            : frameAtOrAfter(range.end(), rate);
    if (!decoder->setFrameRange(start, end)) {
        return NSError(AVFoundationErrorDomain, -11800, "The time range cannot be reached in the file");
    }

    AudioStreamBasicDescription description;
    description.mSampleRate = rate;
    description.mFormatID = kAudioFormatLinearPCM;
    description.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    description.mChannelsPerFrame = static_cast<uint32_t>(decoder->channelCount());
    description.mBitsPerChannel = 16;
    // Two bytes per sample: stereo has 4 bytes per frame and, at one frame per packet, 4 per
    // packet.
    description.mBytesPerFrame = 2 * description.mChannelsPerFrame;
    description.mFramesPerPacket = 1;
    description.mBytesPerPacket = description.mBytesPerFrame;

    // Taken only now, because the decoder was opened and positioned as a local: the lock is not
    // held during file work, and a failed start leaves the earlier state as it was.
    std::lock_guard<std::mutex> lock(mutex_);
    format_ = CMAudioFormatDescriptionCreate(description);
    decoder_ = std::move(decoder);
    deliveredFrames_ = 0;
    const int64_t failAfter = gFailAfterFrames.load();
    failAfterFrames_ = failAfter == kNoFailure ? std::nullopt : std::optional<int64_t>(failAfter);
    return std::nullopt;
}

void AVAssetReaderTrackOutput::stopReading() {
    std::lock_guard<std::mutex> lock(mutex_);
    decoder_.reset();
}

CMSampleBufferRef AVAssetReaderTrackOutput::copyNextSampleBuffer() {
    // The strong reference keeps the reader alive through the calls made on it below.
    auto reader = reader_.lock();
    if (!reader || reader->status() != AVAssetReaderStatus::reading) return nullptr;
    std::unique_lock<std::mutex> lock(mutex_);
    if (!decoder_) return nullptr;
    if (failAfterFrames_ && deliveredFrames_ >= *failAfterFrames_) {
        decoder_.reset();
        // stopReading takes this same non-recursive mutex, so a reader that stopped its outputs
        // from within the call would deadlock if it were still held.
        lock.unlock();
        reader->outputDidFail(NSError(AVFoundationErrorDomain, -11800, "The read was stopped for a test"));
        return nullptr;
    }
    media::AudioChunk chunk;
    NSError error;
    const auto step = decoder_->next(chunk, error);
    if (step != media::AudioStreamDecoder::Step::chunk) {
        // With the decoder gone, later calls return null at the check above, so the outcome is
        // reported once.
        decoder_.reset();
        lock.unlock();
        if (step == media::AudioStreamDecoder::Step::end) {
            reader->outputDidComplete();
        } else {
            reader->outputDidFail(error);
        }
        return nullptr;
    }
    // Cuts the chunk at the failure point. With a limit of 1000, 900 frames delivered and a chunk
    // of 512, 100 frames remain, 400 bytes in stereo, and the next call fails. The difference is
    // positive here because the check above has passed.
    if (failAfterFrames_ && chunk.frameCount > *failAfterFrames_ - deliveredFrames_) {
        chunk.frameCount = *failAfterFrames_ - deliveredFrames_;
        chunk.bytes.resize(static_cast<size_t>(chunk.frameCount) * 2 * decoder_->channelCount());
    }
    deliveredFrames_ += chunk.frameCount;
    const int rate = decoder_->sampleRate();
    const auto frames = chunk.frameCount;
    const auto first = chunk.firstFrame;
    auto pieces = piecesOf(std::move(chunk.bytes), gPiecesPerBuffer.load());
    // The stamp is the first frame over the sample rate: frame 22050 at 44100 is half a second.
    return CMSampleBuffer::make(CMBlockBuffer::make(std::move(pieces)), format_, frames, CMTimeMake(first, rate));
}

}  // namespace platform
