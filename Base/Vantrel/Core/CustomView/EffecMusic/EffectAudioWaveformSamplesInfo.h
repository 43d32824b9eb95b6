#pragma once
// The decoded samples of one audio file: 16-bit signed little-endian PCM with the channels
// interleaved frame after frame, and the frame range that was asked of the reader.
#include <cstdint>
#include <vector>

namespace vantrel {

struct EffectAudioWaveformSamplesInfo {
    // Half-open range of sample frames.
    struct Range {
        int64_t lowerBound = 0;
        int64_t upperBound = 0;
        bool operator==(const Range&) const = default;
    };

    std::vector<uint8_t> buffer;
    int64_t channels = 1;
    Range range;
};

}  // namespace vantrel
