/*
 * Answers the editor's and the picker's callbacks by building key=value text and passing it to
 * callback(), which prints it through the shared DemoLog. Items are printed through nameOf(),
 * which gives an unknown identifier the next new-N name, so printing a callback can change the
 * log's state. Some callbacks also leave something for the script to read or wait on: the player
 * time, three counters and the list of picker selections. The player time closes a loop, since a
 * seek writes it and currentPlaybackTime() returns it.
 */
#include "DemoHost.h"

#include <cstdio>

#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialModel.h"
#include "Core/VantrelSeekParam.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace demo {

void DemoHost::callback(const std::string& member, const std::string& fields) {
    // The check reports and goes on, so the callback's own line still follows. The error it counts
    // makes DemoScript::run() return false at the end.
    if (!platform::isMainThread()) log_.error("callback " + member + " off the main thread");
    // The separating space is added only when there are fields, so vantrelViewDidEndScroll prints
    // no trailing space.
    log_.print("cb", member + (fields.empty() ? "" : " " + fields));
}

void DemoHost::vantrelViewDidStartLongPressEffect(vantrel::VantrelView&, const Model& effect) {
    callback("vantrelViewDidStartLongPressEffect", "effect=" + log_.nameOf(effect));
}
void DemoHost::vantrelViewDidEndLongPressEffect(vantrel::VantrelView&, const Model& effect) {
    std::string fields = "effect=" + log_.nameOf(effect);
    // Track and start are read from the model itself, so a null effect prints effect=none and
    // nothing more.
    if (effect) {
        fields += " track=" + std::to_string(effect->layerIndex) + " start=" + DemoLog::seconds(effect->startTime);
    }
    callback("vantrelViewDidEndLongPressEffect", fields);
}
void DemoHost::vantrelViewDidMoveEffect(vantrel::VantrelView&, const Model& effect, const Model& previousEffect) {
    // Both models may be null: a null effect prints track=none as well, and a null previousEffect
    // prints previous=none.
    callback("vantrelViewDidMoveEffect", "effect=" + log_.nameOf(effect) + " track=" +
                                             (effect ? std::to_string(effect->layerIndex) : "none") +
                                             " previous=" + log_.nameOf(previousEffect));
}
void DemoHost::vantrelViewDidBeginAdjustingEffect(vantrel::VantrelView&, const Model& effect, bool isLeft) {
    callback("vantrelViewDidBeginAdjustingEffect", "effect=" + log_.nameOf(effect) + " side=" + side(isLeft));
}
void DemoHost::vantrelViewAdjustingEffect(vantrel::VantrelView&, const Model& effect, bool isLeft) {
    // The duration is read from the model at the moment of the call, so successive lines show the
    // length as it stands at each report.
    callback("vantrelViewAdjustingEffect",
             "effect=" + log_.nameOf(effect) + " side=" + side(isLeft) +
                 " length=" + (effect ? DemoLog::seconds(effect->duration) : "none"));
}
void DemoHost::vantrelViewDidReachBoundaryOfEffect(vantrel::VantrelView&, const Model& effect, bool isLeft,
                                                   const platform::CMTime& atTime) {
    callback("vantrelViewDidReachBoundaryOfEffect",
             "effect=" + log_.nameOf(effect) + " side=" + side(isLeft) + " time=" + DemoLog::seconds(atTime));
}
void DemoHost::vantrelViewDidEndAdjustingEffect(vantrel::VantrelView&, const Model& effect, bool isLeft) {
    callback("vantrelViewDidEndAdjustingEffect",
             "effect=" + log_.nameOf(effect) + " side=" + side(isLeft) +
                 " length=" + (effect ? DemoLog::seconds(effect->duration) : "none"));
}
void DemoHost::vantrelViewDidSelectEffect(vantrel::VantrelView&, const Model& effect) {
    callback("vantrelViewDidSelectEffect", "effect=" + log_.nameOf(effect));
}
void DemoHost::vantrelViewDidSelectEffect(vantrel::VantrelView&, const Model& effect,
                                          const vantrel::EffectInteractionType& interaction) {
    // Prints the same member name as the overload without an interaction; the interaction field is
    // what tells the two lines apart.
    callback("vantrelViewDidSelectEffect", "effect=" + log_.nameOf(effect) + " interaction=" + log_.interaction(interaction));
}
void DemoHost::vantrelViewDidTapLockedEffect(vantrel::VantrelView&, const Model& effect,
                                             const vantrel::EffectInteractionType& interaction) {
    callback("vantrelViewDidTapLockedEffect",
             "effect=" + log_.nameOf(effect) + " interaction=" + log_.interaction(interaction));
}
void DemoHost::vantrelViewDidTapAtTime(vantrel::VantrelView&, const platform::CMTime& time) {
    callback("vantrelViewDidTapAtTime", "time=" + DemoLog::seconds(time));
}
void DemoHost::vantrelViewDidDoubleTapEffect(vantrel::VantrelView&, const Model& effect,
                                             const platform::CMTime& atTime) {
    callback("vantrelViewDidDoubleTapEffect", "effect=" + log_.nameOf(effect) + " time=" + DemoLog::seconds(atTime));
}
void DemoHost::vantrelViewDidDeselectEffect(vantrel::VantrelView&, const Model& effect) {
    callback("vantrelViewDidDeselectEffect", "effect=" + log_.nameOf(effect));
}
void DemoHost::vantrelViewDidDeselectEffect(vantrel::VantrelView&, const Model& effect,
                                            const vantrel::EffectInteractionType& interaction) {
    callback("vantrelViewDidDeselectEffect",
             "effect=" + log_.nameOf(effect) + " interaction=" + log_.interaction(interaction));
}
void DemoHost::vantrelViewSeekTo(vantrel::VantrelView&, const vantrel::VantrelSeekParam& param,
                                 vantrel::VantrelViewDraggingState state) {
    // A real host seeks its player here; the pretend player only remembers the time.
    playerTime = param.time();
    // stepZoom() takes this count before and after its pinch and prints the difference as seeks=.
    ++seekCount;
    callback("vantrelViewSeekTo", "time=" + DemoLog::seconds(param.time()) + " state=" + vantrel::description(state));
}
void DemoHost::vantrelViewChangeContentOffset(vantrel::VantrelView&, const platform::CGPoint& offset) {
    char text[64];
    // Only the horizontal offset is printed, with one decimal: 12.34 gives x=12.3. snprintf cuts
    // the text at the buffer's size instead of writing past it.
    std::snprintf(text, sizeof text, "x=%.1f", offset.x);
    callback("vantrelViewChangeContentOffset", text);
}
void DemoHost::vantrelViewDidEndScroll() {
    // The frame loops in stepScroll() and stepSplit() compare this count with an earlier value to
    // learn that a scroll has ended. Without the increment they would run to their frame limit and
    // log an error.
    ++endScrollCount;
    callback("vantrelViewDidEndScroll", "");
}

