/*
 * Keeps nested transactions as a stack of flags: begin pushes one, commit pops it, and the setter
 * and getter use the innermost.
 */
#include "Platform/QuartzCore/CATransaction.h"

#include <vector>

#include "Platform/Dispatch/MainThread.h"
#include "Platform/Foundation/UsageErrors.h"

namespace platform {

namespace {
// One disable-actions flag per open transaction; the implicit outer one sits at index 0.
std::vector<bool>& stack() {
    static std::vector<bool> flags{false};
    return flags;
}
}  // namespace

void CATransaction::begin() {
    assertMainThread();
    stack().push_back(false);
}

void CATransaction::commit() {
    assertMainThread();
    // The outermost entry is never popped, so back() has an element to refer to even outside a
    // transaction.
    if (stack().size() <= 1) {
        UsageErrors::record("CATransaction.commit without a matching begin");
        return;
    }
    stack().pop_back();
}

void CATransaction::setDisableActions(bool flag) {
    assertMainThread();
    stack().back() = flag;
}

bool CATransaction::disableActions() { return stack().back(); }

int CATransaction::depth() { return static_cast<int>(stack().size()) - 1; }

}  // namespace platform
