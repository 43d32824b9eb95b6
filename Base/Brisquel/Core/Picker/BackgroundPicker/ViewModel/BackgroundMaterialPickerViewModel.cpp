/*
 * Turns the groups of a configuration into a table of cell view models, indexed by section and
 * item, and decides what a tap leads to. A material that is cached or needs no file goes straight
 * to handleSelectionModel(); a missing one is downloaded first and comes back through
 * downloadDidFinish(), which reports it only if it is still the last one tapped. The table may be
 * rebuilt meanwhile, so the index path is checked again at the end. Each callback is optional and
 * tested before its call.
 */
#include "Core/Picker/BackgroundPicker/ViewModel/BackgroundMaterialPickerViewModel.h"

#include <cassert>
#include <utility>

#include "Core/Cache/EffectMaterialCache.h"
#include "Core/General/EffectMaterialPickerManager.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Log.h"

namespace brisquel {
namespace {

// None can mean that the source has no path or that its file is not cached. selectItemAt() must
// tell these apart and so asks the cache itself.
std::optional<platform::URL> cachedFile(const BackgroundMaterialModel& model) {
    auto path = model.materialSrc.urlPath();
    if (!path) return std::nullopt;
    return EffectMaterialPickerManager::shared()->cache()->queryKey(*path);
}

}  // namespace

std::shared_ptr<BackgroundMaterialPickerViewModel> BackgroundMaterialPickerViewModel::make(
    std::shared_ptr<BackgroundMaterialPickerConfig> config) {
    return platform::make<BackgroundMaterialPickerViewModel>(std::move(config));
}

BackgroundMaterialPickerViewModel::BackgroundMaterialPickerViewModel(std::shared_ptr<BackgroundMaterialPickerConfig> config)
    : config(std::move(config)) {}

void BackgroundMaterialPickerViewModel::loadData() {
    assert(platform::isMainThread());
    std::vector<std::vector<std::shared_ptr<BackgroundMaterialCellViewModel>>> sections;
    if (config) {
        // A null group still gives an empty section, which keeps section numbers equal to group
        // positions. Null materials are left out, so models {a, null, b} give a item 0 and b item
        // 1.
        for (const auto& group : config->groups) {
            std::vector<std::shared_ptr<BackgroundMaterialCellViewModel>> items;
            if (group)
                for (const auto& material : group->models)
                    if (material) items.push_back(BackgroundMaterialCellViewModel::make(material));
            sections.push_back(std::move(items));
        }
    }
    cellViewModels = std::move(sections);
    for (const auto& section : cellViewModels)
        for (const auto& cellViewModel : section)
            if (cachedFile(*cellViewModel->model))
                cellViewModel->setDownloadState(BackgroundMaterialDownloadState::downloaded());
    // Called last, when the table and the download states are complete, because the picker reads
    // both while it redraws.
    if (onReloadData) onReloadData();
}

// Matches by object identity, so an equal copy is not found, and returns the first place in
// section order when the same object appears twice.
std::optional<platform::IndexPath> BackgroundMaterialPickerViewModel::findIndexPathFor(
    const std::shared_ptr<BackgroundMaterialModel>& model) const {
    if (!model) return std::nullopt;
    for (size_t section = 0; section < cellViewModels.size(); ++section)
        for (size_t item = 0; item < cellViewModels[section].size(); ++item)
            if (cellViewModels[section][item]->model == model)
                return platform::IndexPath{static_cast<int64_t>(section), static_cast<int64_t>(item)};
    return std::nullopt;
}

void BackgroundMaterialPickerViewModel::selectItemAt(const platform::IndexPath& indexPath) {
    assert(platform::isMainThread());
    if (indexPath.section < 0 || indexPath.item < 0) return;
    const auto section = static_cast<size_t>(indexPath.section);
    if (section >= cellViewModels.size() || static_cast<size_t>(indexPath.item) >= cellViewModels[section].size())
        return;
    // The shared pointers are copied because the host may reload inside onWillDonwload, which
    // replaces the table they come from.
    auto cellViewModel = cellViewModels[section][static_cast<size_t>(indexPath.item)];
    auto material = cellViewModel->model;
    // Set on taps that need no download too: tap A, which starts to load, then B, which is cached,
    // and the end of A's download is no longer reported as a choice.
    lastClickModel = material;

    auto path = material->materialSrc.urlPath();
    if (path && !EffectMaterialPickerManager::shared()->cache()->queryKey(*path)) {
        if (onWillDonwload) onWillDonwload(material);
        auto weakSelf = this->weakSelf<BackgroundMaterialPickerViewModel>();
        std::weak_ptr<BackgroundMaterialCellViewModel> weakCell = cellViewModel;
        // The progress callback keeps the cell view model alive for as long as that callback
        // exists; the completion callback holds weak pointers and does nothing once either object
        // is gone.
        EffectMaterialPickerManager::shared()->downloadMaterialPath(
            *path,
            [cellViewModel](float progress) {
                cellViewModel->setDownloadState(BackgroundMaterialDownloadState::downloading(progress));
            },
            [weakSelf, weakCell, indexPath](const platform::Result<platform::URL>& result) {
                auto self = weakSelf.lock();
                auto cell = weakCell.lock();
                if (!self || !cell) return;
                self->downloadDidFinish(cell, indexPath, result.ok(), result.ok() ? "" : result.error().description());
            });
        return;
    }
    handleSelectionModel(material, indexPath);
}

std::optional<platform::IndexPath> BackgroundMaterialPickerViewModel::currentIndexPath(
    const std::shared_ptr<BackgroundMaterialModel>& model, const platform::IndexPath& tapped) const {
    // The tapped place is tried first because a material may be shown twice: if it was tapped at
    // (2, 0) and is also at (0, 1), a plain search would name (0, 1). The casts rely on
    // selectItemAt() having turned away negative values.
    const auto section = static_cast<size_t>(tapped.section);
    if (section < cellViewModels.size() && static_cast<size_t>(tapped.item) < cellViewModels[section].size() &&
        cellViewModels[section][static_cast<size_t>(tapped.item)]->model == model)
        return tapped;
    return findIndexPathFor(model);
}

void BackgroundMaterialPickerViewModel::downloadDidFinish(
    const std::shared_ptr<BackgroundMaterialCellViewModel>& cellViewModel, const platform::IndexPath& tappedIndexPath,
    bool succeeded, const std::string& failure) {
    if (!succeeded) {
        cellViewModel->setDownloadState(BackgroundMaterialDownloadState::none());
        platform::logLine("Download failed: " + failure);
        return;
    }
    auto material = cellViewModel->model;
    cellViewModel->setDownloadState(BackgroundMaterialDownloadState::downloaded());
    if (onDownloadFinash) onDownloadFinash(material);
    if (lastClickModel != material) return;

    // The groups may have changed since the tap: never name a tile that no longer shows the
    // material. Without a tile the choice is still reported, without redraw or scroll.
    const auto indexPath = currentIndexPath(material, tappedIndexPath);
    if (indexPath) {
        std::vector<platform::IndexPath> reload{*indexPath};
        if (auto selected = findIndexPathFor(selectedModel)) reload.push_back(*selected);
        if (onReloadItems) onReloadItems(reload);
    }
    handleSelectionModel(material, indexPath);
}

void BackgroundMaterialPickerViewModel::handleSelectionModel(const std::shared_ptr<BackgroundMaterialModel>& model,
                                                             const std::optional<platform::IndexPath>& indexPath) {
    std::optional<std::string> localPath;
    if (auto file = cachedFile(*model)) localPath = file->path();
    // The scroll is requested before the choice is reported, so a scroll that the host starts in
    // its delegate comes after this one.
    if (indexPath && onScrollToItem) onScrollToItem(*indexPath);
    if (onDidSelectModel) onDidSelectModel(model, localPath);
}

}  // namespace brisquel
