/*
 * Lays out text with Pango, measures it and draws it through Cairo. Measuring and drawing build
 * their layouts with the same helper and read line boxes from them, in Pango units that are
 * divided by PANGO_SCALE to give points. Drawing first settles the font size, which may take
 * several measurements, then the line limit, and only then takes the Pango lock and places the
 * lines one by one by their baselines. The layout must outlive the boxes taken from it.
 */
#include "Platform/UIKit/TextRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "Platform/UIKit/TextRendererPango.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"

namespace platform {

namespace {

constexpr CGFloat kDefaultFontSize = 17;

// Pango units for a width in points; none (-1) when there is no usable limit.
int pangoWidth(CGFloat width) {
    // Pango takes -1 as no width, so the text breaks only at its own line ends.
    if (!std::isfinite(width) || width <= 0) return -1;
    // The 1e-6 makes up for a product that falls just short of a whole unit, which floor would
    // otherwise make one unit narrower, enough to wrap a line that fits exactly. A width of 10.5
    // points gives 10752 units.
    const CGFloat units = std::floor(width * PANGO_SCALE + 1e-6);
    return units >= INT_MAX ? -1 : std::max(1, static_cast<int>(units));
}

// A layout of the text (invalid UTF-8 shown as U+FFFD) in the font; the caller unrefs it.
PangoLayout* newLayout(PangoContext* context, const std::string& text, const UIFont& font) {
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* description = text::newDescription(font);
    // Pango keeps its own copy of the description, so it can be freed at once.
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    // With the length given, a zero byte inside the text counts as invalid and is replaced too, so
    // the -1 below reads up to the real end.
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
    return layout;
}

// One laid-out line. The pointer is borrowed from the layout and is valid only while that layout
// lives unchanged.
struct LineBox {
    PangoLayoutLine* line;
    int x, width;       // logical extents, Pango units
    int top, bottom;    // line's vertical range in the layout
    int baseline;
};

// The first `maxLines` lines (0: all) of a layout.
std::vector<LineBox> lines(PangoLayout* layout, int64_t maxLines) {
    std::vector<LineBox> boxes;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        if (maxLines > 0 && static_cast<int64_t>(boxes.size()) >= maxLines) break;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        LineBox box{pango_layout_iter_get_line_readonly(iter), logical.x, logical.width, 0, 0,
                    pango_layout_iter_get_baseline(iter)};
        pango_layout_iter_get_line_yrange(iter, &box.top, &box.bottom);
        boxes.push_back(box);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return boxes;
}

// NaN is caught first because std::clamp would hand it back as it is.
CGFloat clamp01(CGFloat value) { return std::isnan(value) ? 0 : std::clamp<CGFloat>(value, 0, 1); }

bool isTruncating(NSLineBreakMode mode) {
    return mode == NSLineBreakMode::byTruncatingHead || mode == NSLineBreakMode::byTruncatingTail ||
           mode == NSLineBreakMode::byTruncatingMiddle;
}

PangoEllipsizeMode ellipsizeMode(NSLineBreakMode mode) {
    switch (mode) {
        case NSLineBreakMode::byTruncatingHead: return PANGO_ELLIPSIZE_START;
        case NSLineBreakMode::byTruncatingMiddle: return PANGO_ELLIPSIZE_MIDDLE;
        case NSLineBreakMode::byTruncatingTail: return PANGO_ELLIPSIZE_END;
        default: return PANGO_ELLIPSIZE_NONE;
    }
}

std::shared_ptr<const UIFont> fontOf(const TextDrawingStyle& style) {
    return style.font ? style.font : UIFont::systemFontOfSize(kDefaultFontSize);
}

}  // namespace

CGSize TextRenderer::measure(const std::string& text, const UIFont& font, CGFloat maxWidth, int64_t maxLines) {
    // Pango gives empty text one line with a height, so it has to be answered here to measure as
    // zero.
    if (text.empty() || font.pointSize() <= 0) return {0, 0};
    const auto lock = text::pangoLock();
    PangoLayout* layout = newLayout(text::measuringContext(), text, font);
    pango_layout_set_width(layout, pangoWidth(maxWidth));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    const auto boxes = lines(layout, std::max<int64_t>(maxLines, 0));
    int widest = 0;
    for (const auto& box : boxes) widest = std::max(widest, box.width);
    // Runs from the first line's top to the last line's bottom, so it covers just the lines kept
    // by the limit.
    const int height = boxes.empty() ? 0 : boxes.back().bottom - boxes.front().top;
    g_object_unref(layout);
    return {static_cast<CGFloat>(widest) / PANGO_SCALE, static_cast<CGFloat>(height) / PANGO_SCALE};
}

// Shrinks in two stages: one division by the measured width, then small steps. Text of 20 points
// that measures 200 in a width of 150 with a factor of 0.5 starts at 20 * 150 / 200 = 15, above
// the floor of 10. If it is still too wide at 15, the next try is 14.925. At the floor the result
// may still not fit.
CGFloat TextRenderer::drawnPointSize(const std::string& text, CGFloat width, const TextDrawingStyle& style) {
    const auto font = fontOf(style);
    const CGFloat size = font->pointSize();
    const CGFloat factor = style.minimumScaleFactor;
    if (!style.adjustsFontSizeToFitWidth || style.numberOfLines != 1 || !std::isfinite(factor) || factor <= 0 ||
        factor >= 1 || !std::isfinite(width) || width <= 0 || size <= 0)
        return size;
    const CGFloat natural = measure(text, *font, kNoLimit, 1).width;
    if (natural <= width) return size;
    const CGFloat smallest = size * factor;
    // Widths grow linearly with the size (no hinting), so one division nearly lands; the loop
    // only takes off what kerning rounding leaves.
    CGFloat fitted = std::max(smallest, size * width / natural);
    // Each step costs a full layout, so the count is bounded; reaching the floor ends the loop
    // without measuring again.
    for (int step = 0; step < 64 && fitted > smallest; ++step) {
        if (measure(text, *font->withSize(fitted), kNoLimit, 1).width <= width) break;
        fitted = std::max(smallest, fitted * 0.995);
    }
    return fitted;
}

void TextRenderer::draw(cairo_t* cr, const std::string& text, const CGRect& rect, const TextDrawingStyle& style) {
    if (!cr || text.empty() || rect.isNull() || !std::isfinite(rect.minX()) || !std::isfinite(rect.minY()) ||
        !std::isfinite(rect.width()) || !std::isfinite(rect.height()) || rect.width() <= 0)
        return;
    const auto baseFont = fontOf(style);
    const CGFloat pointSize = drawnPointSize(text, rect.width(), style);
    const auto font = pointSize == baseFont->pointSize() ? baseFont : baseFont->withSize(pointSize);
    if (font->pointSize() <= 0) return;

    int64_t maxLines = style.numberOfLines;
    if (maxLines <= 0) {
        // The 1e-9 lets a height of exactly three lines count as three despite rounding. With
        // lines of 20 points, a height of 50 holds two, and a height of 10 holds none, which
        // becomes one below.
        const CGFloat fitting = font->lineHeight() > 0 ? std::floor(rect.height() / font->lineHeight() + 1e-9) : 1;
        maxLines = fitting >= 1 && fitting < 1e9 ? static_cast<int64_t>(fitting) : 1;
    }

    // A collapsed transform (a layer scaled to nothing) draws nothing.
    cairo_matrix_t matrix;
    // The inversion overwrites its argument, so it is tried on a copy and cr keeps its transform.
    cairo_get_matrix(cr, &matrix);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS || cairo_matrix_invert(&matrix) != CAIRO_STATUS_SUCCESS) return;

