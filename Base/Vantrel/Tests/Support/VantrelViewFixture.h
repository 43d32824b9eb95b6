#pragma once
// What the editor view's tests stand on: a key window holding a VantrelView, a delegate that
// logs every callback with its arguments in order, a data source with a settable playback
// time, read-only access to the view's private state, and small builders of clips and items.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/VantrelView.h"
#include "Platform/Testing/TouchDriver.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/UIWindow.h"

namespace vantrel::testing {

// One seek request as the host received it.
struct RecordedSeek {
    platform::CMTime time;
    VantrelViewDraggingState state;
};

class VantrelViewDelegateRecorder : public VantrelViewDelegate {
public:
    // Every callback as text, in order, e.g. "seekTo(0.5 s, change)", "didSelect(a, tap(effect(a)))".
    std::vector<std::string> log;
    std::vector<RecordedSeek> seeks;
    std::vector<Model> moved;
    std::vector<Model> previous;
    int endScrollCount = 0;
    // Runs inside vantrelViewDidEndScroll(), then is cleared.
    std::function<void()> onEndScroll;

    // The log entries that begin with `prefix`.
    std::vector<std::string> entries(const std::string& prefix) const;
    void clear();

    void vantrelViewDidStartLongPressEffect(VantrelView& view, const Model& effect) override;
    void vantrelViewDidEndLongPressEffect(VantrelView& view, const Model& effect) override;
    void vantrelViewDidMoveEffect(VantrelView& view, const Model& effect, const Model& previousEffect) override;
    void vantrelViewDidBeginAdjustingEffect(VantrelView& view, const Model& effect, bool isLeft) override;
    void vantrelViewAdjustingEffect(VantrelView& view, const Model& effect, bool isLeft) override;
    void vantrelViewDidReachBoundaryOfEffect(VantrelView& view, const Model& effect, bool isLeft,
                                             const platform::CMTime& atTime) override;
    void vantrelViewDidEndAdjustingEffect(VantrelView& view, const Model& effect, bool isLeft) override;
    void vantrelViewDidSelectEffect(VantrelView& view, const Model& effect) override;
    void vantrelViewDidSelectEffect(VantrelView& view, const Model& effect,
                                    const EffectInteractionType& interaction) override;
    void vantrelViewDidTapLockedEffect(VantrelView& view, const Model& effect,
                                       const EffectInteractionType& interaction) override;
    void vantrelViewDidTapAtTime(VantrelView& view, const platform::CMTime& time) override;
    void vantrelViewDidDoubleTapEffect(VantrelView& view, const Model& effect, const platform::CMTime& atTime) override;
    void vantrelViewDidDeselectEffect(VantrelView& view, const Model& effect) override;
    void vantrelViewDidDeselectEffect(VantrelView& view, const Model& effect,
                                      const EffectInteractionType& interaction) override;
    void vantrelViewSeekTo(VantrelView& view, const VantrelSeekParam& param, VantrelViewDraggingState state) override;
    void vantrelViewChangeContentOffset(VantrelView& view, const platform::CGPoint& offset) override;
    void vantrelViewDidEndScroll() override;
};

class VantrelViewDataSourceStub : public VantrelViewDataSource {
public:
    std::optional<platform::CMTime> playbackTime;
    std::optional<platform::CMTime> currentPlaybackTime() override { return playbackTime; }
};

// Read-only views of the editor's private state, and the few writes a test needs to set up
// a situation no public call makes yet.
struct VantrelViewTestAccess {
    static const std::shared_ptr<platform::UICollectionView>& collectionView(VantrelView& view) {
        return view.collectionView();
    }
    static const std::shared_ptr<VantrelViewLayout>& layout(VantrelView& view) { return view.flowLayout(); }
    static const VantrelView::SectionList& sections(const VantrelView& view) { return view.effectSectionList; }
    static platform::CGFloat trackWidth(const VantrelView& view) { return view.trackWidth; }
    static platform::CMTime videoDuration(const VantrelView& view) { return view.videoDuration; }
    static bool ignoreSeekCallback(const VantrelView& view) { return view.ignoreSeekCallback; }
    static bool ignoreSynLinkageScrollView(const VantrelView& view) { return view.ignoreSynLinkageScrollView; }
    static bool ready(const VantrelView& view) { return view.ready; }
    static const std::optional<platform::IndexPath>& selectedIndexPath(const VantrelView& view) {
        return view.selectedIndexPath;
    }
    static const std::optional<platform::IndexPath>& draggingIndexPath(const VantrelView& view) {
        return view.draggingIndexPath;
    }
    static std::shared_ptr<EffectHandlerView> leftHandler(VantrelView& view) { return view.leftHandlerImageView_; }
    static std::shared_ptr<EffectHandlerView> rightHandler(VantrelView& view) { return view.rightHandlerImageView_; }
    static std::shared_ptr<platform::UIView> topLine(VantrelView& view) { return view.topLineView_; }
    static std::shared_ptr<platform::UIView> bottomLine(VantrelView& view) { return view.bottomLineView_; }
    static std::shared_ptr<platform::UIView> background(VantrelView& view) { return view.arLayerBackgroundView_; }
    static void setAdjustingPanGesture(VantrelView& view, std::shared_ptr<platform::UIPanGestureRecognizer> pan) {
        view.adjustingPanGesture_ = std::move(pan);
    }
    static void setAdjustingIndexPath(VantrelView& view, std::optional<platform::IndexPath> path) {
        view.adjustingIndexPath = path;
    }
    static void setAdjustingItemView(VantrelView& view, std::shared_ptr<VantrelBaseContainerView> overlay) {
        view.adjustingItemView = std::move(overlay);
    }
    static void setUpdatingPerThumbDuration(VantrelView& view, bool on) { view.isUpdatingPerThumbDuration = on; }
    static bool isUpdatingPerThumbDuration(const VantrelView& view) { return view.isUpdatingPerThumbDuration; }
    static const std::map<platform::IndexPath, std::shared_ptr<VantrelBaseContainerView>>& pinchOverlays(
        const VantrelView& view) {
        return view.containerViewsWhenPinchStart;
    }
    // The trim's state.
    struct Trim {
        std::shared_ptr<VantrelBaseContainerView> overlay;
        std::optional<platform::IndexPath> indexPath;
        bool leftSide = true;
        platform::CGFloat minLeftEdgeX, maxLeftEdgeX, maxRightEdgeX, minDurationWidth;
        std::optional<platform::CGFloat> mediaLeftEdgeX, mediaRightEdgeX;
        platform::CMTime leftLimitTime, rightLimitTime;
        std::optional<platform::CMTime> adsorbTime;
        std::optional<platform::CGFloat> adsorbX;
        platform::CGFloat adsorbOffsetX;
        double adsorbTimeInterval;
        platform::CGFloat leftZone, rightZone, autoScrollingDistance;
        bool scrollingRight = false;
        std::shared_ptr<platform::Timer> timer;
    };
    static Trim trim(const VantrelView& view) {
        Trim t{view.adjustingItemView, view.adjustingIndexPath,
               view.adjustingDirection == VantrelView::VantrelViewDirection::left, view.adjustableMinLeftEdgeX,
               view.adjustableMaxLeftEdgeX, view.adjustableMaxRightEdgeX, view.adjustableMinDurationWidth,
               view.adjustableMediaSourceLeftEdgeX, view.adjustableMediaSourceRightEdgeX, view.draggingLeftLimitTime,
               view.draggingRightLimitTime, std::nullopt, std::nullopt, view.adsorbOffsetX, view.adsorbTimeInterval,
               view.leftAutoScrollHorizontalEdgeWidth, view.rightAutoScrollHorizontalEdgeWidth,
               view.autoScrollingDistance, view.scrollDirection == VantrelView::VantrelViewDirection::right,
               view.scrollTimer};
        if (view.currentAdsorbPoint) {
            t.adsorbTime = view.currentAdsorbPoint->time;
            t.adsorbX = view.currentAdsorbPoint->x;
        }
        return t;
    }
    static void select(VantrelView& view, std::optional<platform::IndexPath> path, bool notify,
                       const EffectInteractionType& interaction) {
        view.switchHighlightedStateIndexPath(path, path.has_value(), notify, interaction);
    }
    static std::vector<platform::CMTime> candidates(VantrelView& view, std::optional<platform::IndexPath> path,
                                                    bool own) {
        return view.horizontalAdsorbTimeListWithSelectIndexPath(path, own);
    }
};

// Clips of the given lengths in seconds, each from 0 in its source.
std::vector<std::shared_ptr<VantrelVideoClip>> clipsOfSeconds(const std::vector<double>& seconds);
// A base item: identifier, start and duration in seconds, track, kind.
std::shared_ptr<VantrelBaseModel> makeItem(const std::string& modelID, double start, double duration,
                                         int64_t layerIndex = 0, VantrelType type = VantrelType::pip);
// Exact seconds as a time of timescale 1000.
platform::CMTime ms(int64_t milliseconds);

// A pan begun by a finger on a pad view of its own, standing in for a running trim; the
// states its actions see are logged.
struct StandInTrim {
    std::shared_ptr<platform::UIPanGestureRecognizer> pan;
    std::shared_ptr<std::vector<platform::UIGestureRecognizer::State>> states;
    std::unique_ptr<platform::TouchDriver> finger;
};

class VantrelViewFixture : public platform::UIFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the view (the screen's width, 200 high) in the key window, its delegate and
    // data source set, and runs one turn so it is laid out.
    void makeView();
    // Clips (seconds) and items; one turn.
    void show(const std::vector<double>& clipSeconds, const std::vector<std::shared_ptr<VantrelBaseModel>>& items);
    platform::UICollectionView& collection() { return *VantrelViewTestAccess::collectionView(*view); }
    // The frame of the item's cell in content coordinates, from the layout.
    platform::CGRect frameOf(const platform::IndexPath& path);
    // A content point in window coordinates.
    platform::CGPoint windowPoint(const platform::CGPoint& contentPoint);
    // The seeks received, as (seconds, state), and cleared.
    std::vector<RecordedSeek> takeSeeks();
    // The playhead x on the time axis.
    platform::CGFloat playheadX();
    // The displayed effect cell at a path, or null.
    std::shared_ptr<VantrelViewEffectCell> cellAt(const platform::IndexPath& path);
    // Every track's item identifiers, in order.
    std::vector<std::vector<std::string>> trackIDs();
    // Hides every visible cell; a reload configures them anew and shows them again, so
    // anyCellMarked() then tells whether one ran.
    void markVisibleCells();
    bool anyCellMarked();
    // A began pan on a pad below the view, its finger still down; its states logged from here on.
    StandInTrim beginStandInTrim();

    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<VantrelView> view;
    std::shared_ptr<VantrelViewDelegateRecorder> recorder;
    std::shared_ptr<VantrelViewDataSourceStub> source;
};

}  // namespace vantrel::testing
