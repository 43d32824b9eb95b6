/*
 * Carries one finger's touch sequence from the window to gesture recognizers and scroll views, and
 * decides between competing recognizers. All calls share one static Sequence: a touch-down fills
 * it, moves and the up or cancel read it, and recognizers call back into it when they recognise or
 * fail. The engaged list outlives the finger, so a recognizer can wait across sequences until the
 * end-of-turn hook resets it. Loops that call recognizers run over copies, because those calls can
 * change the lists.
 */
#include "Platform/UIKit/TouchRouting.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/Dispatch/MainThread.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Foundation/UsageErrors.h"
#include "Platform/UIKit/UIGestureRecognizer.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UIWindow.h"

namespace platform {

namespace {

struct Sequence {
    bool down = false;
    std::weak_ptr<UIWindow> window;
    CGPoint point;
    // Recognizers of the current sequence, in delivery order.
    std::vector<std::shared_ptr<UIGestureRecognizer>> participants;
    // Scroll views on the hit path, deepest first.
    std::vector<std::weak_ptr<UIScrollView>> scrollViews;
    // Whether a participant began or recognised during the current sequence.
    bool recognized = false;
    // Every recognizer that took part in a sequence and has not been reset since.
    std::vector<std::shared_ptr<UIGestureRecognizer>> engaged;
    // Left alone by reset(), so the run loop gets the end-of-turn hook once.
    bool hooked = false;
};

Sequence& sequence() {
    static Sequence s;
    return s;
}

bool finite(const CGPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool terminal(UIGestureRecognizer::State state) {
    return state == UIGestureRecognizer::State::ended || state == UIGestureRecognizer::State::cancelled ||
           state == UIGestureRecognizer::State::failed;
}

// Locks the weak entries for the length of a delivery; scroll views that have died are skipped.
std::vector<std::shared_ptr<UIScrollView>> liveScrollViews() {
    std::vector<std::shared_ptr<UIScrollView>> out;
    for (auto& weak : sequence().scrollViews)
        if (auto view = weak.lock()) out.push_back(view);
    return out;
}

}  // namespace

// Resets recognizers whose sequence is over, once per turn with no finger down.
void TouchRouting::endOfTurn() {
    auto& s = sequence();
    if (s.down) return;
    auto engaged = s.engaged;
    for (auto& recognizer : engaged) {
        // A recognizer in any other state, such as a tap waiting for its next touch, stays engaged
        // for a later turn.
        if (!terminal(recognizer->state())) continue;
        recognizer->resetForNewSequence();
        s.engaged.erase(std::remove(s.engaged.begin(), s.engaged.end(), recognizer), s.engaged.end());
    }
}

void TouchRouting::hookTurnEnd() {
    auto& s = sequence();
    if (s.hooked) return;
    s.hooked = true;
    RunLoop::main().addEndOfTurnHook([] { TouchRouting::endOfTurn(); });
}

bool TouchRouting::touchDown(const std::shared_ptr<UIWindow>& window, const CGPoint& point) {
    assertMainThread();
    hookTurnEnd();
    auto& s = sequence();
    if (s.down) {
        UsageErrors::record("TouchRouting.touchDown: a touch is already down (one finger at a time)");
        return false;
    }
    if (!window || !finite(point)) {
        UsageErrors::record("TouchRouting.touchDown: no window or a point that is not finite");
        return false;
    }
    std::vector<std::shared_ptr<UIView>> path;
    // The walk goes up from the hit view, so the path is deepest first. A hit test that finds
    // nothing leaves it empty, and the touch still counts as down.
    for (auto view = window->hitTestWith(point, nullptr); view; view = view->superview()) {
        path.push_back(view);
        if (view == window) break;
    }
    std::vector<std::shared_ptr<UIGestureRecognizer>> participants;
    std::vector<std::weak_ptr<UIScrollView>> scrollViews;
    for (auto& view : path) {
        for (auto& recognizer : view->gestureRecognizers())
            if (recognizer->isEnabled()) participants.push_back(recognizer);
        if (auto scrollView = std::dynamic_pointer_cast<UIScrollView>(view)) scrollViews.push_back(scrollView);
    }
    // Recognizers still waiting from an earlier sequence (a tap waiting for its next tap)
    // that this touch does not reach are over.
    auto engaged = s.engaged;
    for (auto& recognizer : engaged) {
        // One that only waits for a requirement needs no more touches.
        if (recognizer->state() != UIGestureRecognizer::State::possible || recognizer->waiting_) continue;
        // One following a sequence of its own (DirectTouch) is not this finger's to end.
        if (recognizer->direct_) continue;
        if (std::find(participants.begin(), participants.end(), recognizer) != participants.end()) continue;
        recognizer->failByArbitration();
    }
    // The whole sequence is stored before anything is delivered, because a recognizer can call
    // recognizerDidRecognize() from within its delivery, and that reads these lists.
    s.down = true;
    s.window = window;
    s.point = point;
    s.participants = participants;
    s.scrollViews = scrollViews;
    s.recognized = false;
    // All are engaged before the first delivery; otherwise one that recognises at once could not
    // fail those later in the list.
    for (auto& recognizer : participants) engage(recognizer);

    auto hit = path.empty() ? nullptr : path.front();
    // Scroll views hear of a touch-down before the recognizers do, but of moves and the end after
    // them.
    for (auto& scrollView : liveScrollViews()) scrollView->touchSequenceBegan(hit, point);
    for (auto& recognizer : participants) recognizer->deliverBegan(window, point);
    return true;
}

void TouchRouting::touchMove(const CGPoint& point) {
    assertMainThread();
    auto& s = sequence();
    if (!s.down) return;
    if (!finite(point)) {
        UsageErrors::record("TouchRouting.touchMove: a point that is not finite");
        return;
    }
    s.point = point;
    auto participants = s.participants;
    for (auto& recognizer : participants) recognizer->deliverMoved(point);
    for (auto& scrollView : liveScrollViews()) scrollView->touchSequenceMoved(point);
}

void TouchRouting::touchUp(const CGPoint& point) {
    assertMainThread();
    auto& s = sequence();
    if (!s.down) return;
    // A bad point falls back to the last good one, so that the sequence still ends and the next
    // touch-down is accepted.
    const CGPoint at = finite(point) ? point : s.point;
    if (!finite(point)) UsageErrors::record("TouchRouting.touchUp: a point that is not finite");
    s.point = at;
    auto participants = s.participants;
    for (auto& recognizer : participants) recognizer->deliverEnded(at);
    s.down = false;
    // Read after deliverEnded(), so that a recognizer which recognises on the lift, as a tap does,
    // counts too.
    const bool recognized = s.recognized;
    // Collected before the lists are cleared below; afterwards there would be no one left to tell.
    auto scrollViews = liveScrollViews();
    s.participants.clear();
    s.scrollViews.clear();
    for (auto& scrollView : scrollViews) scrollView->touchSequenceEnded(false, recognized);
}

void TouchRouting::touchCancel() {
    assertMainThread();
    auto& s = sequence();
    if (!s.down) return;
    auto participants = s.participants;
    for (auto& recognizer : participants) recognizer->deliverCancelled();
    s.down = false;
    auto scrollViews = liveScrollViews();
    s.participants.clear();
    s.scrollViews.clear();
    // A cancelled sequence reports itself as taken over too, so neither flag lets a scroll view
    // treat it as a tap.
    for (auto& scrollView : scrollViews) scrollView->touchSequenceEnded(true, true);
}

bool TouchRouting::isTouchDown() { return sequence().down; }

void TouchRouting::reset() {
    auto& s = sequence();
    // Moved out first, so that callbacks during the resets find an empty list and no touch down.
    auto engaged = std::move(s.engaged);
    s.engaged.clear();
    s.down = false;
    s.participants.clear();
    s.scrollViews.clear();
    s.recognized = false;
    for (auto& recognizer : engaged) recognizer->resetForNewSequence();
}

void TouchRouting::recognizerDidRecognize(UIGestureRecognizer& recognizer) {
    auto& s = sequence();
    auto isParticipant = [&](const UIGestureRecognizer& r) {
        return std::any_of(s.participants.begin(), s.participants.end(), [&](auto& p) { return p.get() == &r; });
    };
    // A recognizer outside this finger's path can recognise as well, but that must not make the
    // scroll views believe this touch was taken.
    if (isParticipant(recognizer)) s.recognized = true;
    auto engaged = s.engaged;
    for (auto& other : engaged) {
        if (other.get() == &recognizer) continue;
        if (other->state() != UIGestureRecognizer::State::possible || other->direct_) continue;
        // The delegates are asked when there is no failure requirement, and a yes from either one
        // keeps both going. If the other requires this one to fail, it fails without the question.
        if (!other->requiresToFail(recognizer)) {
            auto a = recognizer.delegate.lock();
            auto b = other->delegate.lock();
            if ((a && a->gestureRecognizerShouldRecognizeSimultaneouslyWith(recognizer, *other)) ||
                (b && b->gestureRecognizerShouldRecognizeSimultaneouslyWith(*other, recognizer)))
                continue;
        }
        other->failByArbitration();
    }
}

void TouchRouting::recognizerDidFail(UIGestureRecognizer& recognizer) {
    auto engaged = sequence().engaged;
    for (auto& other : engaged) {
        if (other.get() == &recognizer) continue;
        // Recognizers held back by this one look at their requirements again, now that one of them
        // may be met.
        if (other->requiresToFail(recognizer)) other->recheckWaiting();
    }
}

bool TouchRouting::isEngaged(const UIGestureRecognizer& recognizer) {
    auto& e = sequence().engaged;
    return std::any_of(e.begin(), e.end(), [&](auto& r) { return r.get() == &recognizer; });
}

void TouchRouting::engage(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    hookTurnEnd();
    // A recognizer already waiting from an earlier sequence is not added twice.
    if (!isEngaged(*recognizer)) sequence().engaged.push_back(recognizer);
}

}  // namespace platform
