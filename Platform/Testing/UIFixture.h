#pragma once
// The fixture of tests that drive the UI stand-in: on top of PlatformTestFixture (manual
// clock, fresh folders, captured log lines) it resets touch routing, the scroll views'
// stand-in switches, the screen (390 × 844 at scale 3), closes every window, and clears the
// interactive-movement and impact records and the usage-error list; a test that leaves usage
// errors behind fails (take the expected ones with takeUsageErrors()).
#include <memory>
#include <string>
#include <vector>

#include "Platform/Testing/PlatformTestFixture.h"
#include "Platform/UIKit/UIWindow.h"

namespace platform {

class UIFixture : public PlatformTestFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A key, visible window over the screen, kept until the test ends.
    std::shared_ptr<UIWindow> makeKeyWindow();
    // The usage errors recorded so far, and clears them.
    std::vector<std::string> takeUsageErrors();

private:
    std::vector<std::shared_ptr<UIWindow>> windows_;
};

}  // namespace platform
