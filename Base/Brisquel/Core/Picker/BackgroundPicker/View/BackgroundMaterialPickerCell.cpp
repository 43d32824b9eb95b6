/*
 * Fills a tile from its cell view model and then keeps the badge and the ring in step with the
 * download. updateWith() drops the callback on the former model, installs a StateObserver on the
 * new one and applies the current state once, since the callback reports only later changes;
 * prepareForReuse() undoes this. Cell and cell view model refer to each other weakly, so neither
 * keeps the other alive. A cell view model has one callback slot, which the cell configured last
 * takes over.
 */
#include "Core/Picker/BackgroundPicker/View/BackgroundMaterialPickerCell.h"

#include <cassert>
#include <optional>
#include <string>

#include "Core/Cache/EffectMaterialCache.h"
#include "Core/General/EMPrint.h"
#include "Core/General/EffectMaterialPickerManager.h"
#include "Core/General/UIColorEMExtension.h"
#include "Core/General/UIImageEMExtension.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Networking/ImageViewDownloader.h"
#include "Platform/UIKit/ConstraintMaker.h"

namespace brisquel {

using platform::ConstraintMaker;
using platform::makeConstraints;
using platform::UIColor;
using platform::UIImageView;
using platform::UIView;

namespace {

// With start position 0, rfind can match only at the beginning, so a scheme further into the text
// does not count. The comparison is case-sensitive.
bool hasWebPrefix(const std::string& text) {
    return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

// The image URL of a preview text: an absolute http or https URL as it is, anything else
// under the global base URL. An absolute text that does not parse names no image (it is
// never replaced by the base URL itself).
std::optional<platform::URL> previewURL(const std::string& text) {
    if (hasWebPrefix(text)) return platform::URL::make(text);
    return EffectMaterialPickerManager::shared()->globleConfig.baseURL.appendingPathComponent(text);
}

// Custom and clipBlur sources have no path and so are not missing. The path itself is the cache
// key, as in the view model.
bool isMissingURLMaterial(const BackgroundMaterialModel& material) {
    auto path = material.materialSrc.urlPath();
    return path && !EffectMaterialPickerManager::shared()->cache()->queryKey(*path);
}

}  // namespace

// A named type instead of a lambda, so that stopObserving() can get it back out of the callback
// slot with target() and compare its cell.
struct BackgroundMaterialPickerCell::StateObserver {
    std::weak_ptr<BackgroundMaterialPickerCell> cell;
    void operator()(const BackgroundMaterialDownloadState& state) const {
        if (auto strong = cell.lock()) strong->updateDownloadState(state);
    }
};

std::shared_ptr<BackgroundMaterialPickerCell> BackgroundMaterialPickerCell::make(const platform::CGRect& frame) {
    return platform::make<BackgroundMaterialPickerCell>(frame);
}

BackgroundMaterialPickerCell::BackgroundMaterialPickerCell(const platform::CGRect& frame)
    : UICollectionViewCell(frame),
      circleView(CircleProgressView::make()),
      remoteImageView(UIImageView::make()),
      localImageView(UIImageView::make()),
      downloadIcon(UIImageView::make()),
      seletedIcon(UIImageView::make()),
      centerIcon(UIImageView::make()),
      selectedMaskView(UIView::make()) {}

void BackgroundMaterialPickerCell::didCreate() {
    UICollectionViewCell::didCreate();
    setupUI();
}

void BackgroundMaterialPickerCell::setupUI() {
    const auto& content = contentView();
    content->layer()->setCornerRadius(kCornerRadius);
    content->setClipsToBounds(true);
    content->setBackgroundColor(colorWithHex("#F5F5F5"));

    // Subviews added later lie on top. The centre icon is therefore under the previews, and the
    // badge and ring are above the selection mask, where they stay visible on a highlighted tile.
    content->addSubview(centerIcon);
    makeConstraints(centerIcon, [](ConstraintMaker& make) {
        make.center.equalToSuperview();
        make.size.equalTo(platform::CGSize{22, 22});
    });

    // Aspect fill covers the whole tile and lets the rest stick out: a 120 x 60 picture in a 60 x
    // 60 tile overhangs by 30 points on the left and right, which the clipping cuts off.
    for (const auto& preview : {remoteImageView, localImageView}) {
        preview->setContentMode(platform::UIViewContentMode::scaleAspectFill);
        preview->setClipsToBounds(true);
        content->addSubview(preview);
        makeConstraints(preview, [](ConstraintMaker& make) { make.edges.equalToSuperview(); });
    }

    selectedMaskView->setBackgroundColor(colorEMNamed("em_maskColor"));
    selectedMaskView->setHidden(true);
    content->addSubview(selectedMaskView);
    makeConstraints(selectedMaskView, [](ConstraintMaker& make) { make.edges.equalToSuperview(); });

    seletedIcon->setImage(imageEmNamed("icon_check_mark"));
    // The check mark is a child of the mask, so hiding or showing the mask is enough for both.
    selectedMaskView->addSubview(seletedIcon);
    makeConstraints(seletedIcon, [](ConstraintMaker& make) {
        make.center.equalToSuperview();
        make.size.equalTo(platform::CGSize{23, 23});
    });

    downloadIcon->setImage(imageEmNamed("icon_download_small"));
    downloadIcon->setHidden(true);
    content->addSubview(downloadIcon);
    // The negative offset moves the badge inwards: in a 60-point tile its right and bottom edges
    // are at 56, its left and top edges at 44.
    makeConstraints(downloadIcon, [](ConstraintMaker& make) {
        make.right.bottom.equalToSuperview().offset(-4);
        make.size.equalTo(platform::CGSize{12, 12});
    });

    circleView->setHidden(true);
    circleView->setProgressColor(UIColor::white());
    circleView->setBackgroundLineColor(UIColor::white()->withAlphaComponent(0.4));
    circleView->setProgressWidth(2);
    content->addSubview(circleView);
    makeConstraints(circleView, [](ConstraintMaker& make) {
        make.center.equalToSuperview();
        make.size.equalTo(platform::CGSize{17, 17});
    });
}

void BackgroundMaterialPickerCell::updateWith(const std::shared_ptr<BackgroundMaterialCellViewModel>& cellViewModel) {
    assert(platform::isMainThread());
    if (!cellViewModel) return;
    // A tile observes only the cell view model it shows.
    auto previous = viewModel_.lock();
    if (previous && previous != cellViewModel) stopObserving(*previous);
    viewModel_ = cellViewModel;
    cellViewModel->onDownloadStateChanged = StateObserver{weakSelf<BackgroundMaterialPickerCell>()};

    const auto& material = *cellViewModel->model;
    showPreview(material);
    seletedIcon->setImage(material.selectedIcon ? material.selectedIcon : imageEmNamed("icon_check_mark"));
    centerIcon->setImage(material.centerIcon);
    // Tested once, after showPreview() has dealt with the remote image; an opaque picture that
    // arrives later covers the icon from above instead.
    centerIcon->setHidden(remoteImageView->image() != nullptr);
    updateDownloadState(cellViewModel->downloadState());
}

void BackgroundMaterialPickerCell::showPreview(const BackgroundMaterialModel& material) {
    const auto& preview = material.preview;
    const std::string row = std::to_string(material.location.item);
    switch (preview.kind()) {
        case BackgroundMaterialPreviewType::Kind::image:
        case BackgroundMaterialPreviewType::Kind::localPath: {
            const bool isImage = preview.kind() == BackgroundMaterialPreviewType::Kind::image;
            localImageView->setImage(isImage ? preview.picture()
                                             : platform::UIImage::makeContentsOfFile(preview.text()));
            localImageView->setHidden(false);
            // The download is cancelled before the image is cleared; otherwise a late answer for
            // the former tile could put its picture back into the view.
            platform::cancelImageDownload(remoteImageView);
            remoteImageView->setImage(nullptr);
            remoteImageView->setHidden(true);
            if (isImage) em_print({row + " -> " + (preview.picture() ? "image" : "image nil")});
            break;
        }
        case BackgroundMaterialPreviewType::Kind::url: {
            if (auto url = previewURL(preview.text())) {
                platform::setImageWithURL(remoteImageView, *url);
            } else {
                // A text that gives no URL must still clear the view, or a cell configured again
                // without reuse would go on showing its former picture.
                platform::cancelImageDownload(remoteImageView);
                remoteImageView->setImage(nullptr);
            }
            remoteImageView->setHidden(false);
            localImageView->setImage(nullptr);
            localImageView->setHidden(true);
            em_print({row + " -> " + preview.text()});
            break;
        }
    }
}

void BackgroundMaterialPickerCell::updateDownloadState(const BackgroundMaterialDownloadState& state) {
    switch (state.kind()) {
        case BackgroundMaterialDownloadState::Kind::downloading:
            downloadIcon->setHidden(true);
            circleView->setHidden(false);
            circleView->setProgressValue(state.progress());
            break;
        case BackgroundMaterialDownloadState::Kind::none: {
            auto cellViewModel = viewModel_.lock();
            // State none alone does not mean that a file is missing, so the cache is asked. A url
            // material without a cached file shows the badge, a clipBlur material does not, and a
            // cell whose model is gone shows it.
            downloadIcon->setHidden(!(!cellViewModel || isMissingURLMaterial(*cellViewModel->model)));
            circleView->setHidden(true);
            break;
        }
        case BackgroundMaterialDownloadState::Kind::downloaded:
            downloadIcon->setHidden(true);
            circleView->setHidden(true);
            break;
    }
}

void BackgroundMaterialPickerCell::prepareForReuse() {
    UICollectionViewCell::prepareForReuse();
    platform::cancelImageDownload(remoteImageView);
    remoteImageView->setImage(nullptr);
    localImageView->setImage(nullptr);
    circleView->setHidden(true);
    circleView->setProgressValue(0);
    downloadIcon->setHidden(true);
    selectedMaskView->setHidden(true);
    // Must come before the reset, which drops the pointer needed to reach the callback. The centre
    // and check icons are not cleared here because updateWith() sets them anew.
    if (auto cellViewModel = viewModel_.lock()) stopObserving(*cellViewModel);
    viewModel_.reset();
}

void BackgroundMaterialPickerCell::stopObserving(BackgroundMaterialCellViewModel& cellViewModel) const {
    // After a reload a new cell may already observe the same cell view model; its callback
    // stays.
    const auto* observer = cellViewModel.onDownloadStateChanged.target<StateObserver>();
    // target() is null when the slot is empty or holds another kind of callable, and lock() is
    // null for a destroyed cell; the slot is then left untouched.
    if (observer && observer->cell.lock().get() == this) cellViewModel.onDownloadStateChanged = nullptr;
}

}  // namespace brisquel
