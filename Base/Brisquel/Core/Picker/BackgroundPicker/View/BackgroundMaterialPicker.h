#pragma once
// The picker view the host embeds: a horizontally scrolling strip of 60 x 60 material tiles,
// one section per group with a thin divider between groups. It is its collection view's
// data source and delegate and connects its view model to the collection view and to the
// host's delegate. The picker reports choices; the host moves the highlight with
// selectModel(). Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialGroupModel.h"
#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialModel.h"
#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialPickerConfig.h"
#include "Core/Picker/BackgroundPicker/View/BackgroundMaterialPickerDelegate.h"
#include "Platform/UIKit/UICollectionView.h"
#include "Platform/UIKit/UICollectionViewDataSource.h"
#include "Platform/UIKit/UICollectionViewDelegateFlowLayout.h"
#include "Platform/UIKit/UIView.h"

namespace brisquel {

class BackgroundMaterialPickerViewModel;

class BackgroundMaterialPicker : public platform::UIView,
                                 public platform::UICollectionViewDataSource,
                                 public platform::UICollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kCellReuseIdentifier = "BackgroundMaterialPickerCell";
    static constexpr platform::CGFloat kItemSide = 60;
    static constexpr platform::CGFloat kLineSpacing = 6;
    // Content inset at both ends of the strip, and the gap before every group but the first.
    static constexpr platform::CGFloat kEdgeInset = 16;

    // The only way to make a picker; its size comes from the host.
    static std::shared_ptr<BackgroundMaterialPicker> make(std::shared_ptr<BackgroundMaterialPickerConfig> config);
    explicit BackgroundMaterialPicker(std::shared_ptr<BackgroundMaterialPickerConfig> config);
    void didCreate() override;

    std::string className() const override { return "BackgroundMaterialPicker"; }

    std::weak_ptr<BackgroundMaterialPickerDelegate> delegate;

    const std::shared_ptr<BackgroundMaterialPickerConfig>& config() const { return config_; }
    // Shows the new groups object (shared with the view model) and reloads.
    void setConfig(std::shared_ptr<BackgroundMaterialPickerConfig> config);
    // The highlighted material, or null.
    std::shared_ptr<BackgroundMaterialModel> selectedModel() const;

    // Replaces the groups of the shared configuration object and reloads.
    void updateDataSource(std::vector<std::shared_ptr<BackgroundMaterialGroupModel>> dataSource);
    // Rebuilds every tile's state from the cache and redraws everything.
    void reloadData();
    // Moves the highlight only (null removes it): redraws the new and the old tile.
    void selectModel(const std::shared_ptr<BackgroundMaterialModel>& model);
    // Centres the material's tile horizontally; nothing when it is not shown.
    void scrollToModel(const std::shared_ptr<BackgroundMaterialModel>& model, bool animated);
    // Centres the first tile of the first group; nothing when that group is missing or empty.
    void scrollToDefaultAnimated(bool animated);
    // The highlighted material's tile, or the default position without a highlight.
    void autoLocationToSelectedItem(bool animated);

    // ---- data source and delegate of the strip ----
    int64_t numberOfSectionsIn(platform::UICollectionView& collectionView) override;
    int64_t collectionViewNumberOfItemsInSection(platform::UICollectionView& collectionView, int64_t section) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAt(
        platform::UICollectionView& collectionView, const platform::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAt(platform::UICollectionView& collectionView,
                                       const platform::IndexPath& indexPath) override;
    std::optional<platform::UIEdgeInsets> collectionViewLayoutInsetForSectionAt(
        platform::UICollectionView& collectionView, platform::UICollectionViewLayout& layout,
        int64_t section) override;

private:
    void setupBindings();
    const std::shared_ptr<platform::UICollectionView>& collectionView();
    void scrollToIndexPath(const platform::IndexPath& indexPath, bool animated);

    std::shared_ptr<BackgroundMaterialPickerConfig> config_;
    const std::shared_ptr<BackgroundMaterialPickerViewModel> viewModel_;
    std::shared_ptr<platform::UICollectionView> collectionView_;
};

}  // namespace brisquel
