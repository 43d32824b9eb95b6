#pragma once
// An immutable image, passed as std::shared_ptr<const UIImage> (null = no image): a bitmap
// with a scale, so its size in points is its size in pixels divided by the scale.
//
// Look-up by name in a bundle folder, for screen scale S: "<name>@<S>x.png" first, then the
// other scales from high to low ("@3x", "@2x", "@1x"), then "<name>.png"; the file's suffix
// gives the image's scale (none: 1). A candidate that exists but does not decode is passed
// over. Names that are empty or contain "/" or ".." give none.
//
// A template image (rendering mode alwaysTemplate) is drawn by image views in their tint
// colour, keeping only its alpha; drawIn always draws the pixels as they are.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSObject.h"

namespace platform {

class Bundle;

class UIImage : public NSObject {
public:
    enum class RenderingMode { automatic, alwaysOriginal, alwaysTemplate };

    // None for a scale that is not a positive finite number.
    static std::shared_ptr<const UIImage> make(const CGImage& cgImage, CGFloat scale = 1);
    // A PNG or JPEG file (ImageDecoder: JPEGs upright by their EXIF orientation, so size()
    // is the upright size); the scale comes from an "@2x" / "@3x" suffix of the file name,
    // else 1. None for anything the decoder refuses.
    static std::shared_ptr<const UIImage> makeContentsOfFile(const std::string& path);
    // The look-up above; a null bundle means Bundle::main().
    static std::shared_ptr<const UIImage> makeNamed(const std::string& name,
                                                    const std::shared_ptr<const Bundle>& bundle = nullptr);

    UIImage(const CGImage& cgImage, CGFloat scale, RenderingMode mode = RenderingMode::automatic)
        : cgImage_(cgImage), scale_(scale), renderingMode_(mode) {}

    // In points.
    CGSize size() const;
    CGFloat scale() const { return scale_; }
    const CGImage& cgImage() const { return cgImage_; }
    RenderingMode renderingMode() const { return renderingMode_; }
    // The same bitmap and scale in another rendering mode.
    std::shared_ptr<const UIImage> withRenderingMode(RenderingMode mode) const;

    // PNG encoding of the bitmap (its pixels, not its points).
    std::optional<std::vector<uint8_t>> pngData() const;
    // Draws the image scaled into the rectangle (points) of the current drawing context;
    // nothing without one.
    void drawIn(const CGRect& rect) const;

    std::string className() const override { return "UIImage"; }

private:
    const CGImage cgImage_;
    const CGFloat scale_;
    const RenderingMode renderingMode_;
};

}  // namespace platform
