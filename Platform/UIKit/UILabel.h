#pragma once
// A view that shows text. Its intrinsic size is the text's measure rounded up to the screen's
// pixel grid ((0, 0) without text); the text is drawn vertically centred in the bounds, laid
// out by the shared text measurer so drawing and measure agree. Shrink-to-fit narrows only
// the drawing, never the intrinsic size. Not interactive by default.
#include <memory>
#include <optional>
#include <string>

#include "Platform/UIKit/TextRenderer.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIView.h"

namespace platform {

class UILabel : public UIView {
public:
    static std::shared_ptr<UILabel> make(const CGRect& frame = CGRectZero);

    explicit UILabel(const CGRect& frame = CGRectZero);

    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text);
    // The system font of 17 points by default.
    std::shared_ptr<const UIFont> font() const { return font_; }
    void setFont(std::shared_ptr<const UIFont> font);
    // Black by default.
    std::shared_ptr<const UIColor> textColor() const { return textColor_; }
    void setTextColor(std::shared_ptr<const UIColor> color);
    NSTextAlignment textAlignment() const { return style_.alignment; }
    void setTextAlignment(NSTextAlignment alignment);
    // 1 by default; 0 means any number.
    int64_t numberOfLines() const { return style_.numberOfLines; }
    void setNumberOfLines(int64_t lines);
    NSLineBreakMode lineBreakMode() const { return style_.lineBreakMode; }
    void setLineBreakMode(NSLineBreakMode mode);
    bool adjustsFontSizeToFitWidth() const { return style_.adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    CGFloat minimumScaleFactor() const { return style_.minimumScaleFactor; }
    void setMinimumScaleFactor(CGFloat factor);

    CGSize intrinsicContentSize() const override;
    // The measure for the text in a box of `size` (the intrinsic size when unbounded).
    CGSize sizeThatFits(const CGSize& size) const;
    void drawIn(CALayer& layer, CGContext& ctx) override;

    std::string className() const override { return "UILabel"; }

protected:
    void boundsSizeDidChange() override { setNeedsDisplay(); }

private:
    void textChanged();
    TextDrawingStyle drawingStyle() const;

    std::optional<std::string> text_;
    std::shared_ptr<const UIFont> font_;
    std::shared_ptr<const UIColor> textColor_;
    TextDrawingStyle style_;
};

}  // namespace platform
