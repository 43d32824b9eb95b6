#pragma once
// Haptic feedback. There is no motor: each impactOccurred() appends (style, clock time) to a
// process-wide record that tests read and clear.
#include <memory>
#include <vector>

#include "Platform/Foundation/NSObject.h"

namespace platform {

enum class UIImpactFeedbackStyle { light, medium, heavy };

class UIImpactFeedbackGenerator : public NSObject {
public:
    struct Impact {
        UIImpactFeedbackStyle style;
        // Clock::current()->now() at the impact.
        double time;
        bool operator==(const Impact&) const = default;
    };

    static std::shared_ptr<UIImpactFeedbackGenerator> make(UIImpactFeedbackStyle style = UIImpactFeedbackStyle::medium);

    explicit UIImpactFeedbackGenerator(UIImpactFeedbackStyle style) : style_(style) {}

    UIImpactFeedbackStyle style() const { return style_; }
    // Nothing to warm up.
    void prepare() {}
    void impactOccurred();

    // The process-wide record, in order.
    static std::vector<Impact> recordedImpacts();
    static void clearRecordedImpacts();

    std::string className() const override { return "UIImpactFeedbackGenerator"; }

private:
    UIImpactFeedbackStyle style_;
};

}  // namespace platform
