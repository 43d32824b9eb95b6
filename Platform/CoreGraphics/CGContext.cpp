/*
 * Draws through a Cairo context while keeping fill colour, stroke colour and alpha on its own
 * side. The transform, clip, line settings and current path live in the cairo_t, so saving and
 * restoring moves two stacks in step. Path calls collect geometry, and a fill, stroke or clip then
 * consumes it; the colour source is set just before painting. Values that would put the cairo_t
 * into its lasting error state are mostly filtered out before they reach it.
 */
#include "Platform/CoreGraphics/CGContext.h"

#include <algorithm>
#include <cmath>

#include "Platform/CoreGraphics/CGMutablePath.h"

namespace platform {

namespace {

bool finite(CGFloat v) { return std::isfinite(v); }

// The null rectangle has an infinite origin, so both tests turn it away.
bool finite(const CGRect& r) {
    return !r.isNull() && finite(r.origin.x) && finite(r.origin.y) && finite(r.size.width) && finite(r.size.height);
}

cairo_fill_rule_t cairoRule(CGPathFillRule rule) {
    return rule == CGPathFillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

}  // namespace

CGContext::CGContext(cairo_t* cr) : cr_(cairo_reference(cr)) {}

CGContext::~CGContext() {
    // Leave the cairo_t at the depth it was given at.
    for (size_t i = 0; i < saved_.size(); ++i) cairo_restore(cr_);
    // Drops only the reference taken in the constructor, and only after the restores, which still
    // need the cairo_t.
    cairo_destroy(cr_);
}

// Each cairo_save has one entry in `saved_`; a save made directly on the cairo_t would break this
// pairing.
void CGContext::saveGState() {
    cairo_save(cr_);
    saved_.push_back(state_);
}

void CGContext::restoreGState() {
    // An unmatched cairo_restore would put the cairo_t into an error state, after which it ignores
    // drawing.
    if (saved_.empty()) return;
    cairo_restore(cr_);
    state_ = saved_.back();
    saved_.pop_back();
}

void CGContext::translateBy(CGFloat tx, CGFloat ty) {
    if (finite(tx) && finite(ty)) cairo_translate(cr_, tx, ty);
}

void CGContext::scaleBy(CGFloat sx, CGFloat sy) {
    // A zero scale would leave Cairo with an invertible-matrix error for good.
    if (finite(sx) && finite(sy) && sx != 0 && sy != 0) cairo_scale(cr_, sx, sy);
}

void CGContext::rotateBy(CGFloat angle) {
    if (finite(angle)) cairo_rotate(cr_, angle);
}

void CGContext::concatenate(const CGAffineTransform& t) {
    // A zero determinant means the matrix has no inverse, which Cairo answers with a lasting
    // error. Such a transform is skipped and the current one stays.
    if (!finite(t.a) || !finite(t.b) || !finite(t.c) || !finite(t.d) || !finite(t.tx) || !finite(t.ty) ||
        t.a * t.d - t.b * t.c == 0)
        return;
    cairo_matrix_t m;
    // Cairo takes xx, yx, xy, yy, x0, y0, which is the order a, b, c, d, tx, ty; ctm() reads them
    // back the same way.
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &m);
}

CGAffineTransform CGContext::ctm() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void CGContext::setFillColor(const CGColor& color) { state_.fill = color; }
void CGContext::setStrokeColor(const CGColor& color) { state_.stroke = color; }

// NaN becomes 0 here, so nothing shows, as for a NaN colour component.
void CGContext::setAlpha(CGFloat alpha) { state_.alpha = std::isnan(alpha) ? 0 : std::clamp<CGFloat>(alpha, 0, 1); }

void CGContext::setLineWidth(CGFloat width) {
    if (finite(width) && width >= 0) cairo_set_line_width(cr_, width);
}

void CGContext::setLineCap(CGLineCap cap) {
    cairo_set_line_cap(cr_, cap == CGLineCap::round    ? CAIRO_LINE_CAP_ROUND
                            : cap == CGLineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                       : CAIRO_LINE_CAP_BUTT);
}

void CGContext::setLineJoin(CGLineJoin join) {
    cairo_set_line_join(cr_, join == CGLineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                             : join == CGLineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                         : CAIRO_LINE_JOIN_MITER);
}

void CGContext::setMiterLimit(CGFloat limit) {
    if (finite(limit) && limit > 0) cairo_set_miter_limit(cr_, limit);
}

void CGContext::setLineDash(CGFloat phase, const std::vector<CGFloat>& lengths) {
    // Cairo puts itself in an error state for negative or all-zero dashes; those draw solid.
    bool usable = finite(phase) && !lengths.empty();
    bool anyPositive = false;
    // One bad length rejects the whole list. {4, 0} is passed on, since one positive length is
    // enough, while {0, 0} and {4, -1} clear the dash.
    for (CGFloat length : lengths) {
        usable = usable && finite(length) && length >= 0;
        anyPositive = anyPositive || length > 0;
    }
    if (usable && anyPositive)
        cairo_set_dash(cr_, lengths.data(), static_cast<int>(lengths.size()), phase);
    else
        cairo_set_dash(cr_, nullptr, 0, 0);
}

void CGContext::setShouldAntialias(bool antialias) {
    cairo_set_antialias(cr_, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CGContext::beginPath() { cairo_new_path(cr_); }

void CGContext::moveTo(const CGPoint& p) {
    if (finite(p.x) && finite(p.y)) cairo_move_to(cr_, p.x, p.y);
}

void CGContext::addLineTo(const CGPoint& p) {
    if (!finite(p.x) || !finite(p.y)) return;
    // Without a current point the line has no start, so its end becomes the start of a new
    // subpath.
    if (cairo_has_current_point(cr_))
        cairo_line_to(cr_, p.x, p.y);
    else
        cairo_move_to(cr_, p.x, p.y);
}

void CGContext::addRect(const CGRect& rect) {
    CGMutablePath path;
    path.addRect(rect);
    addPath(path);
}

void CGContext::addEllipseIn(const CGRect& rect) {
    CGMutablePath path;
    path.addEllipseIn(rect);
    addPath(path);
}

void CGContext::addArcCenter(const CGPoint& center, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                             bool clockwise) {
    // Built from the current point, so the path's joining line is part of it.
    CGMutablePath path;
    const bool hadPoint = cairo_has_current_point(cr_);
    if (hadPoint) {
        double x = 0, y = 0;
        cairo_get_current_point(cr_, &x, &y);
        path.moveTo({x, y});
    }
    path.addArcCenter(center, radius, startAngle, endAngle, clockwise);
    const auto& elements = path.elements();
    // With a current point, element 0 is the move that seeded `path`. Replaying it would begin a
    // new subpath in Cairo and cut the arc off from what came before.
    for (size_t i = hadPoint ? 1 : 0; i < elements.size(); ++i) {
        const auto& p = elements[i].points;
        switch (elements[i].type) {
            case CGPathElementType::moveToPoint: cairo_move_to(cr_, p[0].x, p[0].y); break;
            case CGPathElementType::addLineToPoint: cairo_line_to(cr_, p[0].x, p[0].y); break;
            case CGPathElementType::addCurveToPoint:
                cairo_curve_to(cr_, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
                break;
            default: break;
        }
    }
}

void CGContext::addPath(const CGPath& path) { path.appendToCairo(cr_); }

void CGContext::closePath() {
    if (cairo_has_current_point(cr_)) cairo_close_path(cr_);
}

bool CGContext::isPathEmpty() const {
    // The copy is owned here and must be destroyed. If Cairo is in an error state the copy has no
    // data, so the path counts as empty.
    cairo_path_t* path = cairo_copy_path(cr_);
    const bool empty = path->num_data == 0;
    cairo_path_destroy(path);
    return empty;
}

void CGContext::fillPath(CGPathFillRule rule) {
    // The rule stays set in the cairo_t, so each fill sets its own rather than inherit the last
    // one.
    cairo_set_fill_rule(cr_, cairoRule(rule));
    // Cairo's single source may still hold the stroke colour. A fill alpha of 0.5 under a context
    // alpha of 0.5 paints at 0.25.
    state_.fill.setAsCairoSource(cr_, state_.alpha);
    cairo_fill(cr_);
}

void CGContext::strokePath() {
    state_.stroke.setAsCairoSource(cr_, state_.alpha);
    cairo_stroke(cr_);
}

// Any path under construction is dropped first, or it would be filled along with the rectangle.
void CGContext::fill(const CGRect& rect) {
    beginPath();
    addRect(rect);
    fillPath();
}

void CGContext::stroke(const CGRect& rect) {
    beginPath();
    addRect(rect);
    strokePath();
}

void CGContext::fillEllipseIn(const CGRect& rect) {
    beginPath();
    addEllipseIn(rect);
    fillPath();
}

void CGContext::strokeEllipseIn(const CGRect& rect) {
    beginPath();
    addEllipseIn(rect);
    strokePath();
}

void CGContext::clear(const CGRect& rect) {
    if (!finite(rect)) return;
    // The save keeps the CLEAR operator from leaking into later drawing. Cairo does not save the
    // path, so the current path is lost. The clip still limits what is cleared.
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

// Clips only ever shrink; a larger one returns through restoreGState().
void CGContext::clip(CGPathFillRule rule) {
    cairo_set_fill_rule(cr_, cairoRule(rule));
    cairo_clip(cr_);
}

void CGContext::clipTo(const CGRect& rect) {
    if (!finite(rect)) return;
    // The current path is dropped, as on the platform.
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
}

void CGContext::drawIn(const CGImage& image, const CGRect& rect) {
    if (!finite(rect)) return;
    const CGRect r = rect.standardized();
    // Keeps zero sizes out of the divisions and the scale below.
    if (r.width() <= 0 || r.height() <= 0 || image.width() <= 0 || image.height() <= 0) return;
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.minX(), r.minY(), r.width(), r.height());
    // Needed because the padded source reaches beyond the image: without the clip, the paint would
    // spread its edge pixels over the whole target.
    cairo_clip(cr_);
    cairo_translate(cr_, r.minX(), r.minY());
    // One image pixel becomes one source unit: an image 200 wide in a rectangle 50 wide is scaled
    // by 0.25.
    cairo_scale(cr_, r.width() / image.width(), r.height() / image.height());
    cairo_set_source_surface(cr_, image.cairoSurface(), 0, 0);
    // Borrowed from the cairo_t, so it is not destroyed here. Setting the source made this
    // pattern, so the filter and extend must be set after it.
    cairo_pattern_t* pattern = cairo_get_source(cr_);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr_, state_.alpha);
    cairo_restore(cr_);
}

}  // namespace platform
