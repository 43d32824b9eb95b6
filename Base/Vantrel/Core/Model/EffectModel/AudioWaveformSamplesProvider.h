#pragma once
// A source of waveform samples: the library's own file resource, or an object the host
// hands to a music item in place of an audio file.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Core/Model/EffectModel/EffectAudioWaveformType.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"

namespace vantrel {

class AudioWaveformSamplesProvider {
public:
    using LoadResult = platform::Result<std::shared_ptr<AudioWaveformSamplesProvider>>;
    // May be empty (no completion).
    using LoadCompletion = std::function<void(LoadResult)>;

    virtual ~AudioWaveformSamplesProvider() = default;

    // Length of the audio in seconds; read on the main thread while drawing.
    virtual double duration() const = 0;
    // The audio's source URL.
    virtual platform::URL audioURL() const = 0;
    // Amplitudes covering the whole audio, as a rule at least `count` of them; none when
    // there are no samples. Called many times with different counts; never changes the
    // provider.
    virtual std::optional<std::vector<float>> downsampleTo(int64_t count, EffectAudioWaveformType type) const = 0;
    // Prepares the samples and reports, on the main thread, success with the provider to
    // draw or failure with an error. Called once without a completion as soon as the
    // provider is handed to a music item, and again with one when its view asks.
    virtual void loadCompletion(LoadCompletion completion) = 0;
};

}  // namespace vantrel
