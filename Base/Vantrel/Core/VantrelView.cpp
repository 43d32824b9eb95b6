/*
 * Builds the editor view, supplies its cells and stops running work when the view is destroyed.
 * didCreate makes sure there is a track, registers the cell classes and adds the collection view;
 * the handles, lines and background are created when their accessors are first called. Sections
 * are the tracks of effectSectionList, and a cell's highlight and visibility follow the selection,
 * drag, trim and pinch state that the other parts of the view set. Pans on the handles go to
 * panGesture, and forceStopScrollingIfNeeded cancels a running one through that same path.
 */
#include "Core/VantrelView.h"

#include <cmath>
#include <utility>

#include "Core/CustomView/EffecMusic/EffectAudioWaveformResource.h"
#include "Core/CustomView/EffecMusic/EffectMusicResourceCache.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/UIKit/ConstraintMaker.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIScreen.h"

namespace vantrel {

namespace {

const char* const kCellIdentifierPrefix = "VantrelViewEffectCell";

// Registration and dequeuing must both build the identifier here, and an item type needs to be
// registered in didCreate before a cell can be dequeued for it.
std::string cellIdentifier(VantrelType type) { return kCellIdentifierPrefix + type.rawValue(); }

// Every completion still waiting for a waveform load hears that it was cancelled, through
// the main queue, each URL's in request order; the maps are empty before any of them runs,
// so a completion may load again.
void cancelWaitingWaveformLoads() {
    // Moving out of a map leaves its contents unspecified, so the clear that follows is what
    // guarantees it is empty.
    auto waiting = std::move(EffectAudioWaveformResource::completionHandlerMap());
    EffectAudioWaveformResource::completionHandlerMap().clear();
    // The local keeps the cached resources until the function returns, after the cancellations
    // have been queued.
    auto cached = std::move(EffectMusicResourceCache::sharedInstance()->resourceCache);
    EffectMusicResourceCache::sharedInstance()->resourceCache.clear();
    for (auto& [url, completions] : waiting) {
        const platform::NSError error(platform::NSCocoaErrorDomain, 3072, "load " + url.absoluteString() + " cancelled");
        for (auto& completion : completions) {
            if (!completion) continue;
            // Completion and error are captured by value, because the local map is gone by the
            // time the main queue runs the block.
            platform::DispatchQueue::main().async([completion = std::move(completion), error] {
                completion(EffectAudioWaveformResource::ResourceResult::failure(error));
            });
        }
    }
}

}  // namespace

std::shared_ptr<VantrelView> VantrelView::make(const CGRect& frame) { return platform::make<VantrelView>(frame); }

VantrelView::VantrelView(const CGRect& frame) : UIView(frame) {}

// This work is not in the constructor because collectionView() needs a shared pointer to the view
// for its delegate and data source, and leaves them unset when there is none.
void VantrelView::didCreate() {
    UIView::didCreate();
    while (effectSectionList.empty()) effectSectionList.push_back(VantrelSectionModel::make());

    const auto& view = collectionView();
    for (VantrelType type : {VantrelType::musicBox, VantrelType::music, VantrelType::pip}) {
        view->registerForCellWithReuseIdentifier(platform::UICollectionView::cellClass<VantrelViewEffectCell>(),
                                                 cellIdentifier(type));
    }
    addSubview(view);
    platform::makeConstraints(view, [](platform::ConstraintMaker& make) { make.edges.equalToSuperview(); });
}

VantrelView::~VantrelView() {
    // The members are all alive here; weak references to the view have expired, so the
    // platform's callbacks during these steps find nothing to call.
    cancelWaitingWaveformLoads();
    // The field is tested first because forceStopScrollingIfNeeded calls collectionView(), which
    // would otherwise build a new one during destruction.
    if (collectionView_) forceStopScrollingIfNeeded();
    if (linkageScrollObserver) linkageScrollObserver->invalidate();
    linkageScrollObserver.reset();
    // The timer's weak reference already makes its ticks harmless, but a repeating timer goes on
    // firing until it is invalidated.
    if (scrollTimer) scrollTimer->invalidate();
}

void VantrelView::layoutSubviews() {
    UIView::layoutSubviews();
    ready = true;
}

// ---- subviews ----

const std::shared_ptr<VantrelViewLayout>& VantrelView::flowLayout() {
    if (!flowLayout_) {
        flowLayout_ = VantrelViewLayout::make();
        flowLayout_->maxTrackCount = 3;
        flowLayout_->enableAutoScrollVertial = false;
    }
    return flowLayout_;
}

const std::shared_ptr<platform::UICollectionView>& VantrelView::collectionView() {
    // The field is filled at the very end of this block, so nothing inside it may call
    // collectionView(), or the block would be entered again.
    if (!collectionView_) {
        auto view = platform::UICollectionView::make(platform::CGRectZero, flowLayout());
        if (auto self = strongSelfIfAlive()) {
            view->delegate = std::static_pointer_cast<platform::UICollectionViewDelegate>(self);
            view->dataSource = std::static_pointer_cast<platform::UICollectionViewDataSource>(self);
        }
        const CGFloat screenWidth = platform::UIScreen::main()->bounds().size.width;
        const CGFloat half = std::floor(screenWidth * 0.5);
        // The left inset puts time 0 under the middle of the screen. The right one is smaller by
        // the third of a screen that the content itself leaves after the track: on a width of 390
        // it is 195 - 130 = 65, and 65 + 130 = 195 lets the track's end reach the middle too.
        view->setContentInset({0, half, 0, half - screenWidth / 3});
        view->isDirectionalLockEnabled = true;
        view->showsHorizontalScrollIndicator = false;
        // Cells get their highlight and hidden state when they are requested, so a cell prepared
        // far ahead could show an outdated state.
        view->isPrefetchingEnabled = false;
        view->setBackgroundColor(platform::UIColor::clear());
        // The playhead is computed from contentInset alone, so the system must not add safe-area
        // insets of its own.
        view->contentInsetAdjustmentBehavior = platform::UIScrollView::ContentInsetAdjustmentBehavior::never;
        view->bounces = false;
        collectionView_ = std::move(view);
    }
    return collectionView_;
}

std::shared_ptr<EffectHandlerView> VantrelView::makeHandlerView(EffectHandlerType type) {
    auto handler = EffectHandlerView::make(type);
    // The view holds the handle, the handle its recognizer and the recognizer this closure; a
    // strong reference here would close the circle and keep the view alive.
    auto weak = std::weak_ptr<VantrelView>(strongSelfIfAlive());
    auto pan = platform::UIPanGestureRecognizer::make([weak](platform::UIGestureRecognizer& gesture) {
        if (auto self = weak.lock()) self->panGesture(static_cast<platform::UIPanGestureRecognizer&>(gesture));
    });
    // As the delegate, the view can refuse a pan in gestureRecognizerShouldBegin, for example
    // while another trim is running.
    if (auto self = weak.lock()) pan->delegate = std::static_pointer_cast<platform::UIGestureRecognizerDelegate>(self);
    handler->setHidden(true);
    handler->isUserInteractionEnabled = true;
    // The 20 extra points are on the side away from the item and 0 on the side facing it, so a
    // touch on the item is not taken for a touch on the handle.
    handler->enlargeInset = type == EffectHandlerType::left ? platform::UIEdgeInsets{10, 20, 10, 0}
                                                            : platform::UIEdgeInsets{10, 0, 10, 20};
    handler->addGestureRecognizer(pan);
    collectionView()->addSubview(handler);
    return handler;
}

std::shared_ptr<platform::UIView> VantrelView::makeLineView() {
    auto line = platform::UIView::make();
    line->setBackgroundColor(platform::UIColor::black());
    line->setHidden(true);
    collectionView()->addSubview(line);
    return line;
}

const std::shared_ptr<EffectHandlerView>& VantrelView::leftHandlerImageView() {
    if (!leftHandlerImageView_) leftHandlerImageView_ = makeHandlerView(EffectHandlerType::left);
    return leftHandlerImageView_;
}

const std::shared_ptr<EffectHandlerView>& VantrelView::rightHandlerImageView() {
    if (!rightHandlerImageView_) rightHandlerImageView_ = makeHandlerView(EffectHandlerType::right);
    return rightHandlerImageView_;
}

const std::shared_ptr<platform::UIView>& VantrelView::topLineView() {
    if (!topLineView_) topLineView_ = makeLineView();
    return topLineView_;
}

const std::shared_ptr<platform::UIView>& VantrelView::bottomLineView() {
    if (!bottomLineView_) bottomLineView_ = makeLineView();
    return bottomLineView_;
}

const std::shared_ptr<platform::UIView>& VantrelView::arLayerBackgroundView() {
    if (!arLayerBackgroundView_) {
        arLayerBackgroundView_ = platform::UIView::make();
        // Needs the collection view to be a subview already, which didCreate sees to. It shows
        // through because the collection view's background is clear.
        insertSubviewBelowSubview(arLayerBackgroundView_, collectionView());
        platform::makeConstraints(arLayerBackgroundView_,
                                  [](platform::ConstraintMaker& make) { make.edges.equalToSuperview(); });
    }
    return arLayerBackgroundView_;
}

// ---- cells ----

int64_t VantrelView::numberOfSectionsIn(platform::UICollectionView& view) {
    (void)view;
    return static_cast<int64_t>(effectSectionList.size());
}

int64_t VantrelView::collectionViewNumberOfItemsInSection(platform::UICollectionView& view, int64_t section) {
    (void)view;
    // An index outside the track list counts as empty and is not used to read past the end.
    if (section < 0 || section >= static_cast<int64_t>(effectSectionList.size())) return 0;
    const auto& track = effectSectionList[static_cast<size_t>(section)];
    return track ? track->itemCount() : 0;
}

std::shared_ptr<platform::UICollectionViewCell> VantrelView::collectionViewCellForItemAt(
    platform::UICollectionView& view, const IndexPath& indexPath) {
    auto model = itemAt(indexPath);
    if (!model) {
        // Counts gone stale: a placeholder that shows nothing.
        auto cell = view.dequeueReusableCellWithReuseIdentifier(cellIdentifier(VantrelType::pip), indexPath);
        cell->setHidden(true);
        return cell;
    }
    auto dequeued = view.dequeueReusableCellWithReuseIdentifier(cellIdentifier(model->effectType), indexPath);
    auto cell = std::dynamic_pointer_cast<VantrelViewEffectCell>(dequeued);
    if (!cell) return dequeued;
    cell->configModel(model, std::static_pointer_cast<VantrelBaseContainerViewDataSource>(
                                 strongSelfIfAlive()));
    // Set for unselected cells too, since a reused cell may still carry the highlight of its
    // previous item. It follows configModel so that it reaches the container showing the new item.
    setCellHighlighted(*cell, selectedIndexPath == indexPath);
    // An overlay stands in for a trimmed item, so its cell stays hidden. The other branch also
    // shows a reused cell again that was left hidden, except during a pinch, when overlays replace
    // all the cells.
    if (draggingIndexPath == indexPath || adjustingIndexPath == indexPath) {
        cell->setHidden(true);
    } else {
        cell->setHidden(isUpdatingPerThumbDuration);
    }
    return cell;
}

void VantrelView::setCellHighlighted(VantrelViewEffectCell& cell, bool highlighted) {
    cell.isShowHighlightView = highlighted;
    if (const auto& container = cell.containerView) {
        container->isShowHighlightView = highlighted;
        container->updateHighlightState(highlighted);
    }
}

// ---- stopping ----

void VantrelView::forceStopScrollingIfNeeded() {
    const auto& view = collectionView();
    if (view->isDragging() || view->isDecelerating()) {
        // Setting the offset the view already has, without animation, ends a deceleration where it
        // stands.
        setCollectionViewContentOffset(view->contentOffset(), false, ignoreSeekCallback, true);
    }
    // The local copy keeps the recognizer alive through the calls below, because panGesture resets
    // the field while the state is being set.
    if (auto gesture = adjustingPanGesture_) {
        // The one cancelled action comes inside the first call; the toggle readies the
        // recognizer for the next trim.
        gesture->setState(platform::UIGestureRecognizer::State::cancelled);
        gesture->setEnabled(false);
        gesture->setEnabled(true);
    }
}

}  // namespace vantrel
