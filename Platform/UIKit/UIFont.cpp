/*
 * Turns a size and weight into an immutable font whose ascender and descender are measured once
 * per size and face, then served from a shared table. The factories and withSize all lead to the
 * constructor, which clamps the size and does the measuring.
 */
#include "Platform/UIKit/UIFont.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "Platform/UIKit/TextRendererPango.h"

namespace platform {

namespace {

// Pango keeps sizes and extents in 32-bit units of 1/1024 point; beyond this size long
// lines would overflow them.
constexpr CGFloat kLargestSize = 1000;

// NaN becomes 0 here as well, which keeps it out of the table's ordered keys, where it would break
// the ordering.
CGFloat validSize(CGFloat size) { return std::isfinite(size) && size > 0 ? std::min(size, kLargestSize) : 0; }

}  // namespace

std::shared_ptr<const UIFont> UIFont::systemFontOfSize(CGFloat size, Weight weight) {
    return platform::make<UIFont>(size, weight);
}

std::shared_ptr<const UIFont> UIFont::systemFontOfSize(CGFloat size) {
    return systemFontOfSize(size, Weight::regular());
}

std::shared_ptr<const UIFont> UIFont::boldSystemFontOfSize(CGFloat size) {
    return systemFontOfSize(size, Weight::bold());
}

UIFont::UIFont(CGFloat pointSize, Weight weight) : pointSize_(validSize(pointSize)), weight_(weight) {
    // A zero-size font never reaches Pango; its metrics and line height stay 0.
    if (pointSize_ == 0) return;
    // Labels make fonts all the time; the metrics of each face and size are asked once.
    static std::map<std::pair<CGFloat, bool>, std::pair<CGFloat, CGFloat>> known;
    // Held to the end of the constructor, so it covers the shared table as well as the Pango
    // calls.
    const auto lock = text::pangoLock();
    // Keyed by face, not weight: regular (0) and medium (0.23) share an entry, semibold (0.3) uses
    // the other.
    const auto key = std::pair{pointSize_, isBold()};
    if (const auto found = known.find(key); found != known.end()) {
        ascender_ = found->second.first;
        descender_ = found->second.second;
        return;
    }
    PangoFontDescription* description = text::newDescription(*this);
    PangoFontMetrics* metrics = pango_context_get_metrics(text::measuringContext(), description,
                                                          pango_language_from_string("en"));
    ascender_ = static_cast<CGFloat>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
    // Pango reports descent as a positive distance, so 3072 units become -3 points.
    descender_ = -static_cast<CGFloat>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    pango_font_description_free(description);
    // Once the table is full, new sizes are still measured, just not remembered.
    if (known.size() < 4096) known.emplace(key, std::pair{ascender_, descender_});
}

std::shared_ptr<const UIFont> UIFont::withSize(CGFloat pointSize) const {
    return systemFontOfSize(pointSize, weight_);
}

}  // namespace platform
