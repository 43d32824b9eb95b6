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
// The context for drawing, matched to cr's transform and target (same font options);
// shared, never freed, valid until the next call.
PangoContext* drawingContext(cairo_t* cr);
// A new description of the font's face at its absolute size (caller frees).
PangoFontDescription* newDescription(const UIFont& font);

}  // namespace text
}  // namespace platform
