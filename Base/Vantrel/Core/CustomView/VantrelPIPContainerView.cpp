/*
 * Turns a picture-in-picture item into a tiled strip with overlays, working from two inputs: the
 * scale (perThumbWidth, perThumbDuration) and the current model. configModel builds the strip
 * through refreshThumbnailView, and updateContentViewLayout then sets converter, tile size, frame,
 * cell count and visible rect, in that order. Pinches and trims re-enter at
 * updateContentViewLayout without building a new strip. Scrolling and layout only refresh the
 * visible rect and the left offsets of the chips and sign. Tile arithmetic goes through
 * timePerCell, which reads the model's track height, so a model must be set before any of it runs.
 */
#include "Core/CustomView/VantrelPIPContainerView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Core/CustomView/EffectThumbnail/VantrelCellPool.h"
#include "Core/Extension/UIImageExtension.h"
#include "Core/Tool/ThumbnailProvider/EffectThumbnailProviderFactory.h"
#include "Core/Tool/TimeConverter/EffectLinearTimeConverter.h"
#include "Core/VantrelViewDataSource.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UIKit/ConstraintMaker.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"

namespace vantrel {

using platform::CGFloat;
using platform::CGPoint;
using platform::CGRect;
using platform::ConstraintMaker;

namespace {

// Starting inset only: updateViewsToLeftVisible later replaces it with the larger of kSignMinInset
// and the hidden width.
constexpr CGFloat kSignInset = 12;
constexpr CGFloat kSignMinInset = 8;

// A rectangle with a size, finite all through; otherwise the zero rectangle.
CGRect usableOrZero(const CGRect& rect) {
    if (rect.isNull() || rect.isInfinite() || rect.isEmpty()) return platform::CGRectZero;
    // NaN sizes can slip past the checks above. Divisions by a zero scale produce them, and they
    // must not reach a view's frame.
    if (!(std::isfinite(rect.minX()) && std::isfinite(rect.minY()) && std::isfinite(rect.width()) &&
          std::isfinite(rect.height())))
        return platform::CGRectZero;
    return rect;
}

}  // namespace

std::shared_ptr<VantrelPIPContainerView> VantrelPIPContainerView::make(platform::CGFloat perThumbWidth,
                                                                       const platform::CMTime& perThumbDuration) {
    return platform::make<VantrelPIPContainerView>(platform::CGRectZero, perThumbWidth, perThumbDuration);
}

VantrelPIPContainerView::VantrelPIPContainerView(const platform::CGRect& frame, platform::CGFloat perThumbWidth,
                                                 const platform::CMTime& perThumbDuration)
    : VantrelBaseContainerView(frame, perThumbWidth, perThumbDuration),
      maskContainerView_(VantrelHandleMaskView::make()),
      iconsContainerView_(VantrelHandleDecorateView::make()),
      waringIconView_(platform::UIImageView::make(imageNamed("icon_warning_20_20"))) {}

platform::CGSize VantrelPIPContainerView::thumbnailSize() const {
    // contentViewRect uses the same height, track height + 4, so the two have to change together
    // for tiles to fill the strip.
    return platform::CGSize{perThumbWidth, model->trackHeight() + 4};
}

double VantrelPIPContainerView::timePerCell() const {
    // The tile is perThumbWidth wide, so the ratio is 1 and the result is perThumbDuration in
    // seconds. A zero width gives NaN, which the callers catch: makeTimeConverter by its floor,
    // thumbnailCount by its tests, contentViewRect through usableOrZero.
    return perThumbDuration.seconds() * thumbnailSize().width / perThumbWidth;
}

void VantrelPIPContainerView::commonSetup() {
    VantrelBaseContainerView::commonSetup();
    // Adding order is stacking order: sign, then masks, then chips on top.
    addSubview(waringIconView_);
    platform::makeConstraints(waringIconView_, [](ConstraintMaker& make) {
        make.width.height.equalTo(20);
        make.centerY.equalToSuperview();
        make.left.equalToSuperview().offset(kSignInset);
    });

    // A weak reference, because this view owns the mask view and a strong one back would keep both
    // alive for good.
    maskContainerView_->delegate = weakSelf<VantrelPIPContainerView>();
    maskContainerView_->setHidden(true);
    maskContainerView_->setClipsToBounds(true);
    addSubview(maskContainerView_);
    platform::makeConstraints(maskContainerView_, [](ConstraintMaker& make) { make.edges.equalToSuperview(); });

    iconsContainerView_->setHidden(true);
    iconsContainerView_->setClipsToBounds(true);
    addSubview(iconsContainerView_);
    platform::makeConstraints(iconsContainerView_, [](ConstraintMaker& make) { make.edges.equalToSuperview(); });
}

// The base runs first because the helpers below read the member model, not the argument.
void VantrelPIPContainerView::configModel(const std::shared_ptr<VantrelBaseModel>& newModel) {
    VantrelBaseContainerView::configModel(newModel);
    const auto pip = std::dynamic_pointer_cast<VantrelPIPModel>(newModel);
    if (!pip) return;
    if (thumbnailView_) thumbnailView_->resetCellImage();
    const bool lost = pip->isResourceLost;
    if (!lost) refreshThumbnailView(pip);
    // Must follow refreshThumbnailView: the converter that one builds has no sourceTimeConverter
    // yet, and passing true replaces it with one that has.
    updateContentViewLayout(true);
    updateTips();
    // The base coloured the container by its kind already.
    if (lost) setBackgroundColor(platform::UIColor::white(24.0 / 255, 1));
    // For a lost source no new strip was built, so this hides whatever strip an earlier item left
    // behind.
    if (thumbnailView_) thumbnailView_->setHidden(lost);
    waringIconView_->setHidden(!lost);
    // Alpha is used here because updateHighlightState owns the hidden flag; selecting a lost item
    // therefore unhides the masks and chips without making them visible.
    maskContainerView_->setAlpha(lost ? 0 : 1);
    iconsContainerView_->setAlpha(lost ? 0 : 1);
}

std::shared_ptr<EffectOuterTimeConverter> VantrelPIPContainerView::makeTimeConverter(const VantrelPIPModel& pip) const {
    // Offset i shows the clip's start plus i tiles of time, on the 0.25 s key-frame grid.
    double scale = timePerCell();
    // The floor keeps a zero, negative or non-finite scale out of the converter.
    if (!std::isfinite(scale) || scale < 0.001) scale = 0.001;
    double offset = pip.mediaClipStartTime.seconds();
    if (!std::isfinite(offset)) offset = 0;
    auto linear = EffectLinearTimeConverter::make(offset, scale, 1000);
    linear->keyFrameScale = 0.25;
    return EffectOuterTimeConverter::make(linear);
}

void VantrelPIPContainerView::refreshThumbnailView(const std::shared_ptr<VantrelPIPModel>& pip) {
    auto provider = EffectThumbnailProviderFactory::sharedInstace()->providerForSource(pip);
    // Without a provider no strip is shown: the previous item's tiles must not stay.
    if (thumbnailView_) thumbnailView_->removeFromSuperview();
    if (!provider) {
        thumbnailView_.reset();
        return;
    }
    const platform::CMTimeRange range(pip->mediaClipStartTime, pip->mediaClipDuration);
    // The range is mapped onto itself, so the strip starts without any speed change or shift.
    thumbnailView_ = EffectThumbnailView::make(provider, platform::CMTimeMapping(range, range), makeTimeConverter(*pip));
    thumbnailView_->thumbnailSize = thumbnailSize();
    // Index 0 puts the strip beneath whatever else customView holds.
    customView()->insertSubviewAt(thumbnailView_, 0);
}

// Rounds up so that a partial tile at the end is still covered: a 10.2 s span at 2 s per tile
// gives 5.1, hence 6 tiles. An image counts from the timeline's start, matching the width in
// contentViewRect.
int64_t VantrelPIPContainerView::thumbnailCount(const VantrelPIPModel& pip) const {
    const double c = timePerCell();
    if (!(std::isfinite(perThumbWidth) && perThumbWidth > 0 && std::isfinite(c) && c > 0)) return 0;
    const double span = pip.type == EffectSourceType::image ? (pip.duration + pip.startTime).seconds()
                                                            : pip.mediaClipDuration.seconds();
    // Written as a negated test so that NaN, for which every comparison is false, is refused too.
    if (!(std::isfinite(span) && span >= 0)) return 0;
    const double count = std::ceil(span / c);
    // The bound is 2^63; converting a double that large to int64_t is undefined behaviour.
    if (!(count >= 0 && count < 9223372036854775808.0)) return 0;
    return static_cast<int64_t>(count);
}

void VantrelPIPContainerView::updateContentViewLayout(bool updateTimeConverter) {
    const auto pip = std::dynamic_pointer_cast<VantrelPIPModel>(model);
    if (updateTimeConverter && pip && thumbnailView_) {
        auto converter = makeTimeConverter(*pip);
        configureMediaTimeConverter(*converter);
        thumbnailView_->updateMediaTimeConverter(converter);
    }
    if (!thumbnailView_ || !pip) return;
    const int64_t count = thumbnailCount(*pip);
    // Tiles follow the scale, so a pinch keeps them side by side across the strip.
    thumbnailView_->thumbnailSize = thumbnailSize();
    // With no tiles the frame collapses to zero, so an unusable scale or span leaves no stale area
    // behind.
    thumbnailView_->setFrame(count > 0 ? contentViewRect() : platform::CGRectZero);
    thumbnailView_->setupThumbnailCellsCellCount(count);
    // Comes last, since the visible rect is handed to a strip that already has its new frame and
    // cell count.
    updateVisibleRect();
}

void VantrelPIPContainerView::configureMediaTimeConverter(EffectOuterTimeConverter& converter) {
    // The strip keeps the converter and this view keeps the strip, so a strong capture would form
    // a cycle. Model and data source are looked up on each call, and the time passes through
    // unchanged when either is gone.
    auto weakSelf = this->weakSelf<VantrelPIPContainerView>();
    converter.sourceTimeConverter = [weakSelf](const platform::CMTime& time) {
        const auto self = weakSelf.lock();
        if (!self) return time;
        const auto source = self->dataSource.lock();
        const auto pip = std::dynamic_pointer_cast<VantrelPIPModel>(self->model);
        if (!source || !pip) return time;
        const auto host = source->timelineDataSource();
        return host ? host->convertTime(time, pip) : time;
    };
}

// Example with 50 points per 1 s tile. An image starting at 2 s and lasting 3 s gets width 250 and
// x = -100. A clip with mediaClipStartTime 1, mediaFileStartTime 3 and mediaClipDuration 10 gets
// width 500 and x = -100, so second 3 of the source lies at the item's left edge.
CGRect VantrelPIPContainerView::contentViewRect() const {
    const auto pip = std::dynamic_pointer_cast<VantrelPIPModel>(model);
    if (!pip) return platform::CGRectZero;
    const double c = timePerCell();
    const CGFloat w = perThumbWidth;
    CGRect rect;
    if (pip->type == EffectSourceType::image) {
        // From the timeline's start to the item's end.
        rect.size.width = w * ((pip->duration + pip->startTime).seconds() / c);
        rect.origin.x = -pip->startTime.seconds() / c * w;
    } else {
        // The usable source range, with mediaFileStartTime under the item's left edge.
        rect.size.width = w * (pip->mediaClipDuration.seconds() / c);
        rect.origin.x = -(pip->mediaFileStartTime - pip->mediaClipStartTime).seconds() / c * w;
    }
    rect.origin.y = 0;
    rect.size.height = pip->trackHeight() + 4;
    return usableOrZero(rect);
}

// Clips in window coordinates, then converts back. An item 1000 wide whose left edge is at -300 on
// a 400-wide screen yields the local span 300 to 700. Without a window, or fully off screen, the
// result is the zero rectangle.
CGRect VantrelPIPContainerView::visibleRectForContentView() const {
    const auto window = platform::UIApplication::shared()->keyWindow();
    if (!window) return platform::CGRectZero;
    const CGRect inWindow = convertTo(bounds(), window.get());
    const CGRect onScreen = inWindow.intersection(platform::UIScreen::main()->bounds());
    if (onScreen.isNull() || onScreen.isInfinite() || onScreen.isEmpty()) return platform::CGRectZero;
    return usableOrZero(convertFrom(onScreen, window.get()));
}

void VantrelPIPContainerView::updateVisibleRect() {
    if (thumbnailView_) thumbnailView_->updateVisibleRectVisibleRect(visibleRectForContentView());
}

void VantrelPIPContainerView::updateViewsToLeftVisible() {
    // A null target view means window coordinates.
    const CGPoint p = convertTo(platform::CGPointZero, static_cast<const platform::UIView*>(nullptr));
    // The left edge is on screen and was at the last update: nothing moves.
    if (p.x > 0 && convertPoint.x > 0) return;
    // Stored only when the offsets are recomputed. An edge coming back from -30 to 10 still passes
    // the test above once, which resets the chips' offset to 0.
    convertPoint = p;
    const CGFloat hidden = p.x < 0 && std::isfinite(p.x) ? -p.x : 0;
    platform::updateConstraints(iconsContainerView_,
                                [hidden](ConstraintMaker& make) { make.left.equalToSuperview().offset(hidden); });
    // Hidden by 30, the sign sits at 30; with nothing hidden it sits at 8.
    const CGFloat signInset = std::max(kSignMinInset, hidden);
    platform::updateConstraints(waringIconView_,
                                [signInset](ConstraintMaker& make) { make.left.equalToSuperview().offset(signInset); });
}

void VantrelPIPContainerView::updatePerThumbWidth(platform::CGFloat newPerThumbWidth,
                                                  const platform::CMTime& newPerThumbDuration, bool isCellConfig) {
    VantrelBaseContainerView::updatePerThumbWidth(newPerThumbWidth, newPerThumbDuration, isCellConfig);
    // A cell's reconfiguration follows at once and does the same work.
    if (isCellConfig) return;
    // The converter's scale derives from perThumbDuration, so a new scale needs a new converter.
    updateContentViewLayout(true);
    maskContainerView_->updateDecorateItem(model->decorateItem);
}

void VantrelPIPContainerView::updateDragState(VantrelDrageState state) {
    VantrelBaseContainerView::updateDragState(state);
    if (thumbnailView_) thumbnailView_->setAlpha(state == VantrelDrageState::invalid ? 0.1 : 1.0);
}

void VantrelPIPContainerView::updateHighlightState(bool flag) {
    VantrelBaseContainerView::updateHighlightState(flag);
    maskContainerView_->setHidden(!flag);
    iconsContainerView_->setHidden(!flag);
    if (flag) updateViewsToLeftVisible();
}

void VantrelPIPContainerView::layoutSubviews() {
    // Base layout goes first because both updates below read the resulting geometry.
    VantrelBaseContainerView::layoutSubviews();
    updateVisibleRect();
    updateViewsToLeftVisible();
}

void VantrelPIPContainerView::didUpdateModel() {
    // False keeps the present converter: its offset comes from mediaClipStartTime, while the frame
    // is recomputed from the trimmed times.
    updateContentViewLayout(false);
    // The host's own record shows the new duration.
    if (const auto& record = model->decorateItem) {
        double seconds = model->duration.seconds();
        if (!std::isfinite(seconds)) seconds = 0;
        char text[64];
        // 3.27 becomes "3.3s". snprintf cuts an overlong number to fit the buffer, so it cannot
        // overrun.
        std::snprintf(text, sizeof text, "%.1fs", seconds);
        record->bottomLeftString = std::string(text);
    }
    if (std::dynamic_pointer_cast<VantrelPIPModel>(model)) {
        // Runs after the text is written, so the tip is updated from the new duration.
        iconsContainerView_->updateBottomLeftTipsDecorateItem(model->decorateItem);
    }
    maskContainerView_->updateDecorateItem(model->decorateItem);
}

void VantrelPIPContainerView::updateContentOffset(const platform::CGPoint& offset) {
    (void)offset;
    updateViewsToLeftVisible();
    auto weakSelf = this->weakSelf<VantrelPIPContainerView>();
    // The positions are read again once the main queue reaches this block, as the view may have
    // moved by then. The weak reference lets the container go away in between.
    platform::DispatchQueue::main().async([weakSelf] {
        const auto self = weakSelf.lock();
        if (!self) return;
        self->updateVisibleRect();
        self->updateViewsToLeftVisible();
    });
}

void VantrelPIPContainerView::updateTips() {
    if (!std::dynamic_pointer_cast<VantrelPIPModel>(model)) return;
    const auto& record = model->decorateItem;
    maskContainerView_->updateDecorateItem(record);
    iconsContainerView_->updateTopLeftDecoratesDecorateItem(record);
    iconsContainerView_->updateBottomLeftTipsDecorateItem(record);
}

// An empty result means no answer: no data source, no pan gesture or no view attached to it.
// Otherwise the views are compared by identity.
std::optional<bool> VantrelPIPContainerView::isDraggingLeftHandle() {
    const auto source = dataSource.lock();
    if (!source) return std::nullopt;
    const auto pan = source->timelineAdjustingPanGesture();
    const auto view = pan ? pan->view() : nullptr;
    if (!view) return std::nullopt;
    return view == std::static_pointer_cast<platform::UIView>(source->timelineLeftHandlerImageView());
}

// With a 20 s video on a track 1000 wide, 5 s gives 250. Negative times give negative widths.
CGFloat VantrelPIPContainerView::maskWidthForTime(const platform::CMTime& time) {
    const auto source = dataSource.lock();
    if (!source) return 0;
    const double video = source->timelineVideoDuration().seconds();
    if (!(std::isfinite(video) && video > 0)) return 0;
    const CGFloat width = time.seconds() / video * source->timelineTrackWidth();
    return std::isfinite(width) ? width : 0;
}

}  // namespace vantrel
