/*
 * Ties windows to the shared application: a new window is hidden before it is registered, and key
 * status is not stored here but compared with the application's current key window on each call.
 */
#include "Platform/UIKit/UIWindow.h"

#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIScreen.h"

namespace platform {

std::shared_ptr<UIWindow> UIWindow::make() { return make(UIScreen::main()->bounds()); }

// The qualifier is needed: inside the class a plain make would find these static overloads first.
std::shared_ptr<UIWindow> UIWindow::make(const CGRect& frame) { return platform::make<UIWindow>(frame); }

UIWindow::UIWindow(const CGRect& frame) : UIView(frame) {}

void UIWindow::didCreate() {
    UIView::didCreate();
    setHidden(true);
    UIApplication::shared()->registerWindow(strongSelf<UIWindow>());
}

void UIWindow::makeKeyAndVisible() {
    setHidden(false);
    UIApplication::shared()->makeKeyWindow(strongSelf<UIWindow>());
}

bool UIWindow::isKeyWindow() const {
    return UIApplication::shared()->keyWindow().get() == this;
}

}  // namespace platform
