#pragma once
// Text layout through Pango for labels, string measuring and drawing: one measurer, so a
// label's intrinsic size and its drawing always agree. Layout is independent of the drawing
// scale (hinting and hint metrics are off); sizes are in points and unrounded.
//
// Also the two text enumerations that labels and drawing share.
#include <cairo.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "Platform/CoreGraphics/CGGeometry.h"

namespace platform {

class UIColor;
class UIFont;

// Horizontal placement of the lines; natural is left (text here is laid out left to right).
enum class NSTextAlignment { natural, left, center, right };

// What happens to text that does not fit: wrapping (only with more than one line allowed),
// cutting at the edge, or an ellipsis at the head, tail or middle of the last line.
enum class NSLineBreakMode {
    byWordWrapping,
    byCharWrapping,
    byClipping,
    byTruncatingHead,
    byTruncatingTail,
    byTruncatingMiddle,
};

// How a label draws its text.
struct TextDrawingStyle {
    std::shared_ptr<const UIFont> font;    // null: the system font of 17 points
    std::shared_ptr<const UIColor> color;  // null: opaque black; components clamped
    NSTextAlignment alignment = NSTextAlignment::natural;
    NSLineBreakMode lineBreakMode = NSLineBreakMode::byTruncatingTail;
    int64_t numberOfLines = 1;  // 0: as many as the rectangle's height holds (at least one)
    // Shrink-to-fit of one-line text: the drawn font shrinks until the line fits the width,
    // not below pointSize × minimumScaleFactor (a factor of 0 or less, or not finite, means
    // no shrinking); what still does not fit is then truncated by lineBreakMode.
    bool adjustsFontSizeToFitWidth = false;
    CGFloat minimumScaleFactor = 0;
};

class TextRenderer {
public:
    static constexpr CGFloat kNoLimit = std::numeric_limits<CGFloat>::infinity();

    // The size of `text` laid out with `font`: the widest line's logical width by the sum
    // of the lines' heights. Lines break at "\n" and, when maxWidth is finite and positive,
    // wrap at word boundaries (characters for a word wider than maxWidth). maxLines limits
    // the count of lines measured (0: all). Empty text measures (0, 0).
    static CGSize measure(const std::string& text, const UIFont& font, CGFloat maxWidth = kNoLimit,
                          int64_t maxLines = 0);

    // Draws `text` as a label does into `cr`, whose user space is in points: lines laid out
    // in rect's width by the style, the block vertically centred in rect, each line placed
    // by the alignment. Truncated lines stay inside the width; clipping and wrapping modes
    // clip at the rectangle's left and right edges. The cairo state is left as it was.
    // Nothing is drawn for empty text, a null or failed cr, a transform that cannot be
    // inverted, or a rectangle without finite area.
    static void draw(cairo_t* cr, const std::string& text, const CGRect& rect, const TextDrawingStyle& style);

    // The point size draw() uses for this text in a rectangle of this width (shrink-to-fit;
    // the style's own size when it does not apply).
    static CGFloat drawnPointSize(const std::string& text, CGFloat width, const TextDrawingStyle& style);
};

}  // namespace platform
