#include "Platform/Testing/UIFixture.h"

#include "Platform/Foundation/UsageErrors.h"
#include "Platform/UIKit/DirectTouch.h"
#include "Platform/UIKit/InteractiveMovementRecord.h"
#include "Platform/UIKit/TouchRouting.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIImpactFeedbackGenerator.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIScrollView.h"

namespace platform {

namespace {
void resetUI() {
    // Forgets a finger left down and the recognizers of earlier sequences first, so nothing
    // of a closed window still takes part in the next test's touches.
    TouchRouting::reset();
    DirectTouch::reset();
    UIScrollView::resetStandInSwitches();
    InteractiveMovementRecord::clear();
    UIScreen::main()->resetToDefaults();
    UIApplication::shared()->closeAllWindows();
    UIImpactFeedbackGenerator::clearRecordedImpacts();
    UsageErrors::clear();
}
}  // namespace

void UIFixture::SetUp() {
    PlatformTestFixture::SetUp();
    resetUI();
}

void UIFixture::TearDown() {
    for (const auto& entry : UsageErrors::entries()) ADD_FAILURE() << "usage error left by the test: " << entry;
    windows_.clear();
    resetUI();
    PlatformTestFixture::TearDown();
}

std::shared_ptr<UIWindow> UIFixture::makeKeyWindow() {
    auto window = UIWindow::make();
    window->makeKeyAndVisible();
    windows_.push_back(window);
    return window;
}

std::vector<std::string> UIFixture::takeUsageErrors() {
    auto entries = UsageErrors::entries();
    UsageErrors::clear();
    return entries;
}

}  // namespace platform
