#pragma once
// The fixture of the scrolling, collection and gesture tests: the UI fixture plus a key
// window, a touch driver, and fresh touch routing, scroll switches and movement record.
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
        TouchRouting::reset();
        UIScrollView::resetStandInSwitches();
        InteractiveMovementRecord::clear();
        window = makeKeyWindow();
        touches = std::make_unique<TouchDriver>(window);
        runUntilIdle();
    }

    void TearDown() override {
        touches.reset();
        TouchRouting::reset();
        UIScrollView::resetStandInSwitches();
        InteractiveMovementRecord::clear();
        window.reset();
        UIFixture::TearDown();
    }

    std::shared_ptr<UIWindow> window;
    std::unique_ptr<TouchDriver> touches;
};

}  // namespace platform
