#pragma once
// The logic behind the picker view: per-tile state built from the host's groups, what a tap
// does (report at once, or download the material first), and the download's effect on the
// tile. It touches no view: every effect goes through one of its callbacks. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialCellViewModel.h"
#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialPickerConfig.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/IndexPath.h"

namespace brisquel {

class BackgroundMaterialPickerViewModel : public platform::NSObject {
public:
    static std::shared_ptr<BackgroundMaterialPickerViewModel> make(std::shared_ptr<BackgroundMaterialPickerConfig> config);
    explicit BackgroundMaterialPickerViewModel(std::shared_ptr<BackgroundMaterialPickerConfig> config);

    std::string className() const override { return "BackgroundMaterialPickerViewModel"; }

    // Rebuilds cellViewModels from config (tiles whose file is on the device start as
    // downloaded) and asks for a full redraw.
    void loadData();
    // A tap on a tile; ignored outside the current tiles.
    void selectItemAt(const platform::IndexPath& indexPath);
    // The first tile (sections, then items, in order) showing this very object.
    std::optional<platform::IndexPath> findIndexPathFor(const std::shared_ptr<BackgroundMaterialModel>& model) const;

    std::shared_ptr<BackgroundMaterialPickerConfig> config;
    // [section][item], one inner list per group.
    std::vector<std::vector<std::shared_ptr<BackgroundMaterialCellViewModel>>> cellViewModels;
    // The highlighted material; moved only by the picker's select.
    std::shared_ptr<BackgroundMaterialModel> selectedModel;
    // The material of the most recent valid tap.
    std::shared_ptr<BackgroundMaterialModel> lastClickModel;

    std::function<void()> onReloadData;
    std::function<void(const std::vector<platform::IndexPath>&)> onReloadItems;
    std::function<void(const std::shared_ptr<BackgroundMaterialModel>&)> onWillDonwload;
    std::function<void(const std::shared_ptr<BackgroundMaterialModel>&)> onDownloadFinash;
    std::function<void(const platform::IndexPath&)> onScrollToItem;
    std::function<void(const std::shared_ptr<BackgroundMaterialModel>&, const std::optional<std::string>& localPath)>
        onDidSelectModel;

private:
    // Scrolls to the tile (when there is one) and reports the choice with its local path.
    void handleSelectionModel(const std::shared_ptr<BackgroundMaterialModel>& model,
                              const std::optional<platform::IndexPath>& indexPath);
    void downloadDidFinish(const std::shared_ptr<BackgroundMaterialCellViewModel>& cellViewModel,
                           const platform::IndexPath& tappedIndexPath, bool succeeded, const std::string& failure);
    // The tapped index path when it still shows `model`, else where `model` is now, else none.
    std::optional<platform::IndexPath> currentIndexPath(const std::shared_ptr<BackgroundMaterialModel>& model,
                                                        const platform::IndexPath& tapped) const;
};

}  // namespace brisquel
