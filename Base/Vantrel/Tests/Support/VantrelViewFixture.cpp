/*
 * Turns the calls a timeline view makes on its delegate into lines of text, and gives tests a
 * window, a view and helpers to drive and read it. SetUp makes the window, makeView puts a view
 * with a fresh recorder and data source into it, and show hands that view clips and items; each
 * step needs the one before. From then on the view's callbacks land in the recorder's log, while
 * seeks and moves are also kept as values.
 */
#include "VantrelViewFixture.h"

#include <sstream>

#include "Platform/UIKit/UIScreen.h"

namespace vantrel::testing {

namespace {

std::string nameOf(const VantrelViewDelegate::Model& model) { return model ? model->modelID : "nil"; }

// A stream prints six significant digits and drops trailing zeros, so 1.5 gives "1.5 s" and
// 1234.5678 gives "1234.57 s".
std::string secondsText(const platform::CMTime& time) {
    std::ostringstream text;
    text << time.seconds() << " s";
    return text.str();
}

}  // namespace

std::vector<std::string> VantrelViewDelegateRecorder::entries(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& entry : log) {
        // Searching backwards from position 0 can match only at the start of the entry. The prefix
        // "didSelect(a" also finds an item named "ab".
        if (entry.rfind(prefix, 0) == 0) found.push_back(entry);
    }
    return found;
}

// Empties the records alone: a block waiting in onEndScroll stays set.
void VantrelViewDelegateRecorder::clear() {
    log.clear();
    seeks.clear();
    moved.clear();
    previous.clear();
    endScrollCount = 0;
}

void VantrelViewDelegateRecorder::vantrelViewDidStartLongPressEffect(VantrelView&, const Model& effect) {
    log.push_back("didStartLongPress(" + nameOf(effect) + ")");
}
void VantrelViewDelegateRecorder::vantrelViewDidEndLongPressEffect(VantrelView&, const Model& effect) {
    log.push_back("didEndLongPress(" + nameOf(effect) + ")");
}
void VantrelViewDelegateRecorder::vantrelViewDidMoveEffect(VantrelView&, const Model& effect,
                                                           const Model& previousEffect) {
    // Both lists grow together, so equal indexes belong to one call. They hold pointers, so later
    // changes to an item show here too.
    moved.push_back(effect);
    previous.push_back(previousEffect);
    log.push_back("didMove(" + nameOf(effect) + ", " + nameOf(previousEffect) + ")");
}
void VantrelViewDelegateRecorder::vantrelViewDidBeginAdjustingEffect(VantrelView&, const Model& effect, bool isLeft) {
    log.push_back("didBeginAdjusting(" + nameOf(effect) + ", " + (isLeft ? "left" : "right") + ")");
}
void VantrelViewDelegateRecorder::vantrelViewAdjustingEffect(VantrelView&, const Model& effect, bool isLeft) {
    log.push_back("adjusting(" + nameOf(effect) + ", " + (isLeft ? "left" : "right") + ")");
}
void VantrelViewDelegateRecorder::vantrelViewDidReachBoundaryOfEffect(VantrelView&, const Model& effect, bool isLeft,
                                                                      const platform::CMTime& atTime) {
    log.push_back("didReachBoundary(" + nameOf(effect) + ", " + (isLeft ? "left" : "right") + ", " +
                  secondsText(atTime) + ")");
}
void VantrelViewDelegateRecorder::vantrelViewDidEndAdjustingEffect(VantrelView&, const Model& effect, bool isLeft) {
    log.push_back("didEndAdjusting(" + nameOf(effect) + ", " + (isLeft ? "left" : "right") + ")");
}
void VantrelViewDelegateRecorder::vantrelViewDidSelectEffect(VantrelView&, const Model& effect) {
    log.push_back("didSelect(" + nameOf(effect) + ")");
}
void VantrelViewDelegateRecorder::vantrelViewDidSelectEffect(VantrelView&, const Model& effect,
                                                             const EffectInteractionType& interaction) {
    log.push_back("didSelect(" + nameOf(effect) + ", " + interaction.description() + ")");
}
void VantrelViewDelegateRecorder::vantrelViewDidTapLockedEffect(VantrelView&, const Model& effect,
                                                                const EffectInteractionType& interaction) {
    log.push_back("didTapLocked(" + nameOf(effect) + ", " + interaction.description() + ")");
}
void VantrelViewDelegateRecorder::vantrelViewDidTapAtTime(VantrelView&, const platform::CMTime& time) {
    log.push_back("didTapAtTime(" + secondsText(time) + ")");
}
void VantrelViewDelegateRecorder::vantrelViewDidDoubleTapEffect(VantrelView&, const Model& effect,
                                                                const platform::CMTime& atTime) {
    log.push_back("didDoubleTap(" + nameOf(effect) + ", " + secondsText(atTime) + ")");
}
void VantrelViewDelegateRecorder::vantrelViewDidDeselectEffect(VantrelView&, const Model& effect) {
    log.push_back("didDeselect(" + nameOf(effect) + ")");
}
void VantrelViewDelegateRecorder::vantrelViewDidDeselectEffect(VantrelView&, const Model& effect,
                                                               const EffectInteractionType& interaction) {
    log.push_back("didDeselect(" + nameOf(effect) + ", " + interaction.description() + ")");
}
void VantrelViewDelegateRecorder::vantrelViewSeekTo(VantrelView&, const VantrelSeekParam& param,
                                                    VantrelViewDraggingState state) {
    // Keeps the time itself, since the text in the log is rounded.
    seeks.push_back({param.time(), state});
    log.push_back("seekTo(" + secondsText(param.time()) + ", " + description(state) + ")");
}
void VantrelViewDelegateRecorder::vantrelViewChangeContentOffset(VantrelView&, const platform::CGPoint& offset) {
    std::ostringstream text;
    text << "changeContentOffset(" << offset.x << ", " << offset.y << ")";
    log.push_back(text.str());
}
void VantrelViewDelegateRecorder::vantrelViewDidEndScroll() {
    ++endScrollCount;
    log.push_back("didEndScroll");
    // The block is taken out before it runs, so it runs once and can set a new one for the next
    // end of scrolling.
    if (auto block = std::exchange(onEndScroll, nullptr)) block();
}

