/*
 * Sets up the Pango objects that text layout shares: a lock, one font map, and two contexts made
 * from it, one for measuring and one for drawing. They are created on first use and kept in
 * function statics. Both contexts get the same options, so a layout made for measuring matches one
 * made for drawing. Callers take the lock before asking for a context and hold it while they use
 * the layout.
 */
#include "Platform/UIKit/TextRendererPango.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include "Platform/UIKit/UIFont.h"

namespace platform::text {

namespace {

// The only two faces text may use, so measures are the same on every machine.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

// Recursive, so that a thread already holding the lock can call code that takes it again.
std::recursive_mutex& mutex() {
    static std::recursive_mutex lock;
    return lock;
}

// Never freed: the font map and its configuration live for the process.
PangoFontMap* fontMap() {
    static PangoFontMap* const map = [] {
        FcConfig* config = FcConfigCreate();
        for (const char* file : kFontFiles)
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file));
        // The FreeType kind is asked for because the private configuration can be set only on a
        // Fontconfig-based map; the check below guards that cast if the fallback gives another
        // kind.
        PangoFontMap* fonts = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (!fonts) fonts = pango_cairo_font_map_new();
        if (PANGO_IS_FC_FONT_MAP(fonts)) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fonts), config);
        // At 72 dots per inch one point is one unit of user space.
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fonts), 72);
        return fonts;
    }();
    return map;
}

// Unhinted outlines at unrounded positions: layout does not depend on the drawing scale.
void configure(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 72);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_context_set_language(context, pango_language_from_string("en"));
    pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
}

}  // namespace

std::unique_lock<std::recursive_mutex> pangoLock() { return std::unique_lock(mutex()); }

PangoContext* measuringContext() {
    static PangoContext* const context = [] {
        PangoContext* made = pango_font_map_create_context(fontMap());
        configure(made);
        return made;
    }();
    return context;
}

// Kept apart from the measuring context because the update below changes the context's matrix and
// options to suit cr, and measuring must not depend on the last drawing.
PangoContext* drawingContext(cairo_t* cr) {
    static PangoContext* const context = [] {
        PangoContext* made = pango_font_map_create_context(fontMap());
        configure(made);
        return made;
    }();
    pango_cairo_update_context(cr, context);
    return context;
}

PangoFontDescription* newDescription(const UIFont& font) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, "DejaVu Sans");
    pango_font_description_set_style(description, PANGO_STYLE_NORMAL);
    pango_font_description_set_weight(description, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in Pango units and is not scaled by the resolution: 17 points become
    // 17408.
    pango_font_description_set_absolute_size(description, font.pointSize() * PANGO_SCALE);
    return description;
}

}  // namespace platform::text
