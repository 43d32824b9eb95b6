#pragma once
// The amplitude scale of a waveform: absolute sample values, or decibels below full scale
// clipped at the noise floor.

namespace vantrel {

enum class EffectAudioWaveformType { linear, logarithmic };

// 0 for linear, -50 for logarithmic.
constexpr float noiseFloor(EffectAudioWaveformType type) {
    return type == EffectAudioWaveformType::logarithmic ? -50.0f : 0.0f;
}

}  // namespace vantrel
