#pragma once
// The views of one top-left decoration chip: its rounded background and, inside it, its
// image and its text.
#include <memory>

#include "Core/CustomView/EffectCornerRadiusView.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"

namespace vantrel {

struct VantrelHandleDecorateModel {
    std::shared_ptr<EffectCornerRadiusView> topLeftTipsContainerView;
    std::shared_ptr<platform::UIImageView> topLeftImageView;
    std::shared_ptr<platform::UILabel> topLeftLabel;
};

}  // namespace vantrel
