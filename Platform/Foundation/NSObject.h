#pragma once
// The root of every reference type: shared ownership, a set-up hook that runs once the
// object is owned (so it can hand out weak references to itself), and a class name for
// the object runtime and for dumps.
#include <memory>
#include <string>
#include <utility>

namespace platform {

class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    virtual ~NSObject() = default;

    // Runs right after creation through make<T>(); subclasses call the base first.
    virtual void didCreate() {}

    // The class name the object runtime and dumps use.
    virtual std::string className() const { return "NSObject"; }

    template <typename T>
    std::weak_ptr<T> weakSelf() {
        return std::weak_ptr<T>(std::static_pointer_cast<T>(shared_from_this()));
    }
    template <typename T>
    std::shared_ptr<T> strongSelf() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

protected:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
};

// make_shared, then the object's didCreate(): every static make(...) goes through here.
template <typename T, typename... Args>
std::shared_ptr<T> make(Args&&... args) {
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    object->didCreate();
    return object;
}

}  // namespace platform
