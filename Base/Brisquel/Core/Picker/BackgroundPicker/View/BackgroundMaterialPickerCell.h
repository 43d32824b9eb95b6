#pragma once
// One 60 x 60 material tile of the picker strip: the preview (from the network, a local
// file or an image object), an optional centre icon, the selection mask with its check
// mark, the download badge and the progress ring. Configured with the tile's cell view
// model, it follows that model's download state by itself until it is reused or shows
// another tile. Main thread only.
#include <memory>
#include <string>

#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialCellViewModel.h"
#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialDownloadState.h"
#include "Core/Picker/CommonViews/CircleProgressView.h"
#include "Platform/UIKit/UICollectionViewCell.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UIView.h"

namespace brisquel {

class BackgroundMaterialPickerCell : public platform::UICollectionViewCell {
public:
    static constexpr platform::CGFloat kCornerRadius = 7;

    static std::shared_ptr<BackgroundMaterialPickerCell> make(const platform::CGRect& frame = platform::CGRectZero);
    explicit BackgroundMaterialPickerCell(const platform::CGRect& frame = platform::CGRectZero);
    void didCreate() override;

    std::string className() const override { return "BackgroundMaterialPickerCell"; }

    // Shows the tile of `cellViewModel` and observes its download state from now on.
    void updateWith(const std::shared_ptr<BackgroundMaterialCellViewModel>& cellViewModel);
    void prepareForReuse() override;

    // The views of the tile, made once with the cell.
    const std::shared_ptr<CircleProgressView> circleView;
    const std::shared_ptr<platform::UIImageView> remoteImageView;
    const std::shared_ptr<platform::UIImageView> localImageView;
    const std::shared_ptr<platform::UIImageView> downloadIcon;
    const std::shared_ptr<platform::UIImageView> seletedIcon;
    const std::shared_ptr<platform::UIImageView> centerIcon;
    // Shown by the picker on the highlighted material's tile.
    const std::shared_ptr<platform::UIView> selectedMaskView;

    // The cell view model of the tile shown, or null.
    std::shared_ptr<BackgroundMaterialCellViewModel> viewModel() const { return viewModel_.lock(); }

private:
    // The state callback a cell installs; lets a cell tell its own callback from another's.
    struct StateObserver;

    void setupUI();
    // Removes the cell view model's state callback if it is this cell's.
    void stopObserving(BackgroundMaterialCellViewModel& cellViewModel) const;
    void updateDownloadState(const BackgroundMaterialDownloadState& state);
    void showPreview(const BackgroundMaterialModel& material);

    std::weak_ptr<BackgroundMaterialCellViewModel> viewModel_;
};

}  // namespace brisquel
