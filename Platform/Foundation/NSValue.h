#pragma once
// A boxed media time, point, size or rectangle, usable as a dictionary or cache key. Two
// boxes are equal only when they hold the same kind with every field equal: for a time the
// value, timescale, flags and epoch (1/2 and 2/4 are different boxes), unlike CMTime's ==.
#include <cstddef>
#include <functional>
#include <string>
#include <variant>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreMedia/CMTime.h"

namespace platform {

class NSValue {
public:
    enum class Kind { time, point, size, rect };

    explicit NSValue(CMTime time) : storage_(time) {}
    explicit NSValue(CGPoint point) : storage_(point) {}
    explicit NSValue(CGSize size) : storage_(size) {}
    explicit NSValue(CGRect rect) : storage_(rect) {}

    Kind kind() const { return static_cast<Kind>(storage_.index()); }

    // The boxed value; a box of another kind answers the zero value (zero time, origin, ...).
    CMTime timeValue() const;
    CGPoint pointValue() const;
    CGSize sizeValue() const;
    CGRect rectValue() const;

    bool operator==(const NSValue& other) const;
    bool operator!=(const NSValue& other) const { return !(*this == other); }

    // Consistent with ==.
    size_t hash() const;

    std::string description() const;

private:
    std::variant<CMTime, CGPoint, CGSize, CGRect> storage_;
};

// gtest prints boxes through this.
void PrintTo(const NSValue& value, std::ostream* os);

}  // namespace platform

template <>
struct std::hash<platform::NSValue> {
    size_t operator()(const platform::NSValue& value) const noexcept { return value.hash(); }
};
