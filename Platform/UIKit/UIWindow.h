#pragma once
// The root of a visible view tree. A window starts hidden with the screen's bounds;
// makeKeyAndVisible() shows it and makes it the application's key window. Visible windows
// are laid out and displayed at the end of every main-loop turn.
#include <memory>

#include "Platform/UIKit/UIView.h"

namespace platform {

class UIWindow : public UIView {
public:
    // A window over the whole screen.
    static std::shared_ptr<UIWindow> make();
    static std::shared_ptr<UIWindow> make(const CGRect& frame);

    explicit UIWindow(const CGRect& frame);
    void didCreate() override;

    void makeKeyAndVisible();
    bool isKeyWindow() const;

    std::string className() const override { return "UIWindow"; }
};

}  // namespace platform
