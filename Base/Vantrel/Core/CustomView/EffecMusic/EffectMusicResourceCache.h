#pragma once
// The process-wide cache of loaded waveform resources, by audio file path; no limit and no
// eviction of its own. Main thread only.
#include <memory>
#include <string>
#include <unordered_map>

#include "Core/CustomView/EffecMusic/EffectAudioWaveformResource.h"

namespace vantrel {

class EffectMusicResourceCache {
public:
    // Created on first use, never destroyed.
    static std::shared_ptr<EffectMusicResourceCache> sharedInstance();

    std::unordered_map<std::string, std::shared_ptr<EffectAudioWaveformResource>> resourceCache;
};

}  // namespace vantrel
