/*
 * Makes colours from components, from hue or from hex strings in a bundle's Colors.json, converts
 * them back, and sets them on the current graphics context. Colours are handed out as pointers to
 * const, so the shared constants can be given to many callers, and a changed alpha means a new
 * object. Named colours are read and parsed from the file at every call, with no cache here.
 */
#include "Platform/UIKit/UIColor.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Bundle.h"
#include "Platform/UIKit/ImageDecoder.h"
#include "Platform/UIKit/UIGraphicsImageRendererContext.h"

namespace platform {

namespace {

// A colours file larger than this is not a colours file.
constexpr size_t kMaxColorsFileBytes = 1024 * 1024;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Lets the caller reject the whole string on one bad character.
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA", nothing else.
std::shared_ptr<const UIColor> colorFromHex(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return nullptr;
    CGFloat components[4] = {0, 0, 0, 1};
    // Seven characters give three rounds and leave alpha at 1; nine give a fourth that sets it.
    // The pair "80" becomes 128 / 255, about 0.502.
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int high = hexDigit(text[1 + i * 2]), low = hexDigit(text[2 + i * 2]);
        if (high < 0 || low < 0) return nullptr;
        components[i] = (high * 16 + low) / 255.0;
    }
    return UIColor::make(components[0], components[1], components[2], components[3]);
}

}  // namespace

std::shared_ptr<const UIColor> UIColor::make(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    return platform::make<UIColor>(red, green, blue, alpha);
}

std::shared_ptr<const UIColor> UIColor::make(const CGColor& color) {
    return make(color.red(), color.green(), color.blue(), color.alpha());
}

std::shared_ptr<const UIColor> UIColor::makeHue(CGFloat hue, CGFloat saturation, CGFloat brightness, CGFloat alpha) {
    // Hue wraps round: 1.25 becomes 0.25 and -0.25 becomes 0.75. An infinite or NaN hue counts as
    // 0.
    CGFloat h = std::isfinite(hue) ? std::fmod(hue, 1.0) : 0;
    if (h < 0) h += 1;
    const CGFloat sector = h * 6;
    // A tiny negative hue plus 1 can round to exactly 1, making sector 6; the cap keeps it in the
    // last case, with f at 1.
    const int index = std::min(5, static_cast<int>(std::floor(sector)));
    const CGFloat f = sector - index;
    const CGFloat v = brightness, s = saturation;
    // Hue 0.5 with full saturation and brightness gives sector 3, f = 0, p = 0 and q = 1, so case
    // 3 returns (0, 1, 1), cyan.
    const CGFloat p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (index) {
        case 0: return make(v, t, p, alpha);
        case 1: return make(q, v, p, alpha);
        case 2: return make(p, v, t, alpha);
        case 3: return make(p, q, v, alpha);
        case 4: return make(t, p, v, alpha);
        default: return make(v, p, q, alpha);
    }
}

// Returns null on every failure: an unacceptable name, no bundle, an unreadable or malformed file,
// an absent entry or one that is not a hex string. The name serves only as a key in the document
// and does not enter the path.
std::shared_ptr<const UIColor> UIColor::makeNamed(const std::string& name, const std::shared_ptr<const Bundle>& bundle) {
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return nullptr;
    const std::shared_ptr<const Bundle> folder = bundle ? bundle : Bundle::main();
    if (!folder) return nullptr;
    const auto bytes = ImageDecoder::readRegularFile(folder->bundlePath() + "/Colors.json", kMaxColorsFileBytes);
    if (!bytes) return nullptr;
    // The final false turns off parse exceptions; malformed text comes back as a discarded value,
    // tested next.
    const auto document = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) return nullptr;
    const auto entry = document.find(name);
    if (entry == document.end() || !entry->is_string()) return nullptr;
    return colorFromHex(entry->get<std::string>());
}

std::shared_ptr<const UIColor> UIColor::white(CGFloat white, CGFloat alpha) {
    return make(white, white, white, alpha);
}

std::shared_ptr<const UIColor> UIColor::white() {
    // Built on the first call and shared by later ones; the language makes this initialisation
    // thread-safe. The other constants below work the same way.
    static const auto color = make(1, 1, 1, 1);
    return color;
}

std::shared_ptr<const UIColor> UIColor::black() {
    static const auto color = make(0, 0, 0, 1);
    return color;
}

std::shared_ptr<const UIColor> UIColor::clear() {
    static const auto color = make(0, 0, 0, 0);
    return color;
}

std::shared_ptr<const UIColor> UIColor::gray() {
    static const auto color = make(0.5, 0.5, 0.5, 1);
    return color;
}

std::shared_ptr<const UIColor> UIColor::redColor() {
    static const auto color = make(1, 0, 0, 1);
    return color;
}

std::shared_ptr<const UIColor> UIColor::systemBlue() {
    static const auto color = make(0, 122 / 255.0, 1, 1);
    return color;
}

std::shared_ptr<const UIColor> UIColor::withAlphaComponent(CGFloat alpha) const {
    return make(red_, green_, blue_, alpha);
}

// Null pointers are skipped, so a caller can ask for just some components. The result is true in
// every case.
bool UIColor::getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const {
    if (red) *red = red_;
    if (green) *green = green_;
    if (blue) *blue = blue_;
    if (alpha) *alpha = alpha_;
    return true;
}

bool UIColor::getHue(CGFloat* hue, CGFloat* saturation, CGFloat* brightness, CGFloat* alpha) const {
    const CGFloat maximum = std::max({red_, green_, blue_});
    const CGFloat minimum = std::min({red_, green_, blue_});
    const CGFloat delta = maximum - minimum;
    CGFloat h = 0;
    // Greys have no spread between components, so they keep hue 0 and avoid a division by zero.
    if (delta > 0) {
        if (maximum == red_)
            h = (green_ - blue_) / delta;
        else if (maximum == green_)
            h = 2 + (blue_ - red_) / delta;
        else
            h = 4 + (red_ - green_) / delta;
        h /= 6;
        // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6, about -0.083, which
        // wraps to 0.917.
        if (h < 0) h += 1;
    }
    if (hue) *hue = h;
    // Black has a maximum of 0 and reports saturation 0 instead of dividing by it.
    if (saturation) *saturation = maximum != 0 ? delta / maximum : 0;
    if (brightness) *brightness = maximum;
    if (alpha) *alpha = alpha_;
    return true;
}

void UIColor::setFill() const {
    // Without a current graphics context the call has no effect.
    if (CGContext* context = UIGraphicsGetCurrentContext()) context->setFillColor(cgColor());
}

void UIColor::setStroke() const {
    if (CGContext* context = UIGraphicsGetCurrentContext()) context->setStrokeColor(cgColor());
}

void UIColor::set() const {
    setFill();
    setStroke();
}

bool isEqual(const std::shared_ptr<const UIColor>& a, const std::shared_ptr<const UIColor>& b) {
    if (!a || !b) return !a && !b;
    return a->red() == b->red() && a->green() == b->green() && a->blue() == b->blue() &&
           a->alpha() == b->alpha();
}

}  // namespace platform
