#pragma once
// Internal: the one Pango font map over a private font configuration, shared by fonts and
// the text renderer. Pango is not thread-safe, so every use holds pangoLock().
#include <pango/pangocairo.h>

#include <mutex>

namespace platform {

class UIFont;

namespace text {

// Held around every Pango call.
std::unique_lock<std::recursive_mutex> pangoLock();

// A context for layout without a drawing target (identity matrix); shared, never freed.
PangoContext* measuringContext();
// A new context for drawing into cr (caller unrefs), with the same font options.
PangoContext* newDrawingContext(cairo_t* cr);
// A new description of the font's face at its absolute size (caller frees).
PangoFontDescription* newDescription(const UIFont& font);

}  // namespace text
}  // namespace platform
