/*
 * Runs a touch sequence on one recognizer from explicit calls, with no event source behind it.
 * down() enters the recognizer in a list of running sequences, move() feeds it, and up() or
 * cancel() shifts it to a list of ended ones. A hook at the end of the run loop's turn empties
 * that second list and resets the recognizers still alive. move(), up() and cancel() do nothing
 * for a recognizer outside the running list, so down() has to come first.
 */
#include "Platform/UIKit/DirectTouch.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Platform/Dispatch/MainThread.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Foundation/UsageErrors.h"
#include "Platform/UIKit/UIGestureRecognizer.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIWindow.h"

namespace platform {

namespace {

// A recognizer is in at most one list: down() takes it out of `over`, while up() and cancel() take
// it out of `down`. The entries are weak, so a sequence keeps no recognizer alive.
struct Sequences {
    // Recognizers whose sequence runs.
    std::vector<std::weak_ptr<UIGestureRecognizer>> down;
    // Recognizers whose sequence ended and that are reset at the end of the turn.
    std::vector<std::weak_ptr<UIGestureRecognizer>> over;
    // Stays true through reset(), so the run loop gets the hook once.
    bool hooked = false;
};

Sequences& sequences() {
    static Sequences s;
    return s;
}

bool finite(const CGPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool contains(const std::vector<std::weak_ptr<UIGestureRecognizer>>& list, const UIGestureRecognizer& recognizer) {
    return std::any_of(list.begin(), list.end(), [&](const auto& weak) { return weak.lock().get() == &recognizer; });
}

// Expired entries go too, which keeps dead recognizers from piling up.
void remove(std::vector<std::weak_ptr<UIGestureRecognizer>>& list, const UIGestureRecognizer& recognizer) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& weak) {
                                  auto strong = weak.lock();
                                  return !strong || strong.get() == &recognizer;
                              }),
               list.end());
}

}  // namespace

bool DirectTouch::down(UIGestureRecognizer& recognizer, const CGPoint& windowPoint) {
    assertMainThread();
    auto& s = sequences();
    if (!s.hooked) {
        s.hooked = true;
        RunLoop::main().addEndOfTurnHook([] { DirectTouch::endOfTurn(); });
    }
    auto view = recognizer.view();
    auto window = view ? view->window() : nullptr;
    if (!window) {
        UsageErrors::record("DirectTouch.down: the recognizer has no view in a window");
        return false;
    }
    if (contains(s.down, recognizer) || recognizer.touching_) {
        UsageErrors::record("DirectTouch.down: the recognizer already follows a touch sequence");
        return false;
    }
    if (!finite(windowPoint)) {
        UsageErrors::record("DirectTouch.down: a point that is not finite");
        return false;
    }
    auto strong = recognizer.strongSelf<UIGestureRecognizer>();
    // With up() and a new down() in one turn, the recognizer still waits in `over`; left there,
    // endOfTurn() would reset it in the middle of the new sequence.
    remove(s.over, recognizer);
    // Listed before delivery, so code run by deliverBegan() can already call move(), up() or
    // cancel().
    s.down.push_back(strong);
    recognizer.direct_ = true;
    recognizer.deliverBegan(window, windowPoint);
    return true;
}

void DirectTouch::move(UIGestureRecognizer& recognizer, const CGPoint& windowPoint) {
    assertMainThread();
    if (!contains(sequences().down, recognizer)) return;
    if (!finite(windowPoint)) {
        UsageErrors::record("DirectTouch.move: a point that is not finite");
        return;
    }
    auto keep = recognizer.strongSelf<UIGestureRecognizer>();
    recognizer.deliverMoved(windowPoint);
}

void DirectTouch::up(UIGestureRecognizer& recognizer, const CGPoint& windowPoint) {
    assertMainThread();
    auto& s = sequences();
    if (!contains(s.down, recognizer)) return;
    // A refused point leaves the sequence running; it still needs an up() with a finite point, or
    // a cancel().
    if (!finite(windowPoint)) {
        UsageErrors::record("DirectTouch.up: a point that is not finite");
        return;
    }
    // The lists hold weak references only, so this one keeps the recognizer alive while its
    // delivery runs.
    auto keep = recognizer.strongSelf<UIGestureRecognizer>();
    // The lists change before delivery, so a nested up() or cancel() returns early and the
    // sequence ends once.
    remove(s.down, recognizer);
    s.over.push_back(keep);
    recognizer.deliverEnded(windowPoint);
}

void DirectTouch::cancel(UIGestureRecognizer& recognizer) {
    assertMainThread();
    auto& s = sequences();
    if (!contains(s.down, recognizer)) return;
    auto keep = recognizer.strongSelf<UIGestureRecognizer>();
    remove(s.down, recognizer);
    s.over.push_back(keep);
    recognizer.deliverCancelled();
}

void DirectTouch::endOfTurn() {
    // Moved out first: a sequence that ends during these resets lands in the emptied list and
    // waits for the next turn, leaving the loop's vector untouched.
    auto over = std::move(sequences().over);
    sequences().over.clear();
    for (auto& weak : over) {
        auto recognizer = weak.lock();
        if (!recognizer) continue;
        recognizer->direct_ = false;
        recognizer->resetForNewSequence();
    }
}

void DirectTouch::reset() {
    auto& s = sequences();
    // Running sequences are reset directly, with no cancellation delivered.
    auto all = std::move(s.down);
    all.insert(all.end(), s.over.begin(), s.over.end());
    s.down.clear();
    s.over.clear();
    for (auto& weak : all) {
        auto recognizer = weak.lock();
        if (!recognizer) continue;
        recognizer->direct_ = false;
        recognizer->resetForNewSequence();
    }
}

}  // namespace platform
