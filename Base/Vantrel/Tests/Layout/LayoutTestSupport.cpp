/*
 * Backs the layout tests with an in-memory editor, a plain data source and a fixture that joins
 * them to a real collection view. The editor double answers the view's data source and delegate
 * calls from its own track list and logs the gesture calls as text that tests can compare. A move
 * changes the tracks and then reloads the view, so the layout works from the new model before the
 * call returns. The fixture builds window, layout, view and double in that order; show() then
 * loads tracks and scrolls to the start, and the touch helpers turn content points into window
 * points.
 */
#include "LayoutTestSupport.h"

#include <algorithm>
#include <cmath>

#include "Core/Cell/VantrelContainerViewForType.h"
#include "Core/Constants/VantrelConstants.h"
#include "Platform/Foundation/NumberText.h"
#include "Platform/UIKit/UICollectionViewCell.h"
#include "Platform/UIKit/UIScreen.h"

namespace vantrel::testing {

using platform::CGFloat;
using platform::CGPoint;
using platform::CMTime;
using platform::IndexPath;
using platform::UICollectionView;

// Section, dash, item: {1, 0} gives "1-0". A lone "-" means there was no index path.
std::string pathText(const std::optional<IndexPath>& indexPath) {
    if (!indexPath) return "-";
    return std::to_string(indexPath->section) + "-" + std::to_string(indexPath->item);
}

// The dash keeps a missing adsorb point distinct from one at 0.
std::string numberText(const std::optional<CGFloat>& value) {
    return value ? platform::doubleDescription(*value) : "-";
}

namespace {

std::string pointText(const CGPoint& point) {
    return platform::doubleDescription(point.x) + "," + platform::doubleDescription(point.y);
}

// Starts with a space because it is appended straight after a path text. The check and move
// entries share it, so their places can be compared word for word.
std::string placeText(int64_t section, CGFloat x, std::optional<CGFloat> start, std::optional<CGFloat> end) {
    return " to " + std::to_string(section) + " x " + platform::doubleDescription(x) + " start " + numberText(start) +
           " end " + numberText(end);
}

}  // namespace

// ---- the double ----

void LayoutEditorDouble::setTracks(const TrackSpans& spans) {
    tracks.clear();
    for (size_t s = 0; s < spans.size(); ++s) {
        auto track = VantrelSectionModel::make();
        for (const Span& span : spans[s]) {
            auto item = VantrelBaseModel::make();
            // The count is read before the item is added, so the second span of the first track
            // becomes "item 0-1". The ID is not rewritten by a move and still tells where the item
            // began.
            item->modelID = "item " + std::to_string(s) + "-" + std::to_string(track->itemCount());
            item->startTime = vantrelTimeWithSeconds(span.start);
            item->duration = vantrelTimeWithSeconds(span.duration);
            item->layerIndex = static_cast<int64_t>(s);
            track->addItem(item, false);
        }
        tracks.push_back(track);
    }
}

std::vector<std::string> LayoutEditorDouble::callsNamed(const std::string& name) const {
    std::vector<std::string> named;
    for (const auto& call : calls) {
        // Compares the whole first word, so "move" does not pick up "moveToNewTrack" entries. A
        // call without a space is compared in full, as substr then takes the entire string.
        if (call.substr(0, call.find(' ')) == name) named.push_back(call);
    }
    return named;
}

void LayoutEditorDouble::clearLog() {
    calls.clear();
    // Just the log and the read counters restart; tracks and settings stay, so a test can measure
    // a single pass after show().
    trackListReads = durationReads = trackWidthReads = 0;
}

std::shared_ptr<VantrelBaseModel> LayoutEditorDouble::itemAt(const IndexPath& indexPath) const {
    // The section is checked here because it indexes the vector directly; the item index is left
    // to itemSafe.
    if (indexPath.section < 0 || indexPath.section >= static_cast<int64_t>(tracks.size()))
        return nullptr;
    return tracks[static_cast<size_t>(indexPath.section)]->itemSafe(indexPath.item);
}

int64_t LayoutEditorDouble::numberOfSectionsIn(UICollectionView&) {
    // With extraSections set, the view is told of rows that have no track behind them.
    return static_cast<int64_t>(tracks.size()) + extraSections;
}

int64_t LayoutEditorDouble::collectionViewNumberOfItemsInSection(UICollectionView&, int64_t section) {
    // Rows past the track list report no items instead of indexing beyond the vector.
    int64_t count =
        section < static_cast<int64_t>(tracks.size()) ? tracks[static_cast<size_t>(section)]->itemCount() : 0;
    // Makes the view ask for items the track does not hold: 3 items and an extra of 1 report 4,
    // and index 3 has no model.
    if (section == 0) count += extraItemsInFirstSection;
    return count;
}

std::shared_ptr<platform::UICollectionViewCell> LayoutEditorDouble::collectionViewCellForItemAt(
    UICollectionView& view, const IndexPath& indexPath) {
    auto cell = view.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath);
    // Set both ways for each cell, since a reused one may still be hidden from an earlier drag.
    // With no drag under way the empty optional equals no path, and the cell is shown.
    cell->setHidden(draggingIndexPath == indexPath);
    return cell;
}

