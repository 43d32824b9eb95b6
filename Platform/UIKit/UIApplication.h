#pragma once
// The application object: the windows and the key window, and the end-of-turn pass that
// lays out and displays every visible window (hung on the main run loop's end-of-turn hooks
// when the first window is made).
#include <memory>
#include <vector>

#include "Platform/Foundation/NSObject.h"

namespace platform {

class UIWindow;

class UIApplication : public NSObject {
public:
    static std::shared_ptr<UIApplication> shared();

    // The key window while it is visible; null otherwise.
    std::shared_ptr<UIWindow> keyWindow() const;
    // Live windows, in the order made.
    std::vector<std::shared_ptr<UIWindow>> windows() const;

    // Windows are held weakly; the owner of a window keeps it alive.
    void registerWindow(const std::shared_ptr<UIWindow>& window);
    void makeKeyWindow(const std::shared_ptr<UIWindow>& window);
    // Hides every window and forgets the key window (test teardown).
    void closeAllWindows();

    // The layout pass, then the display pass, of every visible window, until settled.
    void runEndOfTurnPasses();

    std::string className() const override { return "UIApplication"; }

private:
    std::vector<std::weak_ptr<UIWindow>> windows_;
    std::weak_ptr<UIWindow> keyWindow_;
};

}  // namespace platform