std::vector<std::shared_ptr<VantrelVideoClip>> clipsOfSeconds(const std::vector<double>& seconds) {
    std::vector<std::shared_ptr<VantrelVideoClip>> clips;
    int index = 0;
    for (double length : seconds) {
        auto clip = VantrelVideoClip::make();
        // Numbering restarts with each call, so lists share IDs by position: {5, 3} gives clip0
        // and clip1, and a later {4} gives clip0 again.
        clip->clipID = "clip" + std::to_string(index++);
        clip->startClipTime = platform::CMTime::zero();
        clip->endClipTime = platform::CMTimeMakeWithSeconds(length, 600);
        clips.push_back(clip);
    }
    return clips;
}

std::shared_ptr<VantrelBaseModel> makeItem(const std::string& modelID, double start, double duration,
                                         int64_t layerIndex, VantrelType type) {
    auto item = VantrelBaseModel::make();
    item->modelID = modelID;
    item->startTime = platform::CMTimeMakeWithSeconds(start, 600);
    item->duration = platform::CMTimeMakeWithSeconds(duration, 600);
    item->layerIndex = layerIndex;
    item->effectType = type;
    return item;
}

platform::CMTime ms(int64_t milliseconds) { return platform::CMTimeMake(milliseconds, 1000); }

void VantrelViewFixture::SetUp() {
    UIFixture::SetUp();
    window = makeKeyWindow();
}

void VantrelViewFixture::TearDown() {
    // The fixture lets go of its view first, and queued work then runs while the base class's
    // setup is still in place.
    view.reset();
    runUntilIdle();
    UIFixture::TearDown();
}

