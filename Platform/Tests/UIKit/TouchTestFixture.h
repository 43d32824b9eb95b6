#pragma once
// The fixture of the scrolling, collection and gesture tests: the UI fixture (which also
// resets touch routing, the scroll switches and the movement record) plus a key window and a
// touch driver.
#include <gtest/gtest.h>

#include <memory>

#include "Platform/Testing/TouchDriver.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/InteractiveMovementRecord.h"
#include "Platform/UIKit/TouchRouting.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UIWindow.h"

namespace platform {

class TouchTestFixture : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        window = makeKeyWindow();
        touches = std::make_unique<TouchDriver>(window);
        runUntilIdle();
    }

    void TearDown() override {
        touches.reset();
        window.reset();
        UIFixture::TearDown();
    }

    std::shared_ptr<UIWindow> window;
    std::unique_ptr<TouchDriver> touches;
};

}  // namespace platform
