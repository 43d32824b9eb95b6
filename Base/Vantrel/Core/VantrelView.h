#pragma once
// The timeline editor's surface that a host embeds: one horizontally scrolling collection
// view laid out by VantrelViewLayout, one row per track, with the playhead fixed at its
// horizontal centre. It owns what the editor knows at run time (clips, tracks, time scale,
// selection, scroll, seek, trim and zoom state), turns every scroll into seek requests to
// the host, and answers its layout's drag, drop and tap questions and its containers'.
//
// Main thread only. Blocks, observations and gesture actions hold the view weakly; its
// teardown (the destructor) stops scrolling and a trim first and still sends the closing
// seek of a drag it stops.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Core/Cell/VantrelTimelineScaleSource.h"
#include "Core/Cell/VantrelViewEffectCell.h"
#include "Core/CustomView/EffectHandlerView.h"
#include "Core/CustomView/VantrelBaseContainerView.h"
#include "Core/CustomView/VantrelBaseContainerViewDataSource.h"
#include "Core/EffectInteractionType.h"
#include "Core/Layout/VantrelViewLayout.h"
#include "Core/Layout/VantrelViewLayoutDataSource.h"
#include "Core/Layout/VantrelViewLayoutDelegate.h"
#include "Core/Model/EffectModel/VantrelBaseModel.h"
#include "Core/Model/EffectModel/VantrelSectionModel.h"
#include "Core/Model/EffectModel/VantrelVideoClip.h"
#include "Core/Model/EffectModel/VantrelViewCheckResultModel.h"
#include "Core/VantrelViewDataSource.h"
#include "Core/VantrelViewDelegate.h"
#include "Core/VantrelViewDraggingState.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Dispatch/Timer.h"
#include "Platform/Foundation/NSKeyValueObservation.h"
#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/UICollectionView.h"
#include "Platform/UIKit/UICollectionViewDataSource.h"
#include "Platform/UIKit/UICollectionViewDelegate.h"
#include "Platform/UIKit/UIGestureRecognizer.h"
#include "Platform/UIKit/UIGestureRecognizerDelegate.h"
#include "Platform/UIKit/UIPanGestureRecognizer.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UIView.h"

