/*
 * Stores the text and its drawing settings, measures them for layout and draws them into the
 * layer. Setters that affect the measure go through textChanged(), which invalidates the intrinsic
 * size and asks for a redraw; the others only ask for a redraw. Measuring and drawing both go
 * through TextRenderer.
 */
#include "Platform/UIKit/UILabel.h"

#include <cmath>

#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/UIKit/UIScreen.h"

namespace platform {

namespace {
CGFloat ceilToPixels(CGFloat value, CGFloat scale) { return std::ceil(value * scale - 1e-9) / scale; }
}  // namespace

std::shared_ptr<UILabel> UILabel::make(const CGRect& frame) { return platform::make<UILabel>(frame); }

UILabel::UILabel(const CGRect& frame)
    : UIView(frame), font_(UIFont::systemFontOfSize(17)), textColor_(UIColor::black()) {
    isUserInteractionEnabled = false;
}

void UILabel::textChanged() {
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void UILabel::setText(std::optional<std::string> text) {
    if (text == text_) return;
    text_ = std::move(text);
    textChanged();
}

void UILabel::setFont(std::shared_ptr<const UIFont> font) {
    // Null restores the default font, so font_ can be dereferenced in sizeThatFits().
    font_ = font ? std::move(font) : UIFont::systemFontOfSize(17);
    textChanged();
}

void UILabel::setTextColor(std::shared_ptr<const UIColor> color) {
    textColor_ = color ? std::move(color) : UIColor::black();
    setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
    style_.alignment = alignment;
    setNeedsDisplay();
}

void UILabel::setNumberOfLines(int64_t lines) {
    // Negative counts are stored as 0, which means any number of lines.
    style_.numberOfLines = lines < 0 ? 0 : lines;
    textChanged();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode) {
    style_.lineBreakMode = mode;
    // The mode is not passed to TextRenderer::measure(), so the intrinsic size stands.
    setNeedsDisplay();
}

void UILabel::setAdjustsFontSizeToFitWidth(bool adjusts) {
    style_.adjustsFontSizeToFitWidth = adjusts;
    setNeedsDisplay();
}

void UILabel::setMinimumScaleFactor(CGFloat factor) {
    style_.minimumScaleFactor = factor;
    setNeedsDisplay();
}

// Font and colour live outside style_, so they are filled into a copy for each draw.
TextDrawingStyle UILabel::drawingStyle() const {
    TextDrawingStyle style = style_;
    style.font = font_;
    style.color = textColor_;
    return style;
}

CGSize UILabel::sizeThatFits(const CGSize& size) const {
    if (!text_ || text_->empty()) return {0, 0};
    // A single line, or a width that is zero, negative or NaN, is measured without a width limit.
    // intrinsicContentSize() relies on this by passing a zero size.
    const CGFloat maxWidth =
        style_.numberOfLines == 1 || !(size.width > 0) ? TextRenderer::kNoLimit : size.width;
    const CGSize measured = TextRenderer::measure(*text_, *font_, maxWidth, style_.numberOfLines);
    const CGFloat scale = UIScreen::main()->scale();
    return {ceilToPixels(measured.width, scale), ceilToPixels(measured.height, scale)};
}

CGSize UILabel::intrinsicContentSize() const { return sizeThatFits({0, 0}); }

void UILabel::drawIn(CALayer& layer, CGContext& ctx) {
    if (!text_ || text_->empty()) return;
    const CGRect b = layer.bounds();
    TextRenderer::draw(ctx.cairo(), *text_, CGRect(0, 0, b.width(), b.height()), drawingStyle());
}

}  // namespace platform
