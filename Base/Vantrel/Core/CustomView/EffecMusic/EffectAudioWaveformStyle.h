#pragma once
// How a waveform is drawn: one vertical stroke per amplitude, or one filled outline.

namespace vantrel {

enum class EffectAudioWaveformStyle { line, fill };

}  // namespace vantrel
