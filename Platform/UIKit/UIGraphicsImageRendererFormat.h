#pragma once
// How a renderer makes its bitmap: pixels per point and whether it is opaque (no alpha
// channel; starts black instead of transparent).
#include "Platform/CoreGraphics/CGGeometry.h"

namespace platform {

struct UIGraphicsImageRendererFormat {
    // The main screen's scale at the time of creation; not opaque.
    UIGraphicsImageRendererFormat();
    UIGraphicsImageRendererFormat(CGFloat scale, bool opaque) : scale(scale), opaque(opaque) {}

    // The same as the default constructor.
    static UIGraphicsImageRendererFormat default_();

    CGFloat scale;
    bool opaque = false;
};

}  // namespace platform
