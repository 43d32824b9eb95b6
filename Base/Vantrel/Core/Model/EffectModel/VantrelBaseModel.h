#pragma once
// One timed item on one track of the timeline, identified by its modelID. The host creates
// items and hands them to the editor; tracks, views and the edit rules share and change
// the same objects. The class-level edit rules are static members; the view dispatches the
// kind-dependent ones through the *OfClass forwarders, which each class overrides.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Model/EffectModel/EffectMediaDecorateItem.h"
#include "Core/Model/EffectModel/VantrelTimeLimitPair.h"
#include "Core/Model/EffectModel/VantrelType.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIImage.h"

namespace vantrel {

using platform::CGFloat;
using platform::CMTime;

class VantrelViewCheckModel;
class VantrelViewCheckResultModel;
class VantrelSectionInterspace;

class VantrelBaseModel : public platform::NSObject {
public:
    static std::shared_ptr<VantrelBaseModel> make();
    VantrelBaseModel();

    std::string className() const override { return "VantrelBaseModel"; }

    // startTime + duration.
    virtual CMTime endTime() const;
    // The height the item asks of its track.
    virtual CGFloat trackHeight() const;
    // Trim-handle images: the library's resource bundle, then the main bundle; a new image
    // on every read, null when neither has it.
    virtual std::shared_ptr<const platform::UIImage> leftHandlerImage() const;
    virtual std::shared_ptr<const platform::UIImage> rightHandlerImage() const;

    // A new item of the receiver's own class (made through that class's make()) carrying
    // the copied fields of every class from the base down; flags are not copied. Callers
    // cast the result.
    virtual std::shared_ptr<platform::NSObject> copyWith() const;
    // Takes over settings from an item this one replaces in a container; the base does
    // nothing.
    virtual void inheritReplacementModel(const std::shared_ptr<VantrelBaseModel>& model);
    // Extra snap times the item offers while dragged or trimmed; none for the base.
    virtual std::optional<std::vector<CMTime>> adsorbTimeList() const;

    // Kind-dependent rules, dispatched on the item's class.
    virtual std::shared_ptr<VantrelViewCheckResultModel> splitEffectOfClass(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel) const;
    virtual std::optional<VantrelTimeLimitPair> timeEdgeLimitOfClass(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel, const CMTime& rightOutsideDuration) const;
    virtual std::optional<VantrelTimeLimitPair> timeReachEndOfClass(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel) const;

    // The free gaps of track `sectionIndex` of the request, ignoring `ignoreModel` (by
    // object identity). An index that names no track is one empty track.
    static std::shared_ptr<VantrelSectionInterspace> sectionInterspaceWithCheckModel(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel, int64_t sectionIndex,
        const std::shared_ptr<VantrelBaseModel>& ignoreModel);
    // Places the request's item at addStartTime on the first track, from its own, with room.
    // Both placements fail, changing nothing, when the chosen track would stand at position
    // rules::kMaxTrackCount or later.
    static std::shared_ptr<VantrelViewCheckResultModel> addEffectWithCheckModel(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel);
    // Places a copy of the request's item at its own time on the first track, from track 0,
    // with room.
    static std::shared_ptr<VantrelViewCheckResultModel> copyEffectWithCheckModel(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel);
    // Whether the request's item fits at moveToInterspace (its own place counts as free).
    static bool checkMovableWithCheckModel(const std::shared_ptr<VantrelViewCheckModel>& checkModel);

    // Base forms of the kind-dependent rules.
    static std::shared_ptr<VantrelViewCheckResultModel> splitEffectWithCheckModel(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel);
    static std::optional<VantrelTimeLimitPair> timeEdgeLimitWithCheckModel(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel, const CMTime& rightOutsideDuration);
    static std::optional<VantrelTimeLimitPair> timeReachEndWithCheckModel(
        const std::shared_ptr<VantrelViewCheckModel>& checkModel);

    std::string modelID;
    CMTime startTime = CMTime::zero();
    CMTime duration = CMTime::zero();
    int64_t layerIndex = 0;
    CMTime addDefaultDuration;
    CMTime minDuration;
    CMTime maxDuration;
    VantrelType effectType = VantrelType::music;
    std::shared_ptr<EffectMediaDecorateItem> decorateItem;
    bool isLocked = false;
    bool isClickable = true;
    bool isDraggable = true;
    bool isHighlightable = true;

protected:
    // A fresh item of the receiver's dynamic class; each class overrides it.
    virtual std::shared_ptr<VantrelBaseModel> newInstance() const;
    // Copies this class's fields into `copy` (a fresh item of the same class); each class
    // calls its parent's step first.
    virtual void copyFieldsTo(VantrelBaseModel& copy) const;
    // Whether `model` is of the receiver's dynamic class or a class derived from it.
    virtual bool isOfReceiverClass(const VantrelBaseModel& model) const;
};

// Items are equal when their modelIDs are.
inline bool operator==(const VantrelBaseModel& a, const VantrelBaseModel& b) { return a.modelID == b.modelID; }

}  // namespace vantrel

template <>
struct std::hash<vantrel::VantrelBaseModel> {
    std::size_t operator()(const vantrel::VantrelBaseModel& model) const noexcept {
        return std::hash<std::string>()(model.modelID);
    }
};
