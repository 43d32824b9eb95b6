#pragma once
// The collection-view layout of the timeline: one bottom-aligned row per track, items placed
// by time on the video's axis, and an empty new-track slot below the last row. It also owns
// the timeline's gestures: the long-press drag of an item (a floating copy that follows the
// finger, scrolls the content at the screen edges, snaps its edges to candidate times with
// a light haptic and is tinted where it cannot be placed), taps, double taps and the hit
// test. It knows tracks and items only through VantrelViewLayoutDataSource and
// VantrelViewLayoutDelegate, cross-cast from its collection view's data source and delegate.
//
// The data source and delegate may reload the collection view synchronously inside the start
// of a press and inside both drops; prepare() then rebuilds the tables within those calls.
// Recognizer actions and the auto-scroll timer hold the layout weakly; the destructor
// invalidates a running timer. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Core/CustomView/VantrelBaseContainerView.h"
#include "Core/Layout/VantrelLayoutAutoScrollDirection.h"
#include "Core/Layout/VantrelViewLayoutDataSource.h"
#include "Core/Layout/VantrelViewLayoutDelegate.h"
#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Dispatch/Timer.h"
#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/UICollectionViewLayout.h"
#include "Platform/UIKit/UICollectionViewLayoutAttributes.h"
#include "Platform/UIKit/UIGestureRecognizer.h"
#include "Platform/UIKit/UIGestureRecognizerDelegate.h"
#include "Platform/UIKit/UILongPressGestureRecognizer.h"
#include "Platform/UIKit/UITapGestureRecognizer.h"

namespace vantrel {

class VantrelViewLayout : public platform::UICollectionViewLayout, public platform::UIGestureRecognizerDelegate {
public:
    using CGFloat = platform::CGFloat;
    using CGPoint = platform::CGPoint;
    using CGRect = platform::CGRect;
    using CGSize = platform::CGSize;
    using IndexPath = platform::IndexPath;
    using Attributes = platform::UICollectionViewLayoutAttributes;

    // Snap radius in points, the edge zones' widest extent, and the tolerance of snap hints.
    static constexpr CGFloat kAdsorbDistance = 6;
    static constexpr CGFloat kAutoScrollEdgeWidth = 48;
    static constexpr CGFloat kAdsorbHintTolerance = 0.1;
    // A snap holds while the finger moves less than this per step, for this long after it.
    static constexpr CGFloat kStickyAdsorbDistance = 2.6;
    static constexpr double kStickyAdsorbDuration = 0.5;
    static constexpr double kAutoScrollInterval = 1.0 / 60;
    static constexpr double kLiftAnimationDuration = 0.15;

    static std::shared_ptr<VantrelViewLayout> make();
    VantrelViewLayout() = default;
    ~VantrelViewLayout() override;

    std::string className() const override { return "VantrelViewLayout"; }

    // ---- settings (the editor view writes them) ----
    // Width of the whole video in points.
    CGFloat trackWidth = 0;
    // Most rows laid out and most tracks a drop may make; a negative value counts as 0.
    int64_t maxTrackCount = 20;
    // Growth of the floating copy while it is dragged; 1 means none.
    CGFloat scaleOnDragging = 1.0;
    // Largest auto-scroll step per tick, in points.
    CGFloat maxAutoScrollDistance = 2.0;
    // Row and item height without a data source, new-track slot height, row pitch fallback.
    CGFloat defaultEffectHeight = 30;
    // Gap above every row but the first.
    CGFloat spacingBetweenTracks = 4;
    // Width of the edge zones that auto-scroll; they start at the press and only widen.
    CGFloat leftAutoScrollHorizontalEdgeWidth = kAutoScrollEdgeWidth;
    CGFloat rightAutoScrollHorizontalEdgeWidth = kAutoScrollEdgeWidth;
    // Stored for the editor view, which sets it false; nothing reads it.
    bool enableAutoScrollVertial = true;

