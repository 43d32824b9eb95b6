#pragma once
// An immutable image, passed as std::shared_ptr<const UIImage> (null = no image): a bitmap
// with a scale, so its size in points is its size in pixels divided by the scale.
//
// Look-up by name in a bundle folder, for screen scale S: "<name>@<S>x.png" first, then the
// other scales from high to low ("@3x", "@2x", "@1x"), then "<name>.png"; the file's suffix
// gives the image's scale (none: 1). A candidate that exists but does not decode is passed
// over. Names that are empty or contain "/" or ".." give none.
#include <memory>
#include <string>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSObject.h"

namespace platform {

class Bundle;

class UIImage : public NSObject {
public:
    // None for a scale that is not a positive finite number.
    static std::shared_ptr<const UIImage> make(const CGImage& cgImage, CGFloat scale = 1);
    // A PNG file; the scale comes from an "@2x" / "@3x" suffix of the file name, else 1.
    static std::shared_ptr<const UIImage> makeContentsOfFile(const std::string& path);
    // The look-up above; a null bundle means Bundle::main().
    static std::shared_ptr<const UIImage> makeNamed(const std::string& name,
                                                    const std::shared_ptr<const Bundle>& bundle = nullptr);

    UIImage(const CGImage& cgImage, CGFloat scale) : cgImage_(cgImage), scale_(scale) {}

    // In points.
    CGSize size() const;
    CGFloat scale() const { return scale_; }
    const CGImage& cgImage() const { return cgImage_; }

    std::string className() const override { return "UIImage"; }

private:
    const CGImage cgImage_;
    const CGFloat scale_;
};

}  // namespace platform
