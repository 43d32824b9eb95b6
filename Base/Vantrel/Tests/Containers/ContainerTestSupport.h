#pragma once
// What the container tests share: items of each kind at chosen times, a container hosted
// in the key window at a chosen frame, the lines a shape layer strokes, and image equality.
#include <memory>
#include <vector>

#include "Core/CustomView/VantrelBaseContainerView.h"
#include "Core/Model/EffectModel/VantrelMusicModel.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/QuartzCore/CAShapeLayer.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIWindow.h"

namespace vantrel::testing {

// A time of `seconds` at timescale 600.
platform::CMTime seconds(double value);

// A music item starting at `start` seconds and lasting `duration` seconds.
std::shared_ptr<VantrelMusicModel> musicAt(double start, double duration);

// Puts the container into `window` at `frame` and lays the window out.
void host(const std::shared_ptr<platform::UIWindow>& window, const std::shared_ptr<VantrelBaseContainerView>& container,
          const platform::CGRect& frame);

// The straight lines (from, to) of a shape layer's path; empty without a path.
struct Line {
    platform::CGPoint from;
    platform::CGPoint to;
};
std::vector<Line> linesOf(const platform::CAShapeLayer& shape);

// Both images present with the same size and pixels.
bool samePixels(const std::shared_ptr<const platform::UIImage>& a, const std::shared_ptr<const platform::UIImage>& b);

}  // namespace vantrel::testing
