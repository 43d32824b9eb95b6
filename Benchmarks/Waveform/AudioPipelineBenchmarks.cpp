// Speed of the work under a waveform: the resource's down-sampling of a three-minute stereo
// 44.1 kHz file to 4140 values (linear, and with the decibel scale), the vector routines that
// down-sampling runs, and decoding a file through the asset reader's PCM output. The inputs
// are made here, at run time, and removed at exit.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/Accelerate/vDSP.h"
#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/AVFoundation/AVAssetReaderTrackOutput.h"
#include "Platform/AVFoundation/AVURLAsset.h"
#include "Platform/Dispatch/RunLoop.h"

#include "Core/CustomView/EffecMusic/EffectAudioWaveformResource.h"

namespace {

using namespace platform;

constexpr int64_t kRate = 44100;
constexpr int64_t kChannels = 2;

// Interleaved samples of `seconds` of a varied signal.
std::vector<short> signal(int64_t seconds) {
    std::vector<short> samples(static_cast<size_t>(seconds * kRate * kChannels));
    uint32_t state = 7;
    for (auto& sample : samples) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<short>(state >> 16);
    }
    return samples;
}

const std::vector<short>& threeMinutes() {
    static const auto samples = signal(180);
    return samples;
}

// The vector steps of one down-sampling, as the waveform resource runs them: whole blocks
// a cache-sized run at a time through convert, absolute value, optionally decibels clipped
// at -50, then block means.
void downsampleCore(benchmark::State& state, bool logarithmic) {
    const auto& samples = threeMinutes();
    const int64_t count = 4140;
    const int64_t perPixel = static_cast<int64_t>(samples.size()) / count;
    const int64_t length = static_cast<int64_t>(samples.size()) / perPixel;
    const int64_t blocksPerRun = std::max<int64_t>(1, (1 << 16) / perPixel);
    const std::vector<float> filter(static_cast<size_t>(perPixel), 1.0f / static_cast<float>(perPixel));
    for (auto _ : state) {
        std::vector<float> values(static_cast<size_t>(blocksPerRun * perPixel));
        std::vector<float> out(static_cast<size_t>(length));
        for (int64_t block = 0; block < length; block += blocksPerRun) {
            const int64_t blocks = std::min(blocksPerRun, length - block);
            const auto n = static_cast<vDSP_Length>(blocks * perPixel);
            vDSP_vflt16(samples.data() + block * perPixel, 1, values.data(), 1, n);
            vDSP_vabs(values.data(), 1, values.data(), 1, n);
            if (logarithmic) {
                const float reference = 32768.0f, low = -50.0f, high = 0.0f;
                vDSP_vdbcon(values.data(), 1, &reference, values.data(), 1, n, 1);
                vDSP_vclip(values.data(), 1, &low, &high, values.data(), 1, n);
            }
            vDSP_desamp(values.data(), perPixel, filter.data(), out.data() + block, static_cast<vDSP_Length>(blocks),
                        static_cast<vDSP_Length>(perPixel));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * length * perPixel);
}

void BM_DownsampleVectorStepsLinear(benchmark::State& state) { downsampleCore(state, false); }
void BM_DownsampleVectorStepsLogarithmic(benchmark::State& state) { downsampleCore(state, true); }
BENCHMARK(BM_DownsampleVectorStepsLinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownsampleVectorStepsLogarithmic)->Unit(benchmark::kMillisecond);

void put(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Removes the generated file when the process ends.
struct RemovedAtExit {
    std::string path;
    ~RemovedAtExit() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

// A WAV file of the three-minute signal, written once per run.
const std::string& wavFile() {
    static const RemovedAtExit file{[] {
        const auto file = std::filesystem::temp_directory_path() / ("waveform-bench-" + std::to_string(::getpid()) + ".wav");
        const auto& samples = threeMinutes();
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        const auto data = static_cast<uint32_t>(samples.size() * 2);
        out.write("RIFF", 4);
        put(out, 36 + data, 4);
        out.write("WAVEfmt ", 8);
        put(out, 16, 4);
        put(out, 1, 2);
        put(out, kChannels, 2);
        put(out, kRate, 4);
        put(out, kRate * kChannels * 2, 4);
        put(out, kChannels * 2, 2);
        put(out, 16, 2);
        out.write("data", 4);
        put(out, data, 4);
        out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(data));
        return file.string();
    }()};
    return file.path;
}

// The three-minute file loaded the way a music item loads it, once per run.
const std::shared_ptr<vantrel::EffectAudioWaveformResource>& loadedResource() {
    static const auto resource = [] {
        RunLoop::main().bindToCurrentThread();
        std::shared_ptr<vantrel::EffectAudioWaveformResource> loaded;
        bool done = false;
        vantrel::EffectAudioWaveformResource::loadFrom(URL::fileURLWithPath(wavFile(), false),
                                                       [&](vantrel::EffectAudioWaveformResource::ResourceResult result) {
                                                           if (result.ok()) loaded = result.value();
                                                           done = true;
                                                       });
        RunLoop::main().runUntil([&] { return done; }, 600);
        return loaded;
    }();
    return resource;
}

// The resource's own down-sampling of the whole file to 4140 values.
void downsampleResource(benchmark::State& state, vantrel::EffectAudioWaveformType type) {
    const auto& resource = loadedResource();
    if (!resource || !resource->samplesInfo()) {
        state.SkipWithError("the three-minute file did not load");
        return;
    }
    size_t values = 0;
    for (auto _ : state) {
        auto result = resource->downsampleTo(4140, type);
        values = result ? result->size() : 0;
        benchmark::DoNotOptimize(result);
    }
    state.counters["values"] = static_cast<double>(values);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(threeMinutes().size()));
}

void BM_DownsampleTo4140Linear(benchmark::State& state) {
    downsampleResource(state, vantrel::EffectAudioWaveformType::linear);
}
void BM_DownsampleTo4140Logarithmic(benchmark::State& state) {
    downsampleResource(state, vantrel::EffectAudioWaveformType::logarithmic);
}
BENCHMARK(BM_DownsampleTo4140Linear)->Name("downsampleTo(4140, linear)")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownsampleTo4140Logarithmic)->Name("downsampleTo(4140, logarithmic)")->Unit(benchmark::kMillisecond);

// Every sample of the file through a reader, copied out as the waveform load does.
void BM_ReadThreeMinuteWavThroughTheReader(benchmark::State& state) {
    const auto url = URL::fileURLWithPath(wavFile(), false);
    int64_t bytes = 0;
    for (auto _ : state) {
        auto asset = AVURLAsset::make(url);
        auto reader = AVAssetReader::make(asset, nullptr);
        auto output = AVAssetReaderTrackOutput::make(asset->tracksWithMediaType(AVMediaTypeAudio).front(),
                                                     linearPCM16OutputSettings());
        reader->addOutput(output);
        reader->startReading();
        std::vector<uint8_t> collected;
        while (auto buffer = output->copyNextSampleBuffer()) {
            auto block = CMSampleBufferGetDataBuffer(buffer);
            const size_t length = CMBlockBufferGetDataLength(block);
            const size_t at = collected.size();
            collected.resize(at + length);
            CMBlockBufferCopyDataBytes(block, 0, length, collected.data() + at);
            CMSampleBufferInvalidate(buffer);
        }
        bytes = static_cast<int64_t>(collected.size());
        benchmark::DoNotOptimize(collected.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReadThreeMinuteWavThroughTheReader)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