std::optional<platform::CMTime> DemoHost::currentPlaybackTime() {
    // Each read is logged, so the output also shows when the editor asks for the time. The
    // optional returned here is never empty; before the first seek it holds zero.
    callback("currentPlaybackTime", "time=" + DemoLog::seconds(playerTime));
    return playerTime;
}

platform::CMTime DemoHost::convertTime(const platform::CMTime& time, const std::shared_ptr<vantrel::VantrelPIPModel>& model) {
    // The pretend player plays every source at its timeline time.
    callback("convertTime", "effect=" + log_.nameOf(std::static_pointer_cast<vantrel::VantrelBaseModel>(model)) +
                                " time=" + DemoLog::seconds(time));
    // The time goes back unchanged, so 6.5 s in gives 6.5 s out. The model serves only to name the
    // item in the printed line.
    return time;
}

void DemoHost::backgroundMaterialPickerWillDownload(brisquel::BackgroundMaterialPicker&,
                                                    const std::shared_ptr<brisquel::BackgroundMaterialModel>& model) {
    // stepPickerSelected() subtracts an earlier value from this count to show whether a second tap
    // started another download.
    ++willDownloadCount;
    // materialName is a std::function that is empty until the script sets it, and calling an empty
    // one throws. The question mark stands in until then.
    callback("backgroundMaterialPickerWillDownload", "material=" + (materialName ? materialName(model) : "?"));
}

void DemoHost::backgroundMaterialPickerDidSelect(brisquel::BackgroundMaterialPicker&,
                                                 const std::shared_ptr<brisquel::BackgroundMaterialModel>& model,
                                                 const std::optional<std::string>& localPath) {
    // The script waits for this list to grow and then reads its last entry, so each selection is
    // appended and none replaces an earlier one. The entry shares ownership of the model and keeps
    // an absent path as absent.
    pickerSelections.push_back({model, localPath});
    callback("backgroundMaterialPickerDidSelect",
             "material=" + (materialName ? materialName(model) : "?") + " path=" + log_.path(localPath));
}

}  // namespace demo
