#include "Core/CustomView/EffecMusic/EffectAudioWaveformLoader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/AVFoundation/AVAssetReaderTrackOutput.h"
#include "Platform/AVFoundation/AVURLAsset.h"
#include "Platform/CoreMedia/CMBlockBuffer.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Log.h"

namespace vantrel {

using platform::CMTime;

namespace {

// The sample buffer grows as data is decoded; never more than this is reserved ahead.
constexpr size_t kMaxReserveBytes = size_t{64} << 20;
constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63

// A stream description a waveform can be read with.
bool isUsableStream(const platform::AudioStreamBasicDescription& description) {
    return std::isfinite(description.mSampleRate) && description.mSampleRate > 0 &&
           description.mChannelsPerFrame > 0 && description.mChannelsPerFrame <= 64;
}

// A frame position at `rate` frames per second as a time: exact at timescale = rate when
// the rate is a whole 32-bit number, else through seconds.
CMTime frameTime(int64_t frames, double rate) {
    if (rate == std::floor(rate) && rate <= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return platform::CMTimeMake(frames, static_cast<int32_t>(rate));
    }
    return platform::CMTimeMakeWithSeconds(static_cast<double>(frames) / rate, 1000000000);
}

}  // namespace

platform::NSError EffectAudioWaveformLoader::loadError(const platform::URL& url) {
    return platform::NSError("olvex", 0, "load " + url.absoluteString() + " failed");
}

void EffectAudioWaveformLoader::innerLoadFrom(const platform::URL& url,
                                              EffectAudioWaveformResource::ResourceCompletion completion) {
    const platform::NSError error = loadError(url);
    // Nothing to open (or a pipe or device that could block the loading thread for good):
    // nothing better than the load error is known.
    struct stat info {};
    if (!url.isFileURL() || ::stat(url.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        completion(error);
        return;
    }
    auto asset = platform::AVURLAsset::make(url, {{platform::AVURLAssetPreferPreciseDurationAndTimingKey, true}});
    const std::vector<std::string> keys{"duration", "tracks"};
    // The handler runs on the asset's loading thread; so does the whole sample read.
    asset->loadValuesAsynchronouslyForKeys(keys, [url, asset, keys, error, completion = std::move(completion)] {
        for (const auto& key : keys) {
            platform::NSError keyError;
            if (asset->statusOfValueForKey(key, &keyError) != platform::AVKeyValueStatus::loaded) {
                return completion(keyError.domain().empty() ? error : keyError);
            }
        }
        const auto tracks = asset->tracksWithMediaType(platform::AVMediaTypeAudio);
        if (tracks.empty()) return completion(error);
        const auto& track = tracks.front();
        const auto& descriptions = track->formatDescriptions();
        if (descriptions.empty()) return completion(error);
        for (const auto& description : descriptions) {
            if (platform::CMFormatDescriptionGetMediaType(description) != platform::kCMMediaType_Audio) {
                return completion(error);
            }
        }
        const auto* stream = platform::CMAudioFormatDescriptionGetStreamBasicDescription(descriptions.front());
        if (!stream || !isUsableStream(*stream)) return completion(error);

        const CMTime duration = asset->duration();
        const double total = stream->mSampleRate * static_cast<double>(duration.value) / duration.timescale;
        if (!std::isfinite(total) || total >= kInt64Limit || total < -kInt64Limit) return completion(error);
        auto resource = EffectAudioWaveformResource::make(url, asset, track, static_cast<int64_t>(total));
        if (duration.seconds() > 0) resource->readSamplesFrom(EffectAudioWaveformSamplesInfo::Range{0, resource->totalSamples()});
        // Handed over whole: the loading thread keeps no reference, so the resource's last
        // owner (and its release) is always on the main thread.
        completion(std::move(resource));
    });
}

void EffectAudioWaveformLoader::readSamplesFrom(const EffectAudioWaveformResource& resource,
                                            std::optional<EffectAudioWaveformSamplesInfo::Range> requested,
                                            std::optional<EffectAudioWaveformSamplesInfo>& samplesInfo) {
    const auto range = requested.value_or(EffectAudioWaveformSamplesInfo::Range{0, resource.totalSamples()});
    if (range.lowerBound >= range.upperBound) return;
    auto reader = platform::AVAssetReader::make(resource.asset(), nullptr);
    if (!reader) return;

    const auto& track = resource.assetTrack();
    if (!track) return;
    int64_t channels = 1;
    double rate = 0;
    for (const auto& description : track->formatDescriptions()) {
        const auto* stream = platform::CMAudioFormatDescriptionGetStreamBasicDescription(description);
        if (!stream) return;
        channels = stream->mChannelsPerFrame;
        rate = stream->mSampleRate;
    }
    if (!(rate > 0) || !std::isfinite(rate)) return;

    // The frames as seconds at the track's rate.
    reader->setTimeRange({frameTime(range.lowerBound, rate), frameTime(range.upperBound - range.lowerBound, rate)});
    auto output = platform::AVAssetReaderTrackOutput::make(track, platform::linearPCM16OutputSettings());
    output->alwaysCopiesSampleData = false;
    reader->addOutput(output);

    std::vector<uint8_t> bytes;
    const double expected = static_cast<double>(range.upperBound - range.lowerBound) * static_cast<double>(channels) * 2;
    bytes.reserve(static_cast<size_t>(std::min(expected, static_cast<double>(kMaxReserveBytes))));
    reader->startReading();
    while (reader->status() == platform::AVAssetReaderStatus::reading) {
        auto buffer = output->copyNextSampleBuffer();
        if (!buffer) break;
        auto block = platform::CMSampleBufferGetDataBuffer(buffer);
        if (!block) break;
        // The whole buffer, across all its pieces.
        const size_t length = platform::CMBlockBufferGetDataLength(block);
        if (length > 0) {
            const size_t at = bytes.size();
            bytes.resize(at + length);
            if (platform::CMBlockBufferCopyDataBytes(block, 0, length, bytes.data() + at) != platform::kCMBlockBufferNoErr) {
                bytes.resize(at);
            }
        }
        platform::CMSampleBufferInvalidate(buffer);
    }

    const bool kept = reader->status() == platform::AVAssetReaderStatus::completed ||
                      static_cast<int64_t>(bytes.size()) > (range.upperBound - range.lowerBound) / 2;
    if (kept) {
        samplesInfo = EffectAudioWaveformSamplesInfo{std::move(bytes), channels, range};
    } else {
        samplesInfo.reset();
        const auto error = reader->error();
        platform::logLine("AudioWaveformResource failed to read samples: " + (error ? error->description() : std::string("nil")));
    }
    reader->cancelReading();
}

}  // namespace vantrel
