#pragma once
// The token of one key-value observation. The observed object hands it out; the observation
// lasts until invalidate() is called or the token is destroyed, whichever comes first. The
// observed object keeps the handler; the token only knows how to take it back.
#include <functional>
#include <memory>
#include <optional>

#include "Platform/Foundation/NSObject.h"

namespace platform {

class NSKeyValueObservation : public NSObject {
public:
    // What the handler is given: `new_` asks for newValue, `old` for oldValue.
    enum Options : unsigned { new_ = 1u << 0, old = 1u << 1 };

    // One change of an observed value; a value not asked for in the options stays empty.
    template <typename Value>
    struct Change {
        std::optional<Value> newValue;
        std::optional<Value> oldValue;
    };

    // `ending` runs once, on invalidation or destruction.
    static std::shared_ptr<NSKeyValueObservation> make(std::function<void()> ending);

    explicit NSKeyValueObservation(std::function<void()> ending);
    ~NSKeyValueObservation() override;

    void invalidate();
    bool isValid() const { return static_cast<bool>(ending_); }

    std::string className() const override { return "NSKeyValueObservation"; }

private:
    std::function<void()> ending_;
};

}  // namespace platform
