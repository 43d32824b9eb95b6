/*
 * Keeps the process's windows and key window as weak references, and lays out and displays the
 * visible windows at the end of each main run loop turn. Registering a window puts it in the list
 * that the end-of-turn pass walks.
 */
#include "Platform/UIKit/UIApplication.h"

#include <algorithm>

#include "Platform/Dispatch/MainThread.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/UIKit/UIWindow.h"

namespace platform {

std::shared_ptr<UIApplication> UIApplication::shared() {
    static const std::shared_ptr<UIApplication> application = platform::make<UIApplication>();
    return application;
}

std::shared_ptr<UIWindow> UIApplication::keyWindow() const {
    auto window = keyWindow_.lock();
    if (!window || window->isHidden()) return nullptr;
    return window;
}

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
    std::vector<std::shared_ptr<UIWindow>> out;
    for (auto& weak : windows_)
        if (auto window = weak.lock()) out.push_back(window);
    return out;
}

void UIApplication::registerWindow(const std::shared_ptr<UIWindow>& window) {
    assertMainThread();
    // The initialiser of a function static runs once, so later windows add no second hook.
    static bool hooked = [] {
        RunLoop::main().addEndOfTurnHook([] { UIApplication::shared()->runEndOfTurnPasses(); });
        return true;
    }();
    (void)hooked;
    // Dead entries are swept here; windows() just skips them.
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [](auto& w) { return w.expired(); }),
                   windows_.end());
    windows_.push_back(window);
}

void UIApplication::makeKeyWindow(const std::shared_ptr<UIWindow>& window) { keyWindow_ = window; }

void UIApplication::closeAllWindows() {
    // windows() returns a list of strong references, so each window lives through the loop even if
    // hiding it drops its owner's.
    for (auto& window : windows()) window->setHidden(true);
    windows_.clear();
    keyWindow_.reset();
}

void UIApplication::runEndOfTurnPasses() {
    for (auto& window : windows()) {
        if (window->isHidden()) continue;
        UIView::layoutAndDisplay(*window);
    }
}

}  // namespace platform
