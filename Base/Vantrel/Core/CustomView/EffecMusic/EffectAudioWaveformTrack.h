#pragma once
// The audio track a waveform resource reads: which stream of its file, and the track's
// format descriptions (each an audio description with the stream's rate and channels).
#include <vector>

#include "Platform/CoreMedia/CMFormatDescription.h"

namespace vantrel {

struct EffectAudioWaveformTrack {
    int streamIndex = -1;
    std::vector<platform::CMFormatDescriptionRef> formatDescriptions;
};

}  // namespace vantrel
