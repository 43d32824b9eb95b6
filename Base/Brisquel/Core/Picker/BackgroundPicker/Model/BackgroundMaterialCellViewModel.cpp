#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialCellViewModel.h"

#include <utility>

namespace brisquel {

std::shared_ptr<BackgroundMaterialCellViewModel> BackgroundMaterialCellViewModel::make(
    std::shared_ptr<BackgroundMaterialModel> model) {
    return platform::make<BackgroundMaterialCellViewModel>(std::move(model));
}

BackgroundMaterialCellViewModel::BackgroundMaterialCellViewModel(std::shared_ptr<BackgroundMaterialModel> model)
    : model(std::move(model)) {}

void BackgroundMaterialCellViewModel::setDownloadState(BackgroundMaterialDownloadState state) {
    downloadState_ = state;
    // A copy: the callback may replace itself (a tile reconfigured from inside it).
    if (auto callback = onDownloadStateChanged) callback(downloadState_);
}

}  // namespace brisquel
