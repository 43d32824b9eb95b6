/*
 * Pairs a bitmap with a scale that turns its pixels into points. Images load from a path, whose
 * file name gives the scale, or by name from a bundle, trying scaled variants in turn; both routes
 * end in make, which refuses unusable scales. Drawing goes to the thread's current context and
 * does nothing without one.
 */
#include "Platform/UIKit/UIImage.h"

#include <cmath>
#include <vector>

#include "Platform/Foundation/Bundle.h"
#include "Platform/UIKit/ImageDecoder.h"
#include "Platform/UIKit/UIGraphicsImageRendererContext.h"
#include "Platform/UIKit/UIScreen.h"

namespace platform {

namespace {

// The scale an "@<n>x" suffix of the file name (before ".png") gives; 1 without one.
CGFloat scaleFromFileName(const std::string& path) {
    // Only the last path component counts, so "@2x" in a folder name has no effect.
    const auto slash = path.find_last_of('/');
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    if (const auto dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
    for (int scale : {1, 2, 3}) {
        const std::string suffix = "@" + std::to_string(scale) + "x";
        if (stem.size() > suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0)
            return scale;
    }
    return 1;
}

}  // namespace

std::shared_ptr<const UIImage> UIImage::make(const CGImage& cgImage, CGFloat scale) {
    // size() divides by the scale, so zero must not get through.
    if (!std::isfinite(scale) || scale <= 0) return nullptr;
    return platform::make<UIImage>(cgImage, scale);
}

std::shared_ptr<const UIImage> UIImage::makeContentsOfFile(const std::string& path) {
    const auto image = ImageDecoder::decodeFile(path);
    if (!image) return nullptr;
    return make(*image, scaleFromFileName(path));
}

std::shared_ptr<const UIImage> UIImage::makeNamed(const std::string& name,
                                                  const std::shared_ptr<const Bundle>& bundle) {
    // The name becomes part of a path: a slash or ".." could lead out of the bundle's folder, and
    // a NUL would cut the path short in C file calls.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return nullptr;
    const std::shared_ptr<const Bundle> folder = bundle ? bundle : Bundle::main();
    if (!folder) return nullptr;
    const std::string base = folder->bundlePath() + "/" + name;

    // The screen's own scale first (when it is a whole number), then high to low.
    const CGFloat screenScale = UIScreen::main()->scale();
    std::vector<int> scales;
    // A screen scale of 2 gives the order 2, 3, 1; 4 gives 4, 3, 2, 1; 2.5 is skipped, leaving 3,
    // 2, 1.
    if (screenScale >= 1 && screenScale <= 16 && screenScale == std::floor(screenScale))
        scales.push_back(static_cast<int>(screenScale));
    for (int scale : {3, 2, 1})
        if (scales.empty() || scale != scales.front()) scales.push_back(scale);

    for (int scale : scales) {
        // A file that does not load just moves the search on, and the image takes the scale of the
        // name that matched, not the screen's.
        if (const auto image = CGImage::makeWithPNGFile(base + "@" + std::to_string(scale) + "x.png"))
            return make(*image, scale);
    }
    // The name without a suffix comes last and counts as scale 1.
    if (const auto image = CGImage::makeWithPNGFile(base + ".png")) return make(*image, 1);
    return nullptr;
}

std::shared_ptr<const UIImage> UIImage::withRenderingMode(RenderingMode mode) const {
    return platform::make<UIImage>(cgImage_, scale_, mode);
}

std::optional<std::vector<uint8_t>> UIImage::pngData() const { return cgImage_.pngData(); }

void UIImage::drawIn(const CGRect& rect) const {
    if (CGContext* context = UIGraphicsGetCurrentContext()) context->drawIn(cgImage_, rect);
}

CGSize UIImage::size() const {
    // Floating-point division, so sizes may be fractional: 101 pixels at scale 2 are 50.5 points.
    return {cgImage_.width() / scale_, cgImage_.height() / scale_};
}

}  // namespace platform