std::shared_ptr<VantrelBaseModel> LayoutEditorDouble::collectionViewItemAt(UICollectionView&,
                                                                           const IndexPath& indexPath) {
    if (logReads) calls.push_back("itemAt " + pathText(indexPath));
    // missingModels withholds the models from the view while the counts and tracks stay as they
    // are.
    return missingModels ? nullptr : itemAt(indexPath);
}

std::vector<std::shared_ptr<VantrelSectionModel>> LayoutEditorDouble::timelineEffectSectionList() {
    ++trackListReads;
    // The vector is copied but its sections are shared, so changes to a track's items show through
    // a list read earlier.
    return tracks;
}

CMTime LayoutEditorDouble::timelineVideoDuration() {
    ++durationReads;
    return videoDuration;
}

CGFloat LayoutEditorDouble::timelineTrackWidth() {
    ++trackWidthReads;
    return trackWidth;
}

CGFloat LayoutEditorDouble::timelineDefaultEffectHeight() { return defaultEffectHeight; }

// Returns a reference to a member that is refilled on each call, so a caller must finish with the
// list before asking again. The arguments are logged but do not affect the candidates.
const std::vector<CMTime>& LayoutEditorDouble::horizontalAdsorbTimeListWithSelectIndexPath(
    const std::optional<IndexPath>& indexPath, bool needModelAdsorbTime) {
    if (logReads)
        calls.push_back("candidates " + pathText(indexPath) + (needModelAdsorbTime ? " true" : " false"));
    lentCandidates.clear();
    for (double seconds : candidateSeconds) lentCandidates.push_back(vantrelTimeWithSeconds(seconds));
    return lentCandidates;
}

std::shared_ptr<VantrelBaseContainerView> LayoutEditorDouble::collectionViewCaptureDraggableViewAtIndexPath(
    UICollectionView& view, const IndexPath& indexPath) {
    calls.push_back("capture " + pathText(indexPath));
    auto cell = view.cellForItemAt(indexPath);
    auto item = itemAt(indexPath);
    // The call is logged before this point, so a refused capture still appears in the log.
    if (!givesCopy || !cell || !item) return nullptr;
    auto copy = containerViewForType(item->effectType, 48, platform::CMTimeMake(1, 1));
    // The copy starts with the cell's own position and size.
    copy->setFrame(cell->frame());
    copy->configModel(item);
    return copy;
}

bool LayoutEditorDouble::collectionViewCheckDraggableViewFromIndexPath(UICollectionView&, const IndexPath& indexPath,
                                                                       int64_t toSection, CGFloat atOriginX,
                                                                       std::optional<CGFloat> startAdsorbPoint,
                                                                       std::optional<CGFloat> endAdsorbPoint) {
    calls.push_back("check " + pathText(indexPath) + placeText(toSection, atOriginX, startAdsorbPoint, endAdsorbPoint));
    // A placeableAt callback, when set, decides by row and x; otherwise the fixed flag answers for
    // each place.
    return placeableAt ? placeableAt(toSection, atOriginX) : placeable;
}

