#pragma once
// The fixture of tests that drive a whole picker in a window: the view fixture plus a key
// window, a picker 390 x 60 points at y 100 with a recording delegate, and the strip's cells.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialPickerConfig.h"
#include "Core/Picker/BackgroundPicker/View/BackgroundMaterialPicker.h"
#include "Core/Picker/BackgroundPicker/View/BackgroundMaterialPickerCell.h"
#include "PickerDelegateRecorder.h"
#include "Platform/Testing/TouchDriver.h"
#include "ViewPickerFixture.h"

namespace brisquel {

class PickerStripFixture : public ViewPickerFixture {
protected:
    static constexpr platform::CGFloat kTop = 100;

    void TearDown() override {
        picker.reset();
        ViewPickerFixture::TearDown();
    }

    // Shows a new picker of `config` in the window (made on first use).
    void showPicker(std::shared_ptr<BackgroundMaterialPickerConfig> config) {
        if (!window) window = makeKeyWindow();
        if (picker) picker->removeFromSuperview();
        picker = BackgroundMaterialPicker::make(std::move(config));
        picker->setFrame({0, kTop, 390, 60});
        recorder = std::make_shared<PickerDelegateRecorder>();
        picker->delegate = recorder;
        window->addSubview(picker);
        runUntilIdle();
    }

    std::shared_ptr<platform::UICollectionView> strip() const {
        return std::dynamic_pointer_cast<platform::UICollectionView>(picker->subviews().front());
    }
    std::shared_ptr<BackgroundMaterialPickerCell> cellAt(platform::IndexPath indexPath) const {
        return std::dynamic_pointer_cast<BackgroundMaterialPickerCell>(strip()->cellForItemAt(indexPath));
    }
    // The middle of a tile in window coordinates.
    platform::CGPoint tileCentre(platform::IndexPath indexPath) const {
        auto cell = cellAt(indexPath);
        EXPECT_NE(cell, nullptr) << indexPath;
        if (!cell) return {};
        return cell->convertTo(platform::CGPoint{30, 30}, nullptr);
    }
    // A finger's tap: one main-loop turn, which also drains the main queue.
    void tap(platform::IndexPath indexPath) {
        platform::TouchDriver touches(window);
        touches.tap(tileCentre(indexPath));
    }
    std::vector<platform::IndexPath> maskedTiles() const {
        std::vector<platform::IndexPath> masked;
        for (const auto& path : strip()->indexPathsForVisibleItems()) {
            if (auto cell = cellAt(path); cell && !cell->selectedMaskView->isHidden()) masked.push_back(path);
        }
        return masked;
    }

    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<BackgroundMaterialPicker> picker;
    std::shared_ptr<PickerDelegateRecorder> recorder;
};

}  // namespace brisquel
