#pragma once
// The host object: the editor's delegate and data source and the picker's delegate in one,
// as an app's editing screen would be. It is a pretend player: a seek stores the time, the
// playback time reads it back and source times are timeline times. Each callback prints one
// "[Demo] cb <member> key=value ..." line; a real host would seek its player and update its
// preview here instead.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Picker/BackgroundPicker/View/BackgroundMaterialPickerDelegate.h"
#include "Core/VantrelViewDataSource.h"
#include "Core/VantrelViewDelegate.h"
#include "DemoLog.h"

namespace demo {

class DemoHost : public vantrel::VantrelViewDelegate,
                 public vantrel::VantrelViewDataSource,
                 public brisquel::BackgroundMaterialPickerDelegate {
public:
    explicit DemoHost(DemoLog& log) : log_(log) {}

    // ---- what the script reads back ----
    platform::CMTime playerTime = platform::CMTime::zero();
    int seekCount = 0;
    int endScrollCount = 0;
    int willDownloadCount = 0;
    struct Selection {
        std::shared_ptr<brisquel::BackgroundMaterialModel> model;
        std::optional<std::string> localPath;
    };
    std::vector<Selection> pickerSelections;
    // The picker's names for its materials, set by the script.
    std::function<std::string(const std::shared_ptr<brisquel::BackgroundMaterialModel>&)> materialName;

    // ---- editor delegate ----
    void vantrelViewDidStartLongPressEffect(vantrel::VantrelView& view, const Model& effect) override;
    void vantrelViewDidEndLongPressEffect(vantrel::VantrelView& view, const Model& effect) override;
    void vantrelViewDidMoveEffect(vantrel::VantrelView& view, const Model& effect,
                                  const Model& previousEffect) override;
    void vantrelViewDidBeginAdjustingEffect(vantrel::VantrelView& view, const Model& effect, bool isLeft) override;
    void vantrelViewAdjustingEffect(vantrel::VantrelView& view, const Model& effect, bool isLeft) override;
    void vantrelViewDidReachBoundaryOfEffect(vantrel::VantrelView& view, const Model& effect, bool isLeft,
                                             const platform::CMTime& atTime) override;
    void vantrelViewDidEndAdjustingEffect(vantrel::VantrelView& view, const Model& effect, bool isLeft) override;
    void vantrelViewDidSelectEffect(vantrel::VantrelView& view, const Model& effect) override;
    void vantrelViewDidSelectEffect(vantrel::VantrelView& view, const Model& effect,
                                    const vantrel::EffectInteractionType& interaction) override;
    void vantrelViewDidTapLockedEffect(vantrel::VantrelView& view, const Model& effect,
                                       const vantrel::EffectInteractionType& interaction) override;
    void vantrelViewDidTapAtTime(vantrel::VantrelView& view, const platform::CMTime& time) override;
    void vantrelViewDidDoubleTapEffect(vantrel::VantrelView& view, const Model& effect,
                                       const platform::CMTime& atTime) override;
    void vantrelViewDidDeselectEffect(vantrel::VantrelView& view, const Model& effect) override;
    void vantrelViewDidDeselectEffect(vantrel::VantrelView& view, const Model& effect,
                                      const vantrel::EffectInteractionType& interaction) override;
    void vantrelViewSeekTo(vantrel::VantrelView& view, const vantrel::VantrelSeekParam& param,
                           vantrel::VantrelViewDraggingState state) override;
    void vantrelViewChangeContentOffset(vantrel::VantrelView& view, const platform::CGPoint& offset) override;
    void vantrelViewDidEndScroll() override;

    // ---- editor data source ----
    std::optional<platform::CMTime> currentPlaybackTime() override;
    platform::CMTime convertTime(const platform::CMTime& time,
                                 const std::shared_ptr<vantrel::VantrelPIPModel>& model) override;

    // ---- picker delegate ----
    void backgroundMaterialPickerWillDownload(brisquel::BackgroundMaterialPicker& picker,
                                              const std::shared_ptr<brisquel::BackgroundMaterialModel>& model) override;
    void backgroundMaterialPickerDidSelect(brisquel::BackgroundMaterialPicker& picker,
                                           const std::shared_ptr<brisquel::BackgroundMaterialModel>& model,
                                           const std::optional<std::string>& localPath) override;

private:
    // One "cb" line; an ERROR first when called off the main thread.
    void callback(const std::string& member, const std::string& fields);
    static std::string side(bool isLeft) { return isLeft ? "left" : "right"; }

    DemoLog& log_;
};

}  // namespace demo
