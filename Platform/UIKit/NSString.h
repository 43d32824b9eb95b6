#pragma once
// A piece of text with the platform's string measuring and drawing, through the same
// measurer as labels (TextRenderer): sizes in points, unrounded.
#include <string>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/NSStringAttributes.h"
#include "Platform/UIKit/NSStringDrawingOptions.h"

namespace platform {

// Accepted for the platform's signature; nothing is read from it or written to it.
class NSStringDrawingContext;

class NSString {
public:
    explicit NSString(std::string text) : text_(std::move(text)) {}

    const std::string& string() const { return text_; }

    // The rectangle the text takes from the origin: the widest line by the lines' heights.
    // With usesLineFragmentOrigin lines wrap at size.width (a width that is 0 or not
    // finite does not wrap); the height is not limited by size.height.
    CGRect boundingRectWith(CGSize size, NSStringDrawingOptions options, const NSStringAttributes& attributes,
                            const NSStringDrawingContext* context = nullptr) const;
    // One line per "\n", no wrapping.
    CGSize sizeWithAttributes(const NSStringAttributes& attributes) const;

    // Draws the text wrapped at the rectangle's width from its top-left corner into the
    // current drawing context (nothing without one).
    void drawIn(const CGRect& rect, const NSStringAttributes& attributes) const;

private:
    std::string text_;
};

}  // namespace platform
