#pragma once
// What the editor view tells its host: drags, moves, trims, selection, taps, seeks and
// scrolling. Every call comes on the main thread, with the view first. The view is passed
// as a reference that is only good for the call: a host must not keep it (the view's
// teardown still reports its closing seek).
#include <memory>

#include "Core/EffectInteractionType.h"
#include "Core/Model/EffectModel/VantrelBaseModel.h"
#include "Core/VantrelSeekParam.h"
#include "Core/VantrelViewDraggingState.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreMedia/CMTime.h"

namespace vantrel {

class VantrelView;

class VantrelViewDelegate {
public:
    using Model = std::shared_ptr<VantrelBaseModel>;

    virtual ~VantrelViewDelegate() = default;

    // A long-press drag of `effect` began.
    virtual void vantrelViewDidStartLongPressEffect(VantrelView& view, const Model& effect) = 0;
    // The drag of `effect` (the item the start named) ended, after any drop.
    virtual void vantrelViewDidEndLongPressEffect(VantrelView& view, const Model& effect) = 0;
    // A dragged item was dropped; `previousEffect` is the item before it in its track, else
    // the last of the track above, else null.
    virtual void vantrelViewDidMoveEffect(VantrelView& view, const Model& effect, const Model& previousEffect) = 0;
    // A trim of the selected item began, on its left handle or not.
    virtual void vantrelViewDidBeginAdjustingEffect(VantrelView& view, const Model& effect, bool isLeft) = 0;
    // A trim step changed the item.
    virtual void vantrelViewAdjustingEffect(VantrelView& view, const Model& effect, bool isLeft) = 0;
    // The moving edge reached the media source's own edge, at that timeline time.
    virtual void vantrelViewDidReachBoundaryOfEffect(VantrelView& view, const Model& effect, bool isLeft,
                                                     const platform::CMTime& atTime) = 0;
    // The trim ended or was cancelled.
    virtual void vantrelViewDidEndAdjustingEffect(VantrelView& view, const Model& effect, bool isLeft) = 0;
    // A selection notification that names an item; always followed by the next overload.
    virtual void vantrelViewDidSelectEffect(VantrelView& view, const Model& effect) = 0;
    virtual void vantrelViewDidSelectEffect(VantrelView& view, const Model& effect,
                                            const EffectInteractionType& interaction) = 0;
    // A tap on an item that is locked or not clickable; the selection stays.
    virtual void vantrelViewDidTapLockedEffect(VantrelView& view, const Model& effect,
                                               const EffectInteractionType& interaction) = 0;
    // A tap on the timeline, at the time of its x.
    virtual void vantrelViewDidTapAtTime(VantrelView& view, const platform::CMTime& time) = 0;
    // A double tap on an item, at the time of its x.
    virtual void vantrelViewDidDoubleTapEffect(VantrelView& view, const Model& effect,
                                               const platform::CMTime& atTime) = 0;
    // A selection notification that names no item (`effect` is null); always followed by the
    // next overload.
    virtual void vantrelViewDidDeselectEffect(VantrelView& view, const Model& effect) = 0;
    virtual void vantrelViewDidDeselectEffect(VantrelView& view, const Model& effect,
                                              const EffectInteractionType& interaction) = 0;
    // Seek the player: always a time within [0, video duration − 1/600 s].
    virtual void vantrelViewSeekTo(VantrelView& view, const VantrelSeekParam& param,
                                   VantrelViewDraggingState state) = 0;
    // Each scroll step that is mirrored, with the collection view's content offset.
    virtual void vantrelViewChangeContentOffset(VantrelView& view, const platform::CGPoint& offset) {
        (void)view;
        (void)offset;
    }
    // Scrolling came to rest.
    virtual void vantrelViewDidEndScroll() {}
};

}  // namespace vantrel
