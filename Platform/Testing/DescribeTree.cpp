/*
 * Walks a view tree depth first and appends one line per view to a single string, each parent
 * before its children. Numbers and colours are first brought to one short form, so that equal
 * values give equal text.
 */
#include "Platform/Testing/DescribeTree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIView.h"

namespace platform {

namespace {

std::string number(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    // Trailing zeros go first and then a bare point: 12.500 becomes 12.5, while 100.000 is cut to
    // "100." and then to 100, since the loop stops at the point.
    std::string text = buffer;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    // A tiny negative such as -0.0001 prints as -0.000 and is cut to -0, which should read the
    // same as zero.
    if (text == "-0") text = "0";
    return text;
}

std::string hexColor(const UIColor& color) {
    auto byte = [](double c) {
        // NaN would pass through clamp, and lround has no defined result for it, so it counts as
        // 0. As an example of the scaling, 0.5 gives 127.5, which rounds to 128, or 80 in hex.
        if (std::isnan(c)) c = 0;
        return static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
    };
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", byte(color.red()), byte(color.green()),
                  byte(color.blue()), byte(color.alpha()));
    return buffer;
}

void describe(const UIView& view, int level, std::string& out) {
    const CGRect f = view.frame();
    out += std::string(static_cast<size_t>(level) * 2, ' ');
    out += view.className() + " frame=(" + number(f.minX()) + ", " + number(f.minY()) + ", " + number(f.width()) +
           ", " + number(f.height()) + ")";
    out += std::string(" hidden=") + (view.isHidden() ? "YES" : "NO");
    out += " alpha=" + number(view.alpha());
    out += " background=" + (view.backgroundColor() ? hexColor(*view.backgroundColor()) : std::string("none"));
    if (auto label = dynamic_cast<const UILabel*>(&view))
        out += " text=" + (label->text() ? "\"" + *label->text() + "\"" : std::string("none"));
    if (auto imageView = dynamic_cast<const UIImageView*>(&view)) {
        auto image = imageView->image();
        out += " image=" + (image ? "(" + number(image->size().width) + ", " + number(image->size().height) + ")"
                                  : std::string("none"));
    }
    out += "\n";
    for (auto& child : view.subviews()) describe(*child, level + 1, out);
}

}  // namespace

std::string describeTree(const UIView& view) {
    std::string out;
    describe(view, 0, out);
    return out;
}

}  // namespace platform
