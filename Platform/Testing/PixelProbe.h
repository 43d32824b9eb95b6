#pragma once
// Pixel probes on rendered images, in points: the unpremultiplied RGBA pixel that covers a
// point (the pixel at floor(point × scale)), compared with a tolerance per channel; and
// writePNG into the build tree's test-output folder so people can look at the pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/UIKit/UIImage.h"

namespace platform {

using Pixel = CGImage::Pixel;

// The pixel under `point` (in points); none outside the image or for a null image.
std::optional<Pixel> pixelAt(const std::shared_ptr<const UIImage>& image, const CGPoint& point);

// Every channel within `tolerance` of `expected`.
::testing::AssertionResult pixelNear(const std::shared_ptr<const UIImage>& image, const CGPoint& point,
                                     const Pixel& expected, int tolerance = 3);
void expectPixelNear(const std::shared_ptr<const UIImage>& image, const CGPoint& point, const Pixel& expected,
                     int tolerance = 3);

// Writes the image as "<TEST_OUTPUT_ROOT>/<name>.png" (folders made as needed) and returns
// the path; empty when it could not be written.
std::string writePNG(const std::shared_ptr<const UIImage>& image, const std::string& name);

}  // namespace platform
