#pragma once
// A stored description of a property animation. Layers keep these by key; nothing plays
// them (rendering always shows model values), so they exist to be added, looked up and
// removed.
#include <memory>
#include <optional>
#include <string>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSObject.h"

namespace platform {

class CABasicAnimation : public NSObject {
public:
    static std::shared_ptr<CABasicAnimation> make(const std::string& keyPath = "");

    explicit CABasicAnimation(std::string keyPath) : keyPath(std::move(keyPath)) {}

    std::string keyPath;
    std::optional<double> fromValue;
    std::optional<double> toValue;
    std::optional<double> byValue;
    double duration = 0.25;
    double beginTime = 0;
    // HUGE_VAL repeats for ever.
    float repeatCount = 0;
    bool isRemovedOnCompletion = true;
    bool isCumulative = false;

    std::string className() const override { return "CABasicAnimation"; }
};

}  // namespace platform
