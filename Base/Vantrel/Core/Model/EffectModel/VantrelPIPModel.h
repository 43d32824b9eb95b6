#pragma once
// A media item that overlays a picture on the main video: a video, a still image or an
// animated GIF. It lives on taller rows with its own trim handles; a still image may be
// stretched freely, a video or GIF stays inside its usable source range.
#include <memory>
#include <optional>
#include <string>

#include "Core/Model/EffectModel/EffectSourceType.h"
#include "Core/Model/EffectModel/VantrelMediaModel.h"
#include "Platform/AVFoundation/AVURLAsset.h"
#include "Platform/Foundation/URL.h"

namespace vantrel {

class VantrelPIPModel : public VantrelMediaModel {
public:
    static std::shared_ptr<VantrelPIPModel> make();
    static std::shared_ptr<VantrelPIPModel> make(platform::URL url, EffectSourceType type);
    VantrelPIPModel();

    std::string className() const override { return "VantrelPIPModel"; }

    // 36 points.
    CGFloat trackHeight() const override;
    std::shared_ptr<const platform::UIImage> leftHandlerImage() const override;
    std::shared_ptr<const platform::UIImage> rightHandlerImage() const override;

    std::optional<VantrelTimeLimitPair> timeEdgeLimitOfClass(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel, const CMTime& rightOutsideDuration) const override;
    // None for an item that is not a picture-in-picture item; an image has no source bound,
    // and no looping flag is read.
    static std::optional<VantrelTimeLimitPair> timeEdgeLimitWithCheckModel(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel, const CMTime& rightOutsideDuration);

    EffectSourceType type = EffectSourceType::video;
    std::optional<platform::URL> url;
    std::optional<std::string> localIdentifier;
    // Created and set by the host for video sources.
    std::shared_ptr<platform::AVURLAsset> asset;
    CGFloat speed = 1.0;
    bool isResourceLost = false;

protected:
    std::shared_ptr<VantrelBaseModel> newInstance() const override;
    void copyFieldsTo(VantrelBaseModel& copy) const override;
    bool isOfReceiverClass(const VantrelBaseModel& model) const override;
};

}  // namespace vantrel
