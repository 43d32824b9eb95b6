#pragma once
// The state of one tile beside its material: the download state, and the callback through
// which the tile showing it redraws on every write of that state.
#include <functional>
#include <memory>

#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialDownloadState.h"
#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialModel.h"
#include "Platform/Foundation/NSObject.h"

namespace brisquel {

class BackgroundMaterialCellViewModel : public platform::NSObject {
public:
    static std::shared_ptr<BackgroundMaterialCellViewModel> make(std::shared_ptr<BackgroundMaterialModel> model);
    explicit BackgroundMaterialCellViewModel(std::shared_ptr<BackgroundMaterialModel> model);

    std::string className() const override { return "BackgroundMaterialCellViewModel"; }

    const std::shared_ptr<BackgroundMaterialModel> model;
    // Set by the tile currently showing this cell view model, cleared when it is reused.
    std::function<void(const BackgroundMaterialDownloadState&)> onDownloadStateChanged;

    const BackgroundMaterialDownloadState& downloadState() const { return downloadState_; }
    // Stores the state, then calls onDownloadStateChanged (also when the value is unchanged).
    void setDownloadState(BackgroundMaterialDownloadState state);

private:
    BackgroundMaterialDownloadState downloadState_ = BackgroundMaterialDownloadState::none();
};

}  // namespace brisquel
