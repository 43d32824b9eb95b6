/*
 * Builds the inputs of the waveform tests so that expected values can be worked out by hand. A
 * sample list from the generator can be written to disk as a WAV file or packed straight into a
 * samples info, in both cases as little-endian 16-bit values. The fake provider reads no audio and
 * returns what the test stored in it.
 */
#include "WaveformTestSupport.h"

#include <fstream>

#include "Platform/Foundation/URL.h"

namespace vantrel::testing {

namespace {

void put32(std::ofstream& out, uint32_t value) {
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 24)};
    out.write(bytes, 4);
}

void put16(std::ofstream& out, uint16_t value) {
    const char bytes[2] = {static_cast<char>(value), static_cast<char>(value >> 8)};
    out.write(bytes, 2);
}

}  // namespace

// Channels and rate go into the header unchecked, so a test can write one that does not fit its
// data.
void writeWav(const std::string& path, int channels, int sampleRate, const std::vector<int16_t>& samples) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, hence 36 of the 44 header bytes; 4000
    // samples give 8036.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, static_cast<uint16_t>(channels));
    put32(out, static_cast<uint32_t>(sampleRate));
    put32(out, static_cast<uint32_t>(sampleRate * channels * 2));
    put16(out, static_cast<uint16_t>(channels * 2));
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (int16_t sample : samples) put16(out, static_cast<uint16_t>(sample));
}

std::vector<int16_t> patternSamples(int64_t count) {
    std::vector<int16_t> samples(static_cast<size_t>(count));
    uint32_t state = 12345;
    for (auto& sample : samples) {
        // Unsigned overflow wraps by definition, so every run yields the same values. The upper
        // half is used because the low bits of such a generator repeat quickly.
        state = state * 1103515245u + 12345u;
        sample = static_cast<int16_t>(state >> 16);
    }
    // Both extremes are forced in, as far as the count leaves room.
    if (count > 0) samples[0] = -32768;
    if (count > 1) samples[1] = 32767;
    return samples;
}

EffectAudioWaveformSamplesInfo samplesInfoOf(const std::vector<int16_t>& samples, int64_t channels, int64_t frames) {
    EffectAudioWaveformSamplesInfo info;
    for (int16_t sample : samples) {
        const auto bits = static_cast<uint16_t>(sample);
        info.buffer.push_back(static_cast<uint8_t>(bits & 0xff));
        info.buffer.push_back(static_cast<uint8_t>(bits >> 8));
    }
    info.channels = channels;
    info.range = {0, frames};
    return info;
}

platform::URL FakeSamplesProvider::audioURL() const {
    return platform::URL::fileURLWithPath("/host/fake.wav", false);
}

std::optional<std::vector<float>> FakeSamplesProvider::downsampleTo(int64_t count, EffectAudioWaveformType type) const {
    // Recorded from a const method, which is why the list is mutable.
    requests.push_back({count, type});
    return values;
}

// The completion is dropped and never called.
void FakeSamplesProvider::loadCompletion(LoadCompletion) {}

}  // namespace vantrel::testing
