#pragma once
// A double of the editor view as the timeline layout sees it, and the fixture that puts a
// collection view on the layout into a key window. The double answers both collection-view
// protocols and both layout protocols from compact track spans, logs every layout call with
// its arguments, has switchable answers, applies auto-scroll offsets, and reloads at once at
// a press's start, at drops and at the end, hiding the dragged item's cell like the view.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Layout/VantrelViewLayout.h"
#include "Core/Model/EffectModel/VantrelBaseModel.h"
#include "Core/Model/EffectModel/VantrelSectionModel.h"
#include "Platform/Testing/TouchDriver.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/UICollectionView.h"
#include "Platform/UIKit/UICollectionViewDataSource.h"
#include "Platform/UIKit/UICollectionViewDelegate.h"
#include "Platform/UIKit/UIWindow.h"

namespace vantrel::testing {

// One item: start and length in seconds.
struct Span {
    double start = 0;
    double duration = 1;
};
using TrackSpans = std::vector<std::vector<Span>>;

class LayoutEditorDouble : public platform::UICollectionViewDataSource,
                           public platform::UICollectionViewDelegate,
                           public VantrelViewLayoutDataSource,
                           public VantrelViewLayoutDelegate {
public:
    using CGFloat = platform::CGFloat;
    using CGPoint = platform::CGPoint;
    using CMTime = platform::CMTime;
    using IndexPath = platform::IndexPath;
    using UICollectionView = platform::UICollectionView;

    static constexpr const char* kCellIdentifier = "cell";

    // Tracks of base items at the spans (layer index = track).
    void setTracks(const TrackSpans& spans);

    // ---- answers ----
    std::vector<std::shared_ptr<VantrelSectionModel>> tracks;
    CMTime videoDuration = platform::CMTimeMake(10, 1);
    CGFloat trackWidth = 480;
    CGFloat defaultEffectHeight = 30;
    // Snap candidates, in seconds.
    std::vector<double> candidateSeconds;
    // The last candidate list lent to the layout.
    std::vector<CMTime> lentCandidates;
    // The placement answer; `placeableAt`, when set, decides instead.
    bool placeable = true;
    std::function<bool(int64_t section, CGFloat x)> placeableAt;
    bool givesCopy = true;
    // The layout's model look-ups find nothing (the view's own answers still do).
    bool missingModels = false;
    // Counts reported beyond the track lists.
    int64_t extraSections = 0;
    int64_t extraItemsInFirstSection = 0;

    // The view's own state: the dragged item's place (re-pointed by drops).
    std::optional<IndexPath> draggingIndexPath;
    std::weak_ptr<UICollectionView> collectionView;

    // ---- the log ----
    // Layout calls, such as "check 0-1 to 1 x 96.0 start - end -"; item look-ups and
    // candidate lists only when `logReads` is set.
    std::vector<std::string> calls;
    bool logReads = false;
    // Reads of the track list, the duration and the track width.
    int trackListReads = 0;
    int durationReads = 0;
    int trackWidthReads = 0;
    // The calls whose first word is `name`.
    std::vector<std::string> callsNamed(const std::string& name) const;
    void clearLog();

    // ---- collection-view protocols ----
    int64_t numberOfSectionsIn(UICollectionView& collectionView) override;
    int64_t collectionViewNumberOfItemsInSection(UICollectionView& collectionView, int64_t section) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAt(UICollectionView& collectionView,
                                                                                const IndexPath& indexPath) override;

    // ---- layout protocols ----
    std::shared_ptr<VantrelBaseModel> collectionViewItemAt(UICollectionView& collectionView,
                                                           const IndexPath& indexPath) override;
    std::vector<std::shared_ptr<VantrelSectionModel>> timelineEffectSectionList() override;
    CMTime timelineVideoDuration() override;
    CGFloat timelineTrackWidth() override;
    CGFloat timelineDefaultEffectHeight() override;
    const std::vector<CMTime>& horizontalAdsorbTimeListWithSelectIndexPath(const std::optional<IndexPath>& indexPath,
                                                                           bool needModelAdsorbTime) override;
    std::shared_ptr<VantrelBaseContainerView> collectionViewCaptureDraggableViewAtIndexPath(
        UICollectionView& collectionView, const IndexPath& indexPath) override;
    bool collectionViewCheckDraggableViewFromIndexPath(UICollectionView& collectionView, const IndexPath& indexPath,
                                                       int64_t toSection, CGFloat atOriginX,
                                                       std::optional<CGFloat> startAdsorbPoint,
                                                       std::optional<CGFloat> endAdsorbPoint) override;
    void collectionViewDidMoveItemAtIndexPath(UICollectionView& collectionView, const IndexPath& indexPath,
                                              int64_t toSection, CGFloat atOriginX,
                                              std::optional<CGFloat> startAdsorbPoint,
                                              std::optional<CGFloat> endAdsorbPoint) override;
    void collectionViewDidMoveItemAtIndexPath(UICollectionView& collectionView, const IndexPath& indexPath,
                                              CGFloat toNewTrackAtOriginX, std::optional<CGFloat> startAdsorbPoint,
                                              std::optional<CGFloat> endAdsorbPoint) override;
    void collectionViewStartLongPressItemAt(UICollectionView& collectionView, const IndexPath& indexPath) override;
    void collectionViewEndLongPress(UICollectionView& collectionView) override;
    void collectionViewDidTap(UICollectionView& collectionView, const CGPoint& point) override;
    void collectionViewDidTapItemAt(UICollectionView& collectionView,
                                    const std::optional<IndexPath>& indexPath) override;
    void collectionViewDidTapLockItemAt(UICollectionView& collectionView, const IndexPath& indexPath) override;
    void collectionViewDoubleClick(UICollectionView& collectionView, const std::optional<IndexPath>& indexPath,
                                   const CGPoint& in) override;
    void collectionViewAutoScrollToContentOffset(UICollectionView& collectionView,
                                                 const CGPoint& contentOffset) override;

private:
    std::shared_ptr<VantrelBaseModel> itemAt(const IndexPath& indexPath) const;
    // Moves the item to the track at the x, keeping the track in start order; returns its new place.
    IndexPath moveItem(const IndexPath& from, int64_t toSection, CGFloat x);
    void reload(UICollectionView& collectionView);
};

// Counts and cells only: conforms to neither layout protocol.
class PlainCollectionSource : public platform::UICollectionViewDataSource, public platform::UICollectionViewDelegate {
public:
    explicit PlainCollectionSource(std::shared_ptr<LayoutEditorDouble> counts) : counts_(std::move(counts)) {}
    int64_t numberOfSectionsIn(platform::UICollectionView& collectionView) override;
    int64_t collectionViewNumberOfItemsInSection(platform::UICollectionView& collectionView, int64_t section) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAt(
        platform::UICollectionView& collectionView, const platform::IndexPath& indexPath) override;

private:
    std::shared_ptr<LayoutEditorDouble> counts_;
};

// "s-i", or "-" for none.
std::string pathText(const std::optional<platform::IndexPath>& indexPath);
std::string numberText(const std::optional<platform::CGFloat>& value);

// A key window holding a collection view on a timeline layout, with the editor view's
// insets (left floor(W/2), right floor(W/2) − W/3), the content's x 0 under the playhead at
// the view's left inset, and the double as data source and delegate.
class LayoutTest : public platform::UIFixture {
protected:
    using CGFloat = platform::CGFloat;
    using CGPoint = platform::CGPoint;
    using CGRect = platform::CGRect;
    using IndexPath = platform::IndexPath;

    static constexpr CGFloat kViewHeight = 300;

    void SetUp() override;
    void TearDown() override;

    // Puts tracks into the double and lays out.
    void show(const TrackSpans& spans);
    void layOut();
    // Content coordinates of the collection view to window coordinates.
    CGPoint windowPoint(const CGPoint& content) const;
    // The centre of an item's frame, in content coordinates.
    CGPoint centerOf(const IndexPath& indexPath) const;
    // Puts a finger down at a content point and holds it until the long press begins.
    void pressAndHold(const CGPoint& content);
    // Moves the finger to a content point (at the current offset).
    void moveTo(const CGPoint& content);

    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<VantrelViewLayout> layout;
    std::shared_ptr<platform::UICollectionView> collectionView;
    std::shared_ptr<LayoutEditorDouble> editor;
    platform::TouchDriver touches;
    CGFloat screenWidth = 0;
};

}  // namespace vantrel::testing
