#include "Core/CustomView/EffecMusic/EffectAudioWaveformDownsampler.h"

#include <algorithm>
#include <cstring>

#include "Platform/Accelerate/vDSP.h"

namespace vantrel {

namespace {

// Whole blocks are converted and reduced a cache-sized run at a time: every value still
// goes through vflt16, vabs (and vdbcon, vclip) and desamp in that order, with the same
// results as one pass over the whole buffer, without a float copy of all of it.
constexpr int64_t kRunValues = 1 << 16;

// The 16-bit values [first, first + count) of `bytes` as floats, through a small aligned
// block so the byte buffer is never read as another type.
void convertSamples(const std::vector<uint8_t>& bytes, int64_t first, int64_t count, float* out) {
    constexpr int64_t kBlock = 4096;
    short block[kBlock];
    for (int64_t done = 0; done < count;) {
        const int64_t take = std::min(kBlock, count - done);
        std::memcpy(block, bytes.data() + (first + done) * 2, static_cast<size_t>(take) * 2);
        platform::vDSP_vflt16(block, 1, out + done, 1, static_cast<platform::vDSP_Length>(take));
        done += take;
    }
}

}  // namespace

std::optional<std::vector<float>> downsampleWaveformSamples(const std::optional<EffectAudioWaveformSamplesInfo>& info,
                                                            int64_t count, EffectAudioWaveformType type) {
    if (!info || count < 1) return std::nullopt;
    const __int128 requested =
        static_cast<__int128>(info->channels) * (static_cast<__int128>(info->range.upperBound) - info->range.lowerBound);
    const __int128 perPixelWide = requested / count;
    const int64_t sampleCount = static_cast<int64_t>(info->buffer.size() / 2);
    // More per pixel than there are samples makes no whole block.
    int64_t samplesPerPixel = perPixelWide > sampleCount ? sampleCount + 1 : static_cast<int64_t>(perPixelWide);
    if (samplesPerPixel < 2) samplesPerPixel = 1;
    const int64_t length = sampleCount / samplesPerPixel;

    std::vector<float> result;
    if (length > 0) {
        const std::vector<float> filter(static_cast<size_t>(samplesPerPixel), 1.0f / static_cast<float>(samplesPerPixel));
        const float reference = 32768.0f;
        const float low = noiseFloor(type);
        const float high = 0.0f;
        const int64_t blocksPerRun = std::max<int64_t>(1, kRunValues / samplesPerPixel);
        std::vector<float> values(static_cast<size_t>(std::min(length, blocksPerRun) * samplesPerPixel));
        result.resize(static_cast<size_t>(length));
        for (int64_t block = 0; block < length; block += blocksPerRun) {
            const int64_t blocks = std::min(blocksPerRun, length - block);
            const auto n = static_cast<platform::vDSP_Length>(blocks * samplesPerPixel);
            convertSamples(info->buffer, block * samplesPerPixel, blocks * samplesPerPixel, values.data());
            platform::vDSP_vabs(values.data(), 1, values.data(), 1, n);
            if (type == EffectAudioWaveformType::logarithmic) {
                platform::vDSP_vdbcon(values.data(), 1, &reference, values.data(), 1, n, 1);
                platform::vDSP_vclip(values.data(), 1, &low, &high, values.data(), 1, n);
            }
            platform::vDSP_desamp(values.data(), samplesPerPixel, filter.data(), result.data() + block,
                                  static_cast<platform::vDSP_Length>(blocks),
                                  static_cast<platform::vDSP_Length>(samplesPerPixel));
        }
    }

    const int64_t m = length;
    if (m > 0 && m < count) {
        if (count > kMaxStretchedWaveformValues) return std::nullopt;
        std::vector<float> stretched(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            const double x = static_cast<double>(m - 1) * static_cast<double>(i) / static_cast<double>(count - 1);
            const auto j = static_cast<int64_t>(x);
            if (j < m - 1) {
                const float f = static_cast<float>(x - static_cast<double>(j));
                stretched[static_cast<size_t>(i)] = result[static_cast<size_t>(j)] +
                                                    (result[static_cast<size_t>(j + 1)] - result[static_cast<size_t>(j)]) * f;
            } else {
                stretched[static_cast<size_t>(i)] = result[static_cast<size_t>(m - 1)];
            }
        }
        return stretched;
    }
    return result;
}

}  // namespace vantrel
