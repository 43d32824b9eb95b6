/*
 * Drives a finger along a trim handle in the terms the tests think in, the content x of the edge
 * being moved. A test shows a timeline, selects an item, grabs a handle, steps and lifts. The grab
 * stores the finger's content x, half the handle's width and the side; later steps add to that x
 * or work from it, so stepTo needs a grab before it. The free functions at the end build items
 * whose times are set exactly.
 */
#include "TrimTestSupport.h"

#include "Core/Model/EffectModel/VantrelMusicModel.h"
#include "Platform/UIKit/UIImpactFeedbackGenerator.h"

namespace vantrel::testing {

void TrimFixture::SetUp() {
    VantrelViewFixture::SetUp();
    touches = std::make_unique<platform::TouchDriver>(window);
}

void TrimFixture::TearDown() {
    // The driver was built on the base fixture's window, so it goes before the base tears down.
    touches.reset();
    VantrelViewFixture::TearDown();
}

void TrimFixture::showTimeline(const std::vector<std::shared_ptr<VantrelBaseModel>>& items,
                               const std::vector<double>& clips, platform::CGFloat offsetX) {
    if (!view) makeView();
    view->setPerThumbWidth(100);
    show(clips, items);
    view->updateWithContentOffsetX(offsetX, false, true, true);
    runUntilIdle();
    // Log, impacts and captured lines are emptied last, so a test sees only what its own trim
    // causes and not the setup.
    recorder->clear();
    platform::UIImpactFeedbackGenerator::clearRecordedImpacts();
    clearCapturedLines();
}

void TrimFixture::select(const platform::IndexPath& path) {
    VantrelViewTestAccess::select(*view, path, false, EffectInteractionType::invoke());
    runUntilIdle();
}

platform::CGRect TrimFixture::handleFrame(bool left) {
    auto handle = left ? VantrelViewTestAccess::leftHandler(*view) : VantrelViewTestAccess::rightHandler(*view);
    return handle ? handle->frame() : platform::CGRectZero;
}

void TrimFixture::grab(bool left) {
    const auto frame = handleFrame(left);
    fingerX = frame.midX();
    half = frame.width() / 2;
    leftGrabbed = left;
    touches->down(windowPoint({frame.midX(), frame.midY()}));
    touches->advance(0.1);
    // The move is straight down, so fingerX stays right without an update.
    touches->moveBy(0, 10);
}

void TrimFixture::step(platform::CGFloat dx, double secondsBetween) {
    touches->advance(secondsBetween);
    fingerX += dx;
    touches->moveBy(dx, 0);
}

void TrimFixture::stepTo(platform::CGFloat edgeX, double secondsBetween) {
    // The handle sits outside the item, so its centre is half a width beyond the edge. With half
    // 10, the right edge at 195.5 wants the finger at 205.5; from 210 that is a step of -4.5.
    step((leftGrabbed ? edgeX - half : edgeX + half) - fingerX, secondsBetween);
}

void TrimFixture::fingerTo(platform::CGFloat screenX, double secondsBetween) {
    const platform::CGFloat visibleLeft = windowPoint({collection().contentOffset().x, 0}).x;
    // The target is relative to the visible left edge, so the current offset is read on each call:
    // a finger 120 from that edge and a target of 30 give a step of -90.
    step(screenX - (touches->location().x - visibleLeft), secondsBetween);
}

void TrimFixture::lift() { touches->up(); }

platform::CGRect TrimFixture::overlayFrame() const {
    auto overlay = trim().overlay;
    return overlay ? overlay->frame() : platform::CGRectZero;
}

std::vector<std::string> TrimFixture::trimLog() const {
    std::vector<std::string> found;
    for (const auto& entry : recorder->log) {
        for (const char* prefix : {"didBeginAdjusting", "adjusting", "didReachBoundary", "didEndAdjusting"}) {
            // Matches only at the start of an entry, so "didBeginAdjusting" is not added a second
            // time by "adjusting".
            if (entry.rfind(prefix, 0) == 0) found.push_back(entry);
        }
    }
    return found;
}

std::shared_ptr<platform::UIPanGestureRecognizer> TrimFixture::panOf(bool left) {
    auto handle = left ? VantrelViewTestAccess::leftHandler(*view) : VantrelViewTestAccess::rightHandler(*view);
    // Needs a handle to exist; handleFrame is the one that answers a zero rectangle without it.
    for (const auto& recognizer : handle->gestureRecognizers()) {
        if (auto pan = std::dynamic_pointer_cast<platform::UIPanGestureRecognizer>(recognizer)) return pan;
    }
    return nullptr;
}

// 1.25 becomes 1250000000 / 1000000000.
platform::CMTime exact(double value) { return platform::CMTimeMakeWithSeconds(value, 1000000000); }

std::shared_ptr<VantrelBaseModel> item(const std::string& modelID, double start, double duration, int64_t layerIndex) {
    auto made = makeItem(modelID, start, duration, layerIndex);
    // Replaces the times makeItem has set, so that equality checks in the tests hold without a
    // tolerance.
    made->startTime = exact(start);
    made->duration = exact(duration);
    return made;
}

std::shared_ptr<VantrelBaseModel> makeMusic(const std::string& modelID, double start, double duration,
                                          double mediaSeconds, double mediaStart, int64_t layerIndex) {
    auto music = VantrelMusicModel::make();
    music->modelID = modelID;
    music->effectType = VantrelType::music;
    music->startTime = exact(start);
    music->duration = exact(duration);
    music->layerIndex = layerIndex;
    music->mediaDuration = exact(mediaSeconds);
    music->mediaFileStartTime = exact(mediaStart);
    music->mediaClipStartTime = platform::CMTime::zero();
    // Not looping: its audio's end limits the trim.
    music->canLoop = false;
    return music;
}

}  // namespace vantrel::testing
