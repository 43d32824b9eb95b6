#pragma once
// Turns decoded samples into drawable amplitudes for a requested count: block means of the
// absolute values (or of their decibels below full scale, clipped at the noise floor),
// stretched by linear interpolation when the audio holds fewer samples than asked for.
// All intermediates are 32-bit floats.
#include <cstdint>
#include <optional>
#include <vector>

#include "Core/CustomView/EffecMusic/EffectAudioWaveformSamplesInfo.h"
#include "Core/Model/EffectModel/EffectAudioWaveformType.h"

namespace vantrel {

// Stretching past this many values gives none rather than an allocation the process
// cannot make.
inline constexpr int64_t kMaxStretchedWaveformValues = int64_t{1} << 26;

// None without samples or for a count below 1; an empty buffer gives an empty list. With
// m whole blocks of samples-per-pixel values (channels × requested frames ÷ count, at least
// 1) the result holds m values when m ≥ count, else exactly `count`.
std::optional<std::vector<float>> downsampleWaveformSamples(const std::optional<EffectAudioWaveformSamplesInfo>& info,
                                                            int64_t count, EffectAudioWaveformType type);

}  // namespace vantrel