// Callers must have checked that the item exists and that toSection is a valid row. Returns the
// item's new path.
IndexPath LayoutEditorDouble::moveItem(const IndexPath& from, int64_t toSection, CGFloat x) {
    auto item = tracks[static_cast<size_t>(from.section)]->removeSafe(from.item);
    // Turns x into time by its share of the track width: 144 of 480 points in a 10 s video is 3 s.
    // A width that is not positive gives 0.
    item->startTime = vantrelTimeWithSeconds(trackWidth > 0 ? x / trackWidth * videoDuration.seconds() : 0);
    item->layerIndex = toSection;
    auto& target = tracks[static_cast<size_t>(toSection)];
    const auto& list = target->effectList();
    // Finds the first item that starts later, which keeps a track sorted by start time. The search
    // runs after the removal, so the index also holds for a move within one track. With starts 0,
    // 3 and 6, an item dropped at 3 goes to index 2, after its equal; with none later it goes to
    // the end.
    const auto at = std::find_if(list.begin(), list.end(), [&](const auto& other) {
        return platform::CMTimeCompare(other->startTime, item->startTime) > 0;
    }) - list.begin();
    target->insertItem(item, at);
    return IndexPath{toSection, at};
}

void LayoutEditorDouble::collectionViewDidMoveItemAtIndexPath(UICollectionView& view, const IndexPath& indexPath,
                                                              int64_t toSection, CGFloat atOriginX,
                                                              std::optional<CGFloat> startAdsorbPoint,
                                                              std::optional<CGFloat> endAdsorbPoint) {
    calls.push_back("move " + pathText(indexPath) + placeText(toSection, atOriginX, startAdsorbPoint, endAdsorbPoint));
    // A move with no item or no such row is logged but leaves the tracks, the dragging path and
    // the view alone.
    if (!itemAt(indexPath) || toSection < 0 || toSection >= static_cast<int64_t>(tracks.size())) return;
    // The new path must be stored before the reload, because the cells compare themselves with it
    // to decide which one is hidden.
    draggingIndexPath = moveItem(indexPath, toSection, atOriginX);
    reload(view);
}

void LayoutEditorDouble::collectionViewDidMoveItemAtIndexPath(UICollectionView& view, const IndexPath& indexPath,
                                                              CGFloat toNewTrackAtOriginX,
                                                              std::optional<CGFloat> startAdsorbPoint,
                                                              std::optional<CGFloat> endAdsorbPoint) {
    calls.push_back("moveToNewTrack " + pathText(indexPath) + " x " + platform::doubleDescription(toNewTrackAtOriginX) +
                    " start " + numberText(startAdsorbPoint) + " end " + numberText(endAdsorbPoint));
    if (!itemAt(indexPath)) return;
    // The track is appended before moveItem runs, as that indexes the target row: with three
    // tracks the item lands in section 3. The source track remains even if this empties it.
    tracks.push_back(VantrelSectionModel::make());
    draggingIndexPath = moveItem(indexPath, static_cast<int64_t>(tracks.size()) - 1, toNewTrackAtOriginX);
    reload(view);
}

void LayoutEditorDouble::collectionViewStartLongPressItemAt(UICollectionView& view, const IndexPath& indexPath) {
    calls.push_back("start " + pathText(indexPath));
    draggingIndexPath = indexPath;
    // Rebuilds the cells so that the one being dragged is hidden.
    reload(view);
}

void LayoutEditorDouble::collectionViewEndLongPress(UICollectionView& view) {
    // With the place the drops left, as the view reports the item found there.
    calls.push_back("end " + pathText(draggingIndexPath));
    // Cleared before the reload so that the dropped item's cell comes back visible.
    draggingIndexPath.reset();
    reload(view);
}

void LayoutEditorDouble::collectionViewDidTap(UICollectionView&, const CGPoint& point) {
    calls.push_back("tap " + pointText(point));
}

void LayoutEditorDouble::collectionViewDidTapItemAt(UICollectionView&, const std::optional<IndexPath>& indexPath) {
    calls.push_back("tapItem " + pathText(indexPath));
}

void LayoutEditorDouble::collectionViewDidTapLockItemAt(UICollectionView&, const IndexPath& indexPath) {
    calls.push_back("tapLocked " + pathText(indexPath));
}

void LayoutEditorDouble::collectionViewDoubleClick(UICollectionView&, const std::optional<IndexPath>& indexPath,
                                                   const CGPoint& in) {
    calls.push_back("doubleTap " + pathText(indexPath) + " at " + pointText(in));
}

void LayoutEditorDouble::collectionViewAutoScrollToContentOffset(UICollectionView& view,
                                                                 const CGPoint& contentOffset) {
    calls.push_back("scroll " + pointText(contentOffset));
    // The double carries out the scroll itself, so later touch points are converted with the new
    // offset.
    view.setContentOffset(contentOffset);
}

