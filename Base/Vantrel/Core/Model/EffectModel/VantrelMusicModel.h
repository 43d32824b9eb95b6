#pragma once
// One piece of music on the timeline: its name, border and speed for its view, and the
// source of its waveform (an audio file, loaded once and shared through the process-wide
// cache, or a samples provider handed over by the host). Its trim limits are bounded by the
// whole audio file, and it offers the starts of its loops as snap times.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Model/EffectModel/AudioWaveformSamplesProvider.h"
#include "Core/Model/EffectModel/VantrelMediaModel.h"
#include "Core/Model/EffectModel/VantrelMusicType.h"
#include "Platform/Foundation/URL.h"

namespace vantrel {

class EffectAudioWaveformResource;

class VantrelMusicModel : public VantrelMediaModel {
public:
    using AudioResourceCompletion = std::function<void(std::shared_ptr<AudioWaveformSamplesProvider>)>;

    static std::shared_ptr<VantrelMusicModel> make();
    VantrelMusicModel();

    std::string className() const override { return "VantrelMusicModel"; }

    // Setting a provider stores it and, when not null, asks it to start loading at once.
    const std::shared_ptr<AudioWaveformSamplesProvider>& samplesProvider() const { return samplesProvider_; }
    void setSamplesProvider(std::shared_ptr<AudioWaveformSamplesProvider> provider);
    // Setting a URL stores it and, while no provider is set, asks for the waveform (a null
    // URL clears the loaded resource). Old and new values are not compared.
    const std::optional<platform::URL>& audioURL() const { return audioURL_; }
    void setAudioURL(std::optional<platform::URL> url);

    // Main thread. The provider when one is set; otherwise the item's resource, the cached
    // one or a load of audioURL, whose single waiting completion is the latest one given.
    void loadAudioResourceWithCompletion(AudioResourceCompletion completion);
    // A load of audioURL is running.
    bool isLoading() const { return isLoading_; }

    void inheritReplacementModel(const std::shared_ptr<VantrelBaseModel>& model) override;
    // The starts of the audio's repeats, 0, step, 2 × step, … (at most 10,000 + 1 of them);
    // none when the item does not run past its audio.
    std::optional<std::vector<CMTime>> adsorbTimeList() const override;

    std::optional<VantrelTimeLimitPair> timeEdgeLimitOfClass(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel, const CMTime& rightOutsideDuration) const override;
    std::optional<VantrelTimeLimitPair> timeReachEndOfClass(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel) const override;

    // None for an item that is not a music item; bounded by the whole audio file.
    static std::optional<VantrelTimeLimitPair> timeEdgeLimitWithCheckModel(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel, const CMTime& rightOutsideDuration);
    // Where the audio begins and ends on the timeline, unclamped; none for other items.
    static std::optional<VantrelTimeLimitPair> timeReachEndWithCheckModel(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel);

    // The most snap times adsorbTimeList() lists after zero.
    static constexpr int64_t kMaxAdsorbRepeatCount = 10000;

    VantrelMusicType musicType = VantrelMusicType::normal;
    std::optional<std::string> musicName;
    bool hasConfigRhythmItems = false;
    CGFloat borderWidth = 0;
    CGFloat speedValue = 1.0;
    // The loaded waveform resource of audioURL.
    std::shared_ptr<EffectAudioWaveformResource> audioResource;
    // The completion waiting for the running load.
    std::function<void(std::shared_ptr<EffectAudioWaveformResource>)> completion;

protected:
    std::shared_ptr<VantrelBaseModel> newInstance() const override;
    void copyFieldsTo(VantrelBaseModel& copy) const override;
    bool isOfReceiverClass(const VantrelBaseModel& model) const override;

private:
    void didFinishLoading(const platform::Result<std::shared_ptr<EffectAudioWaveformResource>>& result);

    bool isLoading_ = false;
    std::shared_ptr<AudioWaveformSamplesProvider> samplesProvider_;
    std::optional<platform::URL> audioURL_;
};

}  // namespace vantrel