namespace vantrel {

namespace testing {
struct VantrelViewTestAccess;
}

class VantrelView : public platform::UIView,
                    public platform::UICollectionViewDataSource,
                    public platform::UICollectionViewDelegate,
                    public platform::UIGestureRecognizerDelegate,
                    public VantrelViewLayoutDataSource,
                    public VantrelViewLayoutDelegate,
                    public VantrelBaseContainerViewDataSource,
                    public VantrelTimelineScaleSource {
public:
    using CGFloat = platform::CGFloat;
    using CGPoint = platform::CGPoint;
    using CGRect = platform::CGRect;
    using CMTime = platform::CMTime;
    using IndexPath = platform::IndexPath;
    using Model = std::shared_ptr<VantrelBaseModel>;
    using ModelList = std::vector<Model>;
    using SectionList = std::vector<std::shared_ptr<VantrelSectionModel>>;
    using ClipList = std::vector<std::shared_ptr<VantrelVideoClip>>;

    // The view with one empty track, its collection view pinned to its edges.
    static std::shared_ptr<VantrelView> make(const CGRect& frame);
    explicit VantrelView(const CGRect& frame);
    ~VantrelView() override;
    void didCreate() override;

    std::string className() const override { return "VantrelView"; }

    // The platform's layout, then the view is ready to send seeks.
    void layoutSubviews() override;

    // ---- settings (stored only; the scale takes effect at the next track-width update) ----
    std::weak_ptr<VantrelViewDelegate> delegate;
    std::weak_ptr<VantrelViewDataSource> dataSource;
    // Stored for the host; the view reads none of these three.
    CGFloat videoClipSpace = 0;
    CGFloat minimumDurationPerFrame = 0.25;
    CGFloat maximumDurationPerFrame = 47;
    // Whether the trim handles' pans may begin.
    bool enbalePanGesture = true;
    // Row height for a track whose items give none.
    CGFloat defaultEffectHeight = 30;
    // Points per thumbnail and the time one thumbnail covers: the horizontal scale.
    CGFloat perThumbWidth() const override { return perThumbWidth_; }
    void setPerThumbWidth(CGFloat value) { perThumbWidth_ = value; }
    CMTime perThumbDuration() const override { return perThumbDuration_; }
    void setPerThumbDuration(const CMTime& value) { perThumbDuration_ = value; }

    // ---- read-only state ----
    const Model& selectedModel() const { return selectedModel_; }
    // The pan of the running trim, or null.
    const std::shared_ptr<platform::UIPanGestureRecognizer>& adjustingPanGesture() const {
        return adjustingPanGesture_;
    }
    // An animated scroll started by the view runs.
    bool isScrolling() const { return isScrolling_; }
    // A long-press drag of an item runs.
    bool isDragging() const { return isDragging_; }
    // The collection view's content width.
    CGFloat contentWidth() const;
    // The time under the playhead: zero for empty content or no track width, the video's
    // duration within 1 point of the track end, otherwise unclamped.
    CMTime currentVideoTime() const;
    // The playhead's position as a fraction of the track, within 0...1.
    CGFloat currentProgress() const;
    // The collection view's content offset.
    CGPoint contentOffset() const;

    // ---- scrolling ----
    // Stops a finger drag or deceleration where it is (reporting its end) and cancels a
    // running trim.
    void forceStopScrollingIfNeeded();
    // Puts the playhead at a fraction of the track, a content offset, or an x; a non-finite
    // value is ignored. The track end itself becomes 1 point before it.
    void updateWithProgress(CGFloat progress, bool animated, bool ignoreSeekCallback,
                            bool ignoreSynLinkageScrollView);
    void updateWithContentOffset(const CGPoint& contentOffset, bool animated, bool ignoreSeekCallback,
                                 bool ignoreSynLinkageScrollView);
    void updateWithContentOffsetX(CGFloat contentOffsetX, bool animated, bool ignoreSeekCallback,
                                  bool ignoreSynLinkageScrollView);
    // A host scroll view whose horizontal offset follows the timeline's and moves it; null
    // unlinks.
    void updateLinkageScrollView(const std::shared_ptr<platform::UIScrollView>& scrollView);

    // ---- clips and items ----
    // New clips: with `needUpdateEffect` the items move with their clips; every call clears
    // the selection (reported) and keeps the offset in points.
    void updateWithVideoClipList(const ClipList& videoClipList, bool needUpdateEffect);
    // New items, sorted into at least four tracks; with `needReload` the track width is
    // recomputed and the collection view reloads.
    void updateWithEffectModelList(const ModelList& modelList);
    void updateWithEffectModelList(const ModelList& modelList, bool needReload);

    // ---- lookups and selection (by modelID text, track 0 first, the first match wins) ----
    // Every item of every track, tracks in order.
    ModelList getEffectModelList() const { return allEffectModels(); }
    const ClipList& getVideoClipList() const { return videoClipList; }
    Model effectModelWithModelID(const std::string& modelID) const;
    // Selects the track's item with the model's ID (ending a running trim first) and brings
    // its row into view unless an animated scroll runs; the host is not told.
    void selectEffectWithModel(const Model& model);
    void selectEffectWithModelID(const std::string& modelID);
    void deselectCurrentEffect();
    // Ends a running trim at once, as its lift would: its last frame goes into the item and
    // the host hears the end. The finger's further moves and its lift then change nothing.
    void cancelAditingStateIfNeed();

    // ---- navigation ----
    // Scrolls vertically just enough for the item's row to be visible.
    void scrollToEffectYPositionWithModelID(const std::string& modelID, bool animated, bool ignoreCallback);
    // Puts a time under the playhead.
    void scrollToMillisecondAnimated(const CMTime& time, bool animated, bool ignoreCallback);
    // Put the item's start, or its end (1 point and 1 ms before it inside the track), under
    // the playhead with its row in view, and report that exact time at the scroll's end; the
    // completion runs on the main queue after that end, or at once when nothing needs to move
    // or seek. A newer call drops an older completion uncalled.
    void scrollToEffectStartPositionWithModelID(const std::string& modelID, bool animated, bool ignoreSeekCallback,
                                                bool ignoreSynLinkageScrollView, std::function<void()> completion);
    void scrollToEffectEndPositionWithModelID(const std::string& modelID, bool animated, bool ignoreSeekCallback,
                                              bool ignoreSynLinkageScrollView, std::function<void()> completion);
    // The end when the playhead is at or after it, else the start when at or before it (each
    // within 1 point), else only the completion, at once.
    void scrollToEffectInsideWithModelID(const std::string& modelID, bool animated, bool ignoreCallback,
                                         std::function<void()> completion);

    // ---- edits (each asked of the model's rules; a success is adopted and reloaded quietly,
    // the selection staying on its item) ----
    using CheckResult = std::shared_ptr<VantrelViewCheckResultModel>;
    // Places the item at its own start time; the view does not scroll to it.
    CheckResult addEffectAddModel(const Model& model);
    CheckResult addEffectAddModel(const Model& model, bool isAddDefaultTime);
    // Places new items among existing ones, in order, without a view: every item of the final
    // tracks, track after track; a refused item is left out.
    static ModelList addEffectsExistEffectList(const ModelList& models, const ModelList& existEffectList,
                                               const ClipList& videoClipList);
    // Nothing to act on answers fail with a fresh default model.
    CheckResult copySelectEffect();
    CheckResult copyEffectWithEffectModelID(const std::string& modelID);
    // Splits the selected item at the playhead by its own kind's rule.
    CheckResult splitSelectedEffect();
    // Drop a running trim's overlay, then remove the item and return the track's object; a
    // removed selection is cleared and reported.
    Model deleteSelectedEffect();
    Model deleteEffectWithModel(const Model& model);
    Model deleteEffectWithModelID(const std::string& modelID);

    // ---- changed items ----
    // Without re-add the model takes its item's place and its visible cell is drawn anew;
    // with re-add it is placed again by the placement rule (a refused one goes back where it
    // was) and the rule's answer returned.
    CheckResult updateEffectWithModel(const Model& model, bool needReadd);
    void updateCellWithModel(const Model& model);
    // As updateCellWithModel, the visible container only told of the new content.
    void updateRealtimeContentWithModel(const Model& model);
    // Re-configures a running trim's overlay when it shows this item.
    void updateAdjustingEffectWithModel(const Model& model);

    // ---- zoom (a duration that is no finite positive time is ignored) ----
    // A new scale at once; the offset stays and no seek is sent.
    void updateWithPerThumbDuration(const CMTime& perThumbDuration, bool needReload);
    // A forwarded pinch: began, changed (with a value) and every other state as the end.
    void updatePerThumbDurationWithPerThumbDuration(const std::optional<CMTime>& perThumbDuration,
                                                    platform::UIGestureRecognizer::State state);
    void beginUpdatePerThumbDuration();
    void updatingPerThumbDurationWithPerThumbDuration(const CMTime& perThumbDuration);
    void endUpdatePerThumbDuration();

    // ---- the collection view's data source and scroll delegate ----
    int64_t numberOfSectionsIn(platform::UICollectionView& collectionView) override;
    int64_t collectionViewNumberOfItemsInSection(platform::UICollectionView& collectionView,
                                                 int64_t section) override;
    // A cell configured for the item, highlighted by the selection and hidden while dragged,
    // trimmed or pinched; for a path with no item (stale counts) a hidden, unconfigured cell.
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAt(
        platform::UICollectionView& collectionView, const IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;
    void scrollViewWillBeginDragging(platform::UIScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(platform::UIScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::UIScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(platform::UIScrollView& scrollView) override;

    // ---- the trim handles' pans ----
    // No while a trim runs, while the pans are disabled or while a pinch zoom runs.
    bool gestureRecognizerShouldBegin(platform::UIGestureRecognizer& gestureRecognizer) override;

    // ---- answers to the layout ----
    Model collectionViewItemAt(platform::UICollectionView& collectionView, const IndexPath& indexPath) override;
    SectionList timelineEffectSectionList() override { return effectSectionList; }
    CMTime timelineVideoDuration() override { return videoDuration; }
    CGFloat timelineTrackWidth() override { return trackWidth; }
    CGFloat timelineDefaultEffectHeight() override { return defaultEffectHeight; }
    // Zero, the playhead, the clip ends, the other items' edges, then (when asked) the
    // item's own snap times; empty without an item there. Unsorted. While a drag runs the
    // list is kept between moves (the playhead refreshed), until the next reload or change.
    const std::vector<CMTime>& horizontalAdsorbTimeListWithSelectIndexPath(const std::optional<IndexPath>& indexPath,
                                                                           bool needModelAdsorbTime) override;
    std::shared_ptr<VantrelBaseContainerView> collectionViewCaptureDraggableViewAtIndexPath(
        platform::UICollectionView& collectionView, const IndexPath& indexPath) override;
    bool collectionViewCheckDraggableViewFromIndexPath(platform::UICollectionView& collectionView,
                                                       const IndexPath& indexPath, int64_t toSection,
                                                       CGFloat atOriginX, std::optional<CGFloat> startAdsorbPoint,
                                                       std::optional<CGFloat> endAdsorbPoint) override;
    void collectionViewDidMoveItemAtIndexPath(platform::UICollectionView& collectionView, const IndexPath& indexPath,
                                              int64_t toSection, CGFloat atOriginX,
                                              std::optional<CGFloat> startAdsorbPoint,
                                              std::optional<CGFloat> endAdsorbPoint) override;
    void collectionViewDidMoveItemAtIndexPath(platform::UICollectionView& collectionView, const IndexPath& indexPath,
                                              CGFloat toNewTrackAtOriginX, std::optional<CGFloat> startAdsorbPoint,
                                              std::optional<CGFloat> endAdsorbPoint) override;
    void collectionViewStartLongPressItemAt(platform::UICollectionView& collectionView,
                                            const IndexPath& indexPath) override;
    void collectionViewEndLongPress(platform::UICollectionView& collectionView) override;
    void collectionViewDidTap(platform::UICollectionView& collectionView, const CGPoint& point) override;
    void collectionViewDidTapItemAt(platform::UICollectionView& collectionView,
                                    const std::optional<IndexPath>& indexPath) override;
    void collectionViewDidTapLockItemAt(platform::UICollectionView& collectionView,
                                        const IndexPath& indexPath) override;
    void collectionViewDoubleClick(platform::UICollectionView& collectionView,
                                   const std::optional<IndexPath>& indexPath, const CGPoint& in) override;
    void collectionViewAutoScrollToContentOffset(platform::UICollectionView& collectionView,
                                                 const CGPoint& contentOffset) override;

    // ---- answers to the item containers ----
    std::shared_ptr<platform::UIPanGestureRecognizer> timelineAdjustingPanGesture() override {
        return adjustingPanGesture_;
    }
    std::shared_ptr<EffectHandlerView> timelineLeftHandlerImageView() override { return leftHandlerImageView(); }
    std::shared_ptr<VantrelViewDataSource> timelineDataSource() override { return dataSource.lock(); }

private:
    friend struct testing::VantrelViewTestAccess;

    // The view, or null once its teardown has begun (unlike weakSelf, safe in the destructor).
    std::shared_ptr<VantrelView> strongSelfIfAlive() {
        return std::static_pointer_cast<VantrelView>(weak_from_this().lock());
    }

    // ---- subviews, each made on first use ----
    const std::shared_ptr<VantrelViewLayout>& flowLayout();
    const std::shared_ptr<platform::UICollectionView>& collectionView();
    const std::shared_ptr<platform::UICollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<EffectHandlerView>& leftHandlerImageView();
    const std::shared_ptr<EffectHandlerView>& rightHandlerImageView();
    const std::shared_ptr<platform::UIView>& topLineView();
    const std::shared_ptr<platform::UIView>& bottomLineView();
    const std::shared_ptr<platform::UIView>& arLayerBackgroundView();
    std::shared_ptr<EffectHandlerView> makeHandlerView(EffectHandlerType type);
    std::shared_ptr<platform::UIView> makeLineView();

    // ---- time axis ----
    // The time at a content x (or of a width): zero without a track width, the video's
    // duration within 1 point of the track end, otherwise unclamped.
    CMTime timeAtPosition(CGFloat x) const;
    // The content x of a time; 0 without a video duration.
    CGFloat positionOfTime(const CMTime& time) const;

    // ---- scrolling and seeks ----
    // The only mover of the collection view.
    void setCollectionViewContentOffset(const CGPoint& contentOffset, bool animated, bool ignoreSeekCallback,
                                        bool ignoreSynLinkageScrollView);
    // Shared tail of the three position updates.
    void updateWithContentOffsetPoint(CGPoint point, bool animated, bool ignoreSeekCallback,
                                      bool ignoreSynLinkageScrollView);
    // The only sender of seek requests.
    void notifyIfNeededMillisecond(CMTime time, VantrelViewDraggingState state);
    // The end of a scroll: the closing seek, then the completion on the main queue.
    void notifyEndUpdateProgressIfNeeded();

    // ---- lists ----
    void caculateTrackWith();
    void setupEffectSectionListWithModelList(const ModelList& modelList);
    // Every item of every track, track 0 first.
    ModelList allEffectModels() const;
    // The reload after a model change: the two suppression flags unless an animated scroll
    // runs, then reload and lay out at once.
    void reloadCollectionViewQuietly();
    // While two or more tracks remain and the last is empty, it goes.
    void adjustSectionItemList();

    // ---- selection core ----
    Model itemAt(const IndexPath& indexPath) const;
    // The only writer of the selection.
    void switchHighlightedStateIndexPath(const std::optional<IndexPath>& indexPath, bool highlighted,
                                         bool needNotify, const EffectInteractionType& interaction);
    void notifySelectionDidUpdateIndexPath(const std::optional<IndexPath>& indexPath,
                                           const EffectInteractionType& interaction);
    // The displayed effect cell at a path, or null.
    std::shared_ptr<VantrelViewEffectCell> displayedEffectCellAt(const IndexPath& indexPath) const;
    static void setCellHighlighted(VantrelViewEffectCell& cell, bool highlighted);
    // Handles and lines around the selected item, or hidden.
    void showTimelineDurationHandlerViewsIfNeeded();
    void updateHandlerLayoutWithFrame(const CGRect& frame);
    void updateHandlerImageWithEffectModel(const Model& model);

    // ---- lookups, and the selection kept on its item when the tracks change ----
    std::optional<IndexPath> indexPathOfModelID(const std::string& modelID) const;
    // After a change of the track list: the selection moves to where its item now is (no
    // host call), or is cleared and reported when the item is on no track.
    void keepSelectionOnItsItem();
    // A vertical offset that shows the row of `frame`.
    CGFloat visibleYForFrame(const CGRect& frame) const;
    // The shared body of the start and end scrolls.
    void scrollToEffectEdgeWithModelID(const std::string& modelID, bool toEnd, bool animated, bool ignoreSeek,
                                       bool ignoreSynLinkage, std::function<void()> completion);

    // ---- after edits ----
    static bool isAdoptable(const std::shared_ptr<VantrelViewCheckResultModel>& answer);
    // A successful answer's tracks taken over, then reloadAfterTrackChange(); false otherwise.
    bool adoptEditAnswer(const std::shared_ptr<VantrelViewCheckResultModel>& answer);
    // The selection kept on its item, the quiet reload, the handles at its place.
    void reloadAfterTrackChange();
    static ModelList modelsOfSections(const SectionList& sections);
    void refreshVisibleCellOfModel(const Model& model, bool contentOnly);
    // The model into its item's place (by ID) and the selected model.
    void replaceModelInPlace(const Model& model, bool contentOnly);

    // ---- zoom ----
    static bool isUsableScale(const CMTime& perThumbDuration);
    // The handles and lines around a pinch overlay, unrounded.
    void moveHandlerViewsWithFrame(const CGRect& frame);

    // ---- the end of a trim, and dropping its overlay ----
    // The item gets the overlay's times, its cell shows again and the host hears; without a
    // trim to finish, only a left-over overlay and the timer go and the cells reload.
    void endTimelineDurationAdjusting(platform::UIPanGestureRecognizer& gesture);
    void cleanAjustingView();

    // ---- layout answers ----
    // The listed candidate time within 6 points of x, the nearest (the later of equals).
    std::optional<CMTime> resolvedAdsorbTime(const IndexPath& indexPath, CGFloat x);
    // Zero, the playhead, the clip ends and the other items' edges around the item at
    // `indexPath` (empty without one): rebuilt on each call, except during a drag while
    // nothing was reloaded or changed since the last build for the same item.
    const std::vector<CMTime>& sharedAdsorbTimeList(const std::optional<IndexPath>& indexPath);
    // Every change of the items, tracks or clips calls this (a reload does).
    void forgetAdsorbTimeList() { adsorbTimeListItem_.reset(); }
    // The start a drag proposes: the start snap, else the end snap less the duration, else x.
    CMTime proposedStartTime(const IndexPath& indexPath, const VantrelBaseModel& model, CGFloat atOriginX,
                             std::optional<CGFloat> startAdsorbPoint, std::optional<CGFloat> endAdsorbPoint);
    // The item before (section, item) after a drop, else the last of the track above.
    Model previousEffectAt(int64_t section, int64_t item) const;
    // The reload of a drop or a press, and the background hidden.
    void reloadAfterDragChange();

    // ---- trim by handles ----
    // Which edge a trim moves, and which way its auto-scroll goes.
    enum class VantrelViewDirection { left, right };
    // The snap point a trimmed edge sits on: its exact time and its content x.
    struct AdsorbPoint {
        CMTime time;
        CGFloat x = 0;
    };
    void panGesture(platform::UIPanGestureRecognizer& gesture);
    void beginTimelineDurationAdjusting(platform::UIGestureRecognizer& gesture);
    void handleAdjustingWithPanGestureRecognizer(platform::UIPanGestureRecognizer& gesture);
    // Clamps a frame to the trim's limits and applies it to the overlay, handles and lines;
    // whether the overlay's width changed.
    bool correctAdjustingFrameAndUpdateToViewAdjustedFrame(const CGRect& frame);
    void checkReachBoundaryAdjustedFrame(const CGRect& frame);
    // Writes the overlay's frame into the selected item's times.
    void updateAdjustingModel();
    void adjustingNotifySeekState(VantrelViewDraggingState state);
    // The frame with its moving edge on the nearest snap candidate within 6 points.
    CGRect handleAdsorbWithFrame(const CGRect& frame, VantrelViewDirection direction);
    // The nearest listed candidate within 6 points of x around the selected item, or none.
    std::optional<AdsorbPoint> nearestAdsorbPoint(CGFloat x);
    // Starts, keeps or stops the edge auto-scroll after a step with translation `t`.
    void checkAutoScrollAfterStep(platform::UIPanGestureRecognizer& gesture, CGFloat translation);
    void startAutoScroll(platform::UIGestureRecognizer& gesture, VantrelViewDirection direction);
    void stopAutoScroll();
    void calculateAutoScrollDistance(platform::UIGestureRecognizer& gesture);
    void handleAutoScroll();
    // The finger's distance from the visible left edge.
    CGFloat screenLocationOf(const platform::UIGestureRecognizer& gesture);
    bool isLeftHandlerGesture(const platform::UIGestureRecognizer& gesture) const;

    // ---- state ----
    CGFloat perThumbWidth_ = 48;
    CMTime perThumbDuration_ = platform::CMTimeMake(1000000000, 1000000000);
    Model selectedModel_;
    std::shared_ptr<platform::UIPanGestureRecognizer> adjustingPanGesture_;
    bool isScrolling_ = false;
    bool isDragging_ = false;
    // The snap candidates lent to the layout, the item they were built around (null: no
    // valid list) and the list with that item's own times.
    std::vector<CMTime> adsorbTimeList_;
    Model adsorbTimeListItem_;
    std::string adsorbTimeListItemID_;
    std::vector<CMTime> adsorbTimeListWithOwn_;

    std::shared_ptr<platform::UIScrollView> linkageScrollView;
    bool ignoreLinkageScrollViewOffsetChange = false;
    std::shared_ptr<platform::NSKeyValueObservation> linkageScrollObserver;
    CGFloat trackWidth = 0;
    CMTime videoDuration = CMTime::zero();
    bool ignoreSeekCallback = false;
    bool ignoreSynLinkageScrollView = false;
    std::shared_ptr<VantrelBaseContainerView> adjustingItemView;
    std::optional<IndexPath> selectedIndexPath;
    std::optional<IndexPath> adjustingIndexPath;
    CGFloat adjustableMinLeftEdgeX = 0;
    CGFloat adjustableMaxLeftEdgeX = 0;
    CGFloat adjustableMaxRightEdgeX = 0;
    std::optional<CGFloat> adjustableMediaSourceLeftEdgeX;
    std::optional<CGFloat> adjustableMediaSourceRightEdgeX;
    bool didReachBoundaryCallback = false;
    CGFloat adjustableMinDurationWidth = 0;
    CGFloat leftAutoScrollHorizontalEdgeWidth = 48;
    CGFloat rightAutoScrollHorizontalEdgeWidth = 48;
    CGFloat autoScrollingDistance = 0;
    VantrelViewDirection adjustingDirection = VantrelViewDirection::left;
    VantrelViewDirection scrollDirection = VantrelViewDirection::left;
    std::shared_ptr<platform::Timer> scrollTimer;
    SectionList effectSectionList;
    bool ready = false;
    std::optional<IndexPath> draggingIndexPath;
    std::optional<AdsorbPoint> currentAdsorbPoint;
    double adsorbTimeInterval = 0;
    CGFloat adsorbOffsetX = 0;
    ClipList videoClipList;
    std::optional<CMTime> seekPositionForScrollEnd;
    CGPoint scrollingEndPoint;
    bool ignoreEndScrollingAnimationCallback = false;
    CMTime draggingLeftLimitTime = CMTime::zero();
    CMTime draggingRightLimitTime = CMTime::zero();
    CGPoint lastContentOffset;
    std::function<void()> scrollCompletion;
    std::map<IndexPath, std::shared_ptr<VantrelBaseContainerView>> containerViewsWhenPinchStart;
    CMTime videoTimeWhenPinchStart = CMTime::zero();
    CMTime perThumbDurationWhenPinchStart = CMTime::zero();
    bool isUpdatingPerThumbDuration = false;

    // The point the running animated scroll was handed (after the x limit and the kept y):
    // the end of an animation replaced on its way there is told apart by it.
    CGPoint animatedScrollTargetPoint;
    // The item whose long press start was reported, reported again at the press's end.
    Model draggingModel;

    std::shared_ptr<VantrelViewLayout> flowLayout_;
    std::shared_ptr<platform::UICollectionView> collectionView_;
    std::shared_ptr<EffectHandlerView> leftHandlerImageView_;
    std::shared_ptr<EffectHandlerView> rightHandlerImageView_;
    std::shared_ptr<platform::UIView> topLineView_;
    std::shared_ptr<platform::UIView> bottomLineView_;
    std::shared_ptr<platform::UIView> arLayerBackgroundView_;
};

}  // namespace vantrel
