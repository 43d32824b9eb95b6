#pragma once
// An immutable font: the system face at a point size and weight, passed as
// std::shared_ptr<const UIFont>. Weights below semibold use DejaVu Sans Book, semibold and
// heavier DejaVu Sans Bold, both from a private font configuration holding only those two
// files, so measures depend neither on the machine's other fonts nor on the drawing scale.
#include <memory>
#include <string>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSObject.h"

namespace platform {

class UIFont : public NSObject {
public:
    // The platform's weight scale; only the step at semibold changes the face here.
    struct Weight {
        CGFloat rawValue = 0;

        static constexpr Weight ultraLight() { return {-0.8}; }
        static constexpr Weight thin() { return {-0.6}; }
        static constexpr Weight light() { return {-0.4}; }
        static constexpr Weight regular() { return {0}; }
        static constexpr Weight medium() { return {0.23}; }
        static constexpr Weight semibold() { return {0.3}; }
        static constexpr Weight bold() { return {0.4}; }
        static constexpr Weight heavy() { return {0.56}; }
        static constexpr Weight black() { return {0.62}; }

        bool operator==(const Weight&) const = default;
    };

    static std::shared_ptr<const UIFont> systemFontOfSize(CGFloat size, Weight weight);
    static std::shared_ptr<const UIFont> systemFontOfSize(CGFloat size);
    static std::shared_ptr<const UIFont> boldSystemFontOfSize(CGFloat size);

    // A size that is negative or not finite counts as 0; sizes above 1000 points as 1000.
    UIFont(CGFloat pointSize, Weight weight);

    CGFloat pointSize() const { return pointSize_; }
    Weight weight() const { return weight_; }
    // True for the bold face (semibold and heavier).
    bool isBold() const { return weight_.rawValue >= Weight::semibold().rawValue; }
    // The same face at another size (shrink-to-fit drawing).
    std::shared_ptr<const UIFont> withSize(CGFloat pointSize) const;

    // Face metrics in points: ascender above the baseline (positive), descender below it
    // (negative), lineHeight = ascender − descender.
    CGFloat ascender() const { return ascender_; }
    CGFloat descender() const { return descender_; }
    CGFloat lineHeight() const { return ascender_ - descender_; }

    // The face's family and style as the private configuration names them ("DejaVu Sans",
    // "Book" or "Bold").
    std::string familyName() const { return "DejaVu Sans"; }
    std::string styleName() const { return isBold() ? "Bold" : "Book"; }

    std::string className() const override { return "UIFont"; }

private:
    const CGFloat pointSize_;
    const Weight weight_;
    CGFloat ascender_ = 0;
    CGFloat descender_ = 0;
};

}  // namespace platform
