#pragma once
// A timeline item that plays a piece of a media source: which part of the source it may
// use, where in the source it starts, the source's length, volume and fades. Its split
// advances the right half's source position; its trim limits stop at the usable range.
#include <memory>

#include "Core/Model/EffectModel/VantrelBaseModel.h"

namespace vantrel {

class VantrelMediaModel : public VantrelBaseModel {
public:
    static std::shared_ptr<VantrelMediaModel> make();
    VantrelMediaModel() = default;

    std::string className() const override { return "VantrelMediaModel"; }

    // mediaFileStartTime − mediaClipStartTime.
    CMTime mediaStartTimeOffset() const;
    // mediaDuration − mediaStartTimeOffset − mediaClipDuration.
    CMTime mediaEndTimeOffset() const;

    // Takes volume and fades from a donor of the receiver's class (or a class derived from it).
    void inheritReplacementModel(const std::shared_ptr<VantrelBaseModel>& model) override;

    std::shared_ptr<VantrelViewCheckResultModel> splitEffectOfClass(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel) const override;
    std::optional<VantrelTimeLimitPair> timeEdgeLimitOfClass(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel, const CMTime& rightOutsideDuration) const override;

    // Fails for an item that is not a media item; the right half starts playing the source
    // where the left half stops.
    static std::shared_ptr<VantrelViewCheckResultModel> splitEffectWithCheckModel(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel);
    // None for an item that is not a media item; bounded by the usable source range unless
    // the track's first item loops.
    static std::optional<VantrelTimeLimitPair> timeEdgeLimitWithCheckModel(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel, const CMTime& rightOutsideDuration);

    CMTime mediaClipStartTime = CMTime::zero();
    CMTime mediaClipDuration = CMTime::zero();
    CMTime mediaFileStartTime = CMTime::zero();
    CMTime mediaDuration = CMTime::zero();
    CGFloat volume = 1.0;
    bool isReversed = false;
    bool canLoop = false;
    CMTime originMediaClipStartTime = CMTime::zero();
    CMTime fadeInDuration = CMTime::zero();
    CMTime fadeOutDuration = CMTime::zero();

protected:
    std::shared_ptr<VantrelBaseModel> newInstance() const override;
    void copyFieldsTo(VantrelBaseModel& copy) const override;
    bool isOfReceiverClass(const VantrelBaseModel& model) const override;
};

}  // namespace vantrel