    const auto lock = text::pangoLock();
    cairo_save(cr);
    // The context takes over cr's transform and target here, so the layout has to be created after
    // this.
    PangoContext* context = text::drawingContext(cr);
    PangoLayout* layout = newLayout(context, text, *font);
    const bool truncating = isTruncating(style.lineBreakMode);
    const bool clipsLine = style.lineBreakMode == NSLineBreakMode::byClipping && maxLines == 1;
    // One clipped line runs on past the edge; every other mode breaks lines at the width.
    pango_layout_set_width(layout, clipsLine ? -1 : pangoWidth(rect.width()));
    pango_layout_set_wrap(layout, style.lineBreakMode == NSLineBreakMode::byCharWrapping ? PANGO_WRAP_CHAR
                                                                                        : PANGO_WRAP_WORD_CHAR);
    if (truncating) {
        // A line limit makes the last kept line of a paragraph carry the rest of it,
        // ellipsized. (Lines of further paragraphs beyond the limit are dropped below.)
        pango_layout_set_ellipsize(layout, ellipsizeMode(style.lineBreakMode));
        // A negative height counts lines per paragraph instead of Pango units: -2 keeps two lines
        // of each paragraph.
        pango_layout_set_height(layout, maxLines < INT_MAX ? -static_cast<int>(maxLines) : -1);
    }

    const auto boxes = lines(layout, maxLines);
    if (!boxes.empty()) {
        const CGFloat blockHeight = static_cast<CGFloat>(boxes.back().bottom - boxes.front().top) / PANGO_SCALE;
        // A block taller than the rectangle starts above it: with the rectangle at y 10, 40 high,
        // a block of 60 gets a top of 30 - 30 = 0.
        const CGFloat top = rect.midY() - blockHeight / 2;
        if (!truncating) {
            // The clip is stretched vertically so that it cuts only at the left and right. In the
            // example above it starts at 0 and is 60 + 10 = 70 high, which covers the whole block.
            cairo_rectangle(cr, rect.minX(), std::min(rect.minY(), top), rect.width(),
                            std::max(rect.height(), blockHeight) + std::abs(top - rect.minY()));
            cairo_clip(cr);
        }
        if (const auto& color = style.color)
            cairo_set_source_rgba(cr, clamp01(color->red()), clamp01(color->green()), clamp01(color->blue()),
                                  clamp01(color->alpha()));
        else
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
        for (const auto& box : boxes) {
            const CGFloat lineWidth = static_cast<CGFloat>(box.width) / PANGO_SCALE;
            CGFloat offset = 0;
            // A clipped line can be wider than the rectangle, which makes the offset negative: 140
            // in a width of 100 gives -20, so both ends are cut equally.
            if (style.alignment == NSTextAlignment::center) offset = (rect.width() - lineWidth) / 2;
            if (style.alignment == NSTextAlignment::right) offset = rect.width() - lineWidth;
            const CGFloat x = rect.minX() + offset - static_cast<CGFloat>(box.x) / PANGO_SCALE;
            // Pango draws a line from its baseline, so the baseline's distance from the first
            // line's top is added to the block's top.
            const CGFloat y = top + static_cast<CGFloat>(box.baseline - boxes.front().top) / PANGO_SCALE;
            cairo_move_to(cr, x, y);
            pango_cairo_show_layout_line(cr, box.line);
        }
    }
    // The boxes point into the layout, so it is released only after the last line is drawn.
    g_object_unref(layout);
    cairo_restore(cr);
}

}  // namespace platform
