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
#include "Platform/Testing/PixelProbe.h"
#include "Platform/UIKit/UIWindow.h"

namespace vantrel::testing {

using platform::CGFloat;
using platform::CGRect;
using platform::CMTimeMake;
using platform::Pixel;

// The kinds' backgrounds and the green of lines and waveforms.
inline constexpr Pixel kBoxGrey{245, 245, 245, 255};
inline constexpr Pixel kMusicGreen{207, 253, 168, 255};
inline constexpr Pixel kLineGreen{156, 215, 118, 255};

// Scales that are no scale: a width or a time per thumbnail that is zero, negative or not
// a number.
struct NoScale {
    const char* name;
    CGFloat width;
    platform::CMTime duration;
};
std::vector<NoScale> noScales();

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

// Every component of the two rectangles within 1e-9.
void expectRectNear(const platform::CGRect& actual, const platform::CGRect& expected);

// Both images present with the same size and pixels.
bool samePixels(const std::shared_ptr<const platform::UIImage>& a, const std::shared_ptr<const platform::UIImage>& b);

}  // namespace vantrel::testing
