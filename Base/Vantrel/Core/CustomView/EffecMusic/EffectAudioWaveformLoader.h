#pragma once
// The file load behind EffectAudioWaveformResource::loadFrom: opens the audio file as an
// asset, loads its duration and tracks off the main thread, checks the first audio track's
// stream description, creates the resource and decodes all its samples, then reports. One
// load per URL at a time (the front coalesces); loads of different URLs run in parallel.
#include <optional>

#include "Core/CustomView/EffecMusic/EffectAudioWaveformResource.h"
#include "Core/CustomView/EffecMusic/EffectAudioWaveformSamplesInfo.h"

namespace vantrel {

class EffectAudioWaveformLoader {
public:
    // Reports once, from the loading thread: the resource (also when its samples could not
    // be read), the platform's error when the file's values did not load, else the load
    // error (domain "olvex", code 0, "load <URL> failed"). A URL that names no existing
    // regular local file fails with the load error without opening anything.
    static void innerLoadFrom(const platform::URL& url, EffectAudioWaveformResource::ResourceCompletion completion);

    // Decodes the frames [range) of the resource's track (all of them when none) into
    // 16-bit interleaved samples and stores them in `samplesInfo`. Leaves it unchanged for
    // an empty range, when no reader can be made or a format description has no stream
    // description. A read that ends early keeps what it got when that is more bytes than
    // half the frame count, else sets none and writes "AudioWaveformResource failed to read
    // samples: <error>" ("nil" without an error).
    static void readSamplesFrom(const EffectAudioWaveformResource& resource,
                            std::optional<EffectAudioWaveformSamplesInfo::Range> range,
                            std::optional<EffectAudioWaveformSamplesInfo>& samplesInfo);

    // The load error of a URL.
    static platform::NSError loadError(const platform::URL& url);
};

}  // namespace vantrel