// reloadData alone may put the layout off to a later pass; layoutIfNeeded runs it now, so the
// caller sees the new frames on return.
void LayoutEditorDouble::reload(UICollectionView& view) {
    view.reloadData();
    view.layoutIfNeeded();
}

// ---- the plain source ----

int64_t PlainCollectionSource::numberOfSectionsIn(platform::UICollectionView& view) {
    // Counts and cells come from the double, so the view shows the same rows, while this source
    // itself offers no tracks, durations or heights.
    return counts_->numberOfSectionsIn(view);
}

int64_t PlainCollectionSource::collectionViewNumberOfItemsInSection(platform::UICollectionView& view,
                                                                    int64_t section) {
    return counts_->collectionViewNumberOfItemsInSection(view, section);
}

std::shared_ptr<platform::UICollectionViewCell> PlainCollectionSource::collectionViewCellForItemAt(
    platform::UICollectionView& view, const platform::IndexPath& indexPath) {
    return counts_->collectionViewCellForItemAt(view, indexPath);
}

// ---- the fixture ----

void LayoutTest::SetUp() {
    UIFixture::SetUp();
    window = makeKeyWindow();
    screenWidth = platform::UIScreen::main()->bounds().size.width;
    layout = VantrelViewLayout::make();
    layout->maxTrackCount = 3;
    layout->trackWidth = 480;
    layout->maxAutoScrollDistance = 10;
    collectionView = platform::UICollectionView::make(CGRect{0, 0, screenWidth, kViewHeight}, layout);
    collectionView->registerForCellWithReuseIdentifier(
        platform::UICollectionView::cellClass<platform::UICollectionViewCell>(), LayoutEditorDouble::kCellIdentifier);
    const CGFloat half = std::floor(screenWidth / 2);
    // Lets both ends of the track reach the middle of the screen. At 390 points wide the insets
    // are 195 and 195 - 130 = 65. The content is 480 + 130 = 610 wide, so the offset runs from
    // -195 to 610 + 65 - 390 = 285, where the track's end, 480, appears at 195.
    collectionView->setContentInset(platform::UIEdgeInsets{0, half, 0, half - screenWidth / 3});
    editor = std::make_shared<LayoutEditorDouble>();
    editor->collectionView = collectionView;
    collectionView->dataSource = editor;
    collectionView->delegate = editor;
    window->addSubview(collectionView);
}

void LayoutTest::TearDown() {
    collectionView.reset();
    layout.reset();
    UIFixture::TearDown();
}

void LayoutTest::show(const TrackSpans& spans) {
    editor->setTracks(spans);
    collectionView->reloadData();
    layOut();
    // Scrolls to the start, with content x 0 at the left inset. The layout pass before it gives
    // the view its new content size, and the one after settles the view at this offset.
    collectionView->setContentOffset(CGPoint{-collectionView->contentInset().left, 0});
    layOut();
}

void LayoutTest::layOut() { collectionView->layoutIfNeeded(); }

// Takes off the scroll offset and adds the view's origin, which suffices because the view sits
// directly in the window. At offset -195, content x 144 is window x 339.
CGPoint LayoutTest::windowPoint(const CGPoint& content) const {
    const CGPoint offset = collectionView->contentOffset();
    const CGPoint origin = collectionView->frame().origin;
    return CGPoint{content.x - offset.x + origin.x, content.y - offset.y + origin.y};
}

CGPoint LayoutTest::centerOf(const IndexPath& indexPath) const {
    auto attributes = layout->layoutAttributesForItemAt(indexPath);
    // An item without attributes gives the zero point, so a test should know that the item was
    // laid out.
    if (!attributes) return CGPoint{};
    return CGPoint{attributes->frame.midX(), attributes->frame.midY()};
}

void LayoutTest::pressAndHold(const CGPoint& content) {
    touches.down(windowPoint(content));
    // Time passes with the finger down and still, before any moveTo.
    touches.advance(0.5);
}

// Converts with the offset at the time of the call. After a scroll from -195 to -185 the same
// content x 144 is sent as 329 instead of 339.
void LayoutTest::moveTo(const CGPoint& content) { touches.move(windowPoint(content)); }

}  // namespace vantrel::testing