void VantrelViewFixture::makeView() {
    const auto width = platform::UIScreen::main()->bounds().size.width;
    view = VantrelView::make({0, 100, width, 200});
    recorder = std::make_shared<VantrelViewDelegateRecorder>();
    source = std::make_shared<VantrelViewDataSourceStub>();
    // Delegate and data source are set before the view joins the window, so calls made while it is
    // added or first laid out are recorded too.
    view->delegate = recorder;
    view->dataSource = source;
    window->addSubview(view);
    runUntilIdle();
}

void VantrelViewFixture::show(const std::vector<double>& clipSeconds,
                              const std::vector<std::shared_ptr<VantrelBaseModel>>& items) {
    view->updateWithVideoClipList(clipsOfSeconds(clipSeconds), false);
    view->updateWithEffectModelList(items);
    runUntilIdle();
}

platform::CGRect VantrelViewFixture::frameOf(const platform::IndexPath& path) {
    auto attributes = VantrelViewTestAccess::layout(*view)->layoutAttributesForItemAt(path);
    // A path without attributes gives the zero rectangle, so a test that expects an item should
    // not accept that value.
    return attributes ? attributes->frame : platform::CGRectZero;
}

platform::CGPoint VantrelViewFixture::windowPoint(const platform::CGPoint& contentPoint) {
    // Content points move with scrolling and window points do not: with the collection at the
    // window's left edge and an offset of 300, content x 500 is window x 200.
    return collection().convertTo(contentPoint, window.get());
}

// Hands over the seeks and leaves an empty list, so the next call returns just later ones. The log
// keeps its seekTo lines.
std::vector<RecordedSeek> VantrelViewFixture::takeSeeks() { return std::exchange(recorder->seeks, {}); }

platform::CGFloat VantrelViewFixture::playheadX() {
    // Scrolled to its start, a collection with a left inset of 195 has offset -195, which gives
    // content x 0.
    return collection().contentOffset().x + collection().contentInset().left;
}

std::shared_ptr<VantrelViewEffectCell> VantrelViewFixture::cellAt(const platform::IndexPath& path) {
    // Null when the path has no cell at present or its cell is of another class.
    return std::dynamic_pointer_cast<VantrelViewEffectCell>(collection().cellForItemAt(path));
}

std::vector<std::vector<std::string>> VantrelViewFixture::trackIDs() {
    std::vector<std::vector<std::string>> tracks;
    for (const auto& track : VantrelViewTestAccess::sections(*view)) {
        auto& ids = tracks.emplace_back();
        for (const auto& item : track->effectList()) ids.push_back(item->modelID);
    }
    return tracks;
}

// Uses the hidden flag as a mark. If anyCellMarked is true later, a marked cell is still in use
// and not shown again; false can also mean that no cells are visible.
void VantrelViewFixture::markVisibleCells() {
    for (const auto& cell : collection().visibleCells()) cell->setHidden(true);
}

bool VantrelViewFixture::anyCellMarked() {
    for (const auto& cell : collection().visibleCells()) {
        if (cell->isHidden()) return true;
    }
    return false;
}

// Starts a pan on a pad of its own, at y 400 to 500 and so below the timeline view's 100 to 300.
// The finger is still down on return, so the caller decides when the gesture ends.
StandInTrim VantrelViewFixture::beginStandInTrim() {
    StandInTrim trim;
    auto pad = platform::UIView::make({0, 400, 390, 100});
    window->addSubview(pad);
    trim.states = std::make_shared<std::vector<platform::UIGestureRecognizer::State>>();
    // The recognizer's block shares this list with the returned trim, so states keep arriving
    // after this function ends.
    trim.pan = platform::UIPanGestureRecognizer::make(
        [states = trim.states](platform::UIGestureRecognizer& g) { states->push_back(g.state()); });
    pad->addGestureRecognizer(trim.pan);
    trim.finger = std::make_unique<platform::TouchDriver>(window);
    trim.finger->down({200, 450});
    trim.finger->advance(0.02);
    trim.finger->moveBy(20, 0);
    // Forgets the states of the start, so the caller sees just what happens to the running pan
    // from here on.
    trim.states->clear();
    return trim;
}

}  // namespace vantrel::testing
