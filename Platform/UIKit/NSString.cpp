/*
 * Measures and draws text through TextRenderer, with both paths choosing the font through fontOf
 * so that a measured size matches what is drawn with the same attributes and width.
 */
#include "Platform/UIKit/NSString.h"

#include <cmath>

#include "Platform/UIKit/TextRenderer.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIGraphicsImageRendererContext.h"

namespace platform {

namespace {

constexpr CGFloat kDefaultFontSize = 12;

// Returns shared ownership, which keeps a newly made default font alive until the end of a
// measuring expression that dereferences the result.
std::shared_ptr<const UIFont> fontOf(const NSStringAttributes& attributes) {
    return attributes.font ? attributes.font : UIFont::systemFontOfSize(kDefaultFontSize);
}

}  // namespace

CGRect NSString::boundingRectWith(CGSize size, NSStringDrawingOptions options, const NSStringAttributes& attributes,
                                  const NSStringDrawingContext*) const {
    // Without this option size.width is ignored and the text is measured with no width limit.
    // size.height is not consulted either way, so the result can be taller than the size passed
    // in.
    const bool wraps = contains(options, NSStringDrawingOptions::usesLineFragmentOrigin);
    const CGSize measured = TextRenderer::measure(text_, *fontOf(attributes), wraps ? size.width : TextRenderer::kNoLimit);
    return {0, 0, measured.width, measured.height};
}

CGSize NSString::sizeWithAttributes(const NSStringAttributes& attributes) const {
    return TextRenderer::measure(text_, *fontOf(attributes));
}

void NSString::drawIn(const CGRect& rect, const NSStringAttributes& attributes) const {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context || rect.isNull()) return;
    const auto font = fontOf(attributes);
    // Measured at the width used for drawing, so the height includes wrapped lines. That height
    // replaces the rectangle's own: text 50 high in a rectangle 20 high gets a box 50 high,
    // reaching below the rectangle.
    const CGSize measured = TextRenderer::measure(text_, *font, rect.width());
    TextDrawingStyle style;
    style.font = font;
    style.color = attributes.foregroundColor;
    style.lineBreakMode = NSLineBreakMode::byWordWrapping;
    style.numberOfLines = 0;
    // The block starts at the top: a rectangle exactly as tall as the text, centred there.
    const CGRect top{rect.minX(), rect.minY(), rect.width(), measured.height};
    TextRenderer::draw(context->cairo(), text_, top, style);
}

}  // namespace platform
