#pragma once
// What the waveform tests share: WAV files written at test time (a 44-byte header and the
// exact 16-bit samples), samples-info values built from sample lists, and a provider whose
// amplitudes and duration a test sets.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/CustomView/EffecMusic/EffectAudioWaveformSamplesInfo.h"
#include "Core/Model/EffectModel/AudioWaveformSamplesProvider.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel::testing {

// Writes interleaved `samples` (frames × channels values) as a PCM WAV file.
void writeWav(const std::string& path, int channels, int sampleRate, const std::vector<int16_t>& samples);

// `count` values of a fixed, varied pattern covering the whole 16-bit range.
std::vector<int16_t> patternSamples(int64_t count);

// Samples info over `samples` with `channels` per frame and the frame range [0, frames).
EffectAudioWaveformSamplesInfo samplesInfoOf(const std::vector<int16_t>& samples, int64_t channels, int64_t frames);

// A host-style provider: answers every count with `values` and records the requests.
class FakeSamplesProvider : public platform::NSObject, public AudioWaveformSamplesProvider {
public:
    struct Request {
        int64_t count;
        EffectAudioWaveformType type;
    };

    double seconds = 10;
    std::optional<std::vector<float>> values;
    mutable std::vector<Request> requests;

    double duration() const override { return seconds; }
    platform::URL audioURL() const override;
    std::optional<std::vector<float>> downsampleTo(int64_t count, EffectAudioWaveformType type) const override;
    void loadCompletion(LoadCompletion completion) override;
};

}  // namespace vantrel::testing