    // ---- state ----
    // The floating copy of the dragged item, and that item's attributes when the drag began.
    std::shared_ptr<VantrelBaseContainerView> draggingView;
    std::shared_ptr<Attributes> draggingLayoutAttributes;
    std::shared_ptr<platform::UILongPressGestureRecognizer> longPressGestureRecognizer;
    std::shared_ptr<platform::UITapGestureRecognizer> tapGestureRecognizer;
    std::shared_ptr<platform::UITapGestureRecognizer> doubleTapGestureRecognizer;
    // The last tap passed on (seconds since 1970); kept, never read.
    std::optional<IndexPath> lastTapIndexPath;
    double lastTapTimeInterval = 0;
    // One attributes object per laid-out item, in index-path order.
    std::map<IndexPath, std::shared_ptr<Attributes>> allAttributesDictionary;
    // The item being dragged.
    std::optional<IndexPath> selectedIndexPath;
    std::shared_ptr<platform::Timer> scrollTimer;
    VantrelLayoutAutoScrollDirection scrollDirection = VantrelLayoutAutoScrollDirection::left;
    // Content height of the last pass.
    CGFloat calculatedHeight = 0;
    // Maps the finger to the floating copy's centre.
    platform::CGAffineTransform draggingTouchToCenterTransform = platform::CGAffineTransform::identity();
    // Whether the copy may be dropped where it is.
    bool draggingViewPlacable = false;
    // x of the snap points held by the copy's left and right edges.
    std::optional<CGFloat> startAdsorbPoint;
    std::optional<CGFloat> endAdsorbPoint;
    // When the last new snap happened (seconds since 1970), 0 when none holds.
    double adsorbTime = 0;
    // The finger at the previous drag step, and at the previous long-press event.
    CGPoint lastTouchPoint;
    CGFloat autoScrollingDistance = 0;
    CGPoint lastLongPressTouchPoint;
    // The frame of each row by row index, plus the new-track slot under the row count.
    std::map<int64_t, CGRect> sectionFrameDictionary;
    // The copy's frame right after the drag began.
    CGRect draggingViewRectAtStart;
    // The drag targets the new-track slot.
    bool onNewTrackState = false;

    // ---- derived ----
    // A third of the screen's width: how far the content reaches past the video's end.
    CGFloat additionalScreenDistance() const;
    // The collection view's data source and delegate as the layout's protocols, or null.
    std::shared_ptr<VantrelViewLayoutDataSource> dataSource() const;
    std::shared_ptr<VantrelViewLayoutDelegate> delegate() const;

    // ---- the layout ----
    // Clears both tables and the height, lays out, then installs the recognizers.
    void prepare() override;
    // (trackWidth + additionalScreenDistance(), calculatedHeight).
    CGSize collectionViewContentSize() const override;
    std::shared_ptr<Attributes> layoutAttributesForItemAt(const IndexPath& indexPath) override;
    // Every item's attributes, whatever the rectangle.
    std::optional<AttributesList> layoutAttributesForElementsIn(const CGRect& rect) override;
    // The geometry pass behind prepare().
    void calculateLayoutAttributes();

    // ---- taps and hit testing ----
    // Adds a long press, a tap and a double tap to the collection view, each only when the
    // stored one is missing or on no view or another view; the tap waits for the double
    // tap to fail.
    void resetGestureRecognizers();
    // The item whose frame holds the point (content coordinates, half-open); the item drawn
    // on top, the later index path, wins.
    std::optional<IndexPath> indexPathAtPoint(const CGPoint& point) const;
    // The long press begins only on an item; other recognizers always may.
    bool gestureRecognizerShouldBegin(platform::UIGestureRecognizer& gestureRecognizer) override;
    void tapGesture(platform::UIGestureRecognizer& gesture);
    void doubleTapGesture(platform::UIGestureRecognizer& gesture);
    void longPressGesture(platform::UIGestureRecognizer& gesture);

    // ---- the drag ----
    void beginDraggingGesture(platform::UIGestureRecognizer& gesture);
    void movingDraggingViewGesture(platform::UIGestureRecognizer& gesture);
    void endDraggingGesture(platform::UIGestureRecognizer& gesture);
    // One auto-scroll tick.
    void handleAutoScroll();
    // The auto-scroll step from the finger's depth in the zone of the current direction.
    void calculateAutoScrollDistance(platform::UIGestureRecognizer& gesture);
    // Snaps the copy's edges to candidate times, the left edge first.
    void handleAdsorb();
    // The track a y targets: a row, the new-track index (the section count, setting
    // onNewTrackState) or the last allowed track; none without a collection view, data
    // source or drag.
    std::optional<int64_t> targetSectionAtPointY(CGFloat y);
    // Keeps the copy's centre right of the content's start and within the rows, 1 point up.
    CGPoint constrainedDraggingCenterIntentCenter(const CGPoint& intentCenter) const;
    // The centre y that bottom-aligns the copy in a row.
    CGFloat draggingViewCenterYForSection(int64_t section) const;
    // Asks the data source whether the copy's place on that track is free and tints it.
    void checkDraggingViewPlacableSection(int64_t section);

private:
    // The snap position nearest to `edge` within the snap radius (later candidates win
    // ties), from a fresh candidate list; none without a data source or a drag.
    std::optional<CGFloat> adsorbMatch(CGFloat edge) const;
    // The snap point handed on with a placement or a drop: the start point while the
    // copy's left edge holds it, else the end point while its right edge does.
    std::pair<std::optional<CGFloat>, std::optional<CGFloat>> adsorbHint() const;
    void startAutoScrollTimer();
    void stopAutoScrollTimer();
    // Everything a drag leaves behind: the drag's item, the copy, the transform, the
    // attributes, the new-track target and the timer.
    void clearDragging();

    // Whether the start of the running press was told to the delegate.
    bool startNotified_ = false;
};

}  // namespace vantrel
