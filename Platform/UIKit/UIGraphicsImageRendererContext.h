#pragma once
// What a renderer's drawing closure receives: the drawing context (in points) and the
// format. Also the current-context stack that UIKit drawing calls draw into
// (UIImage::drawIn, UIBezierPath fill and stroke, UIColor setFill and setStroke): each
// thread has its own, so renderers may run off the main thread.
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/UIGraphicsImageRendererFormat.h"

namespace platform {

class UIGraphicsImageRendererContext {
public:
    UIGraphicsImageRendererContext(CGContext& context, const UIGraphicsImageRendererFormat& format)
        : context_(context), format_(format) {}

    CGContext& cgContext() const { return context_; }
    const UIGraphicsImageRendererFormat& format() const { return format_; }
    // Fills the rectangle with the context's fill colour.
    void fill(const CGRect& rect) const { context_.fill(rect); }

private:
    CGContext& context_;
    UIGraphicsImageRendererFormat format_;
};

// The innermost pushed context of this thread; null when there is none.
CGContext* UIGraphicsGetCurrentContext();
void UIGraphicsPushContext(CGContext& context);
// Pops the innermost context; nothing when the stack is empty.
void UIGraphicsPopContext();

}  // namespace platform
