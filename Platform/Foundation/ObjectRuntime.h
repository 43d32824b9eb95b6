#pragma once
// The process-wide object runtime: libraries register, under a class name, the class and
// instance selectors the host may call by name, each with its declared parameters. A call
// names the class (class selector) or passes a receiver (instance selector, looked up under
// the receiver's className() and then its registered superclasses). Every failure — unknown
// class or selector, wrong number or kinds of arguments, a receiver of the wrong type, an
// implementation that throws — comes back as an error value in ObjectRuntimeErrorDomain.
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/RuntimeValue.h"

namespace platform {

inline constexpr const char* ObjectRuntimeErrorDomain = "ObjectRuntimeErrorDomain";

enum ObjectRuntimeErrorCode : int64_t {
    ObjectRuntimeErrorUnknownClass = 1,
    ObjectRuntimeErrorUnknownSelector = 2,
    ObjectRuntimeErrorWrongArgumentCount = 3,
    ObjectRuntimeErrorWrongArgumentKind = 4,
    ObjectRuntimeErrorInvalidReceiver = 5,  // none, not an object, or not of the registered type
    ObjectRuntimeErrorImplementationFailed = 6,
};

// One declared parameter: its kind, and whether null is accepted too (an optional argument).
struct RuntimeParameter {
    RuntimeKind kind = RuntimeKind::any;
    bool nullable = false;
    RuntimeParameter(RuntimeKind k, bool n = false) : kind(k), nullable(n) {}
    bool accepts(const RuntimeValue& value) const { return value.matches(kind) || (nullable && value.isNull()); }
};
inline RuntimeParameter nullable(RuntimeKind kind) { return RuntimeParameter(kind, true); }

struct RuntimeMethodInfo {
    std::string className;  // the class it is registered on (a category's: the extended class)
    std::string selector;
    bool isClassMethod = false;
    std::vector<RuntimeParameter> parameters;
    std::string category;  // empty for the class's own methods
};

class ObjectRuntime {
public:
    using Arguments = std::vector<RuntimeValue>;
    using ClassImplementation = std::function<Result<RuntimeValue>(const Arguments&)>;
    using InstanceImplementation =
        std::function<Result<RuntimeValue>(const std::shared_ptr<NSObject>& receiver, const Arguments&)>;

    // The process-wide registry, created on first use and never destroyed.
    static std::shared_ptr<ObjectRuntime> shared();
    // A separate registry (tests).
    static std::shared_ptr<ObjectRuntime> make();

    // Declares a class, optionally with its superclass (looked up when a selector is missing).
    // Registering a selector declares its class too. A superclass link that would form a
    // cycle is refused (returns false).
    bool registerClass(const std::string& className, const std::string& superclassName = {});

    // A class name written "Class(Category)" registers on Class with that category, unless a
    // category is given. Registering a selector again replaces it, as a category would.
    void registerClassMethod(const std::string& className, const std::string& selector,
                             std::vector<RuntimeParameter> parameters, ClassImplementation implementation,
                             const std::string& category = {});
    void registerInstanceMethod(const std::string& className, const std::string& selector,
                                std::vector<RuntimeParameter> parameters, InstanceImplementation implementation,
                                const std::string& category = {});

    // An instance method whose receiver must be a T; another receiver gives an error value.
    template <typename T>
    void registerInstanceMethodOf(
        const std::string& className, const std::string& selector, std::vector<RuntimeParameter> parameters,
        std::function<Result<RuntimeValue>(const std::shared_ptr<T>& receiver, const Arguments&)> implementation,
        const std::string& category = {}) {
        registerInstanceMethod(
            className, selector, std::move(parameters),
            [implementation = std::move(implementation), className,
             selector](const std::shared_ptr<NSObject>& receiver, const Arguments& arguments) -> Result<RuntimeValue> {
                auto typed = std::dynamic_pointer_cast<T>(receiver);
                if (!typed) return receiverTypeError(className, selector, receiver);
                return implementation(typed, arguments);
            },
            category);
    }

    // A property as a getter selector `name` and, when a setter is given, "setName:" taking
    // one argument of `parameter`.
    template <typename T>
    void registerPropertyOf(const std::string& className, const std::string& name, RuntimeParameter parameter,
                            std::function<RuntimeValue(const std::shared_ptr<T>&)> getter,
                            std::function<void(const std::shared_ptr<T>&, const RuntimeValue&)> setter = {}) {
        registerInstanceMethodOf<T>(className, name, {},
                                    [getter = std::move(getter)](const std::shared_ptr<T>& receiver,
                                                                 const Arguments&) -> Result<RuntimeValue> {
                                        return getter(receiver);
                                    });
        if (!setter) return;
        registerInstanceMethodOf<T>(className, setterSelector(name), {parameter},
                                    [setter = std::move(setter)](const std::shared_ptr<T>& receiver,
                                                                 const Arguments& arguments) -> Result<RuntimeValue> {
                                        setter(receiver, arguments[0]);
                                        return RuntimeValue();
                                    });
    }

    Result<RuntimeValue> callClassMethod(const std::string& className, const std::string& selector,
                                         const Arguments& arguments = {}) const;
    template <typename T>
        requires std::derived_from<T, NSObject>
    Result<RuntimeValue> callInstanceMethod(const std::shared_ptr<T>& receiver, const std::string& selector,
                                            const Arguments& arguments = {}) const {
        return sendToInstance(receiver, selector, arguments);
    }
    // The receiver as a runtime value (for example the result of a class selector).
    Result<RuntimeValue> callInstanceMethod(const RuntimeValue& receiver, const std::string& selector,
                                            const Arguments& arguments = {}) const;

    bool classExists(const std::string& className) const;
    std::optional<std::string> superclassName(const std::string& className) const;
    // Looked up like a call: the class, then its superclasses.
    std::optional<RuntimeMethodInfo> methodInfo(const std::string& className, const std::string& selector,
                                                bool isClassMethod) const;
    bool respondsToSelector(const std::string& className, const std::string& selector, bool isClassMethod) const {
        return methodInfo(className, selector, isClassMethod).has_value();
    }
    // The class's own selectors (not inherited), class methods first, each group by selector.
    std::vector<RuntimeMethodInfo> methods(const std::string& className) const;

    // Forgets a class and its selectors (tests).
    void removeClass(const std::string& className);

    // "name" -> "setName:".
    static std::string setterSelector(const std::string& propertyName);

    ObjectRuntime() = default;
    ObjectRuntime(const ObjectRuntime&) = delete;
    ObjectRuntime& operator=(const ObjectRuntime&) = delete;

private:
    struct Method {
        RuntimeMethodInfo info;
        ClassImplementation classImplementation;
        InstanceImplementation instanceImplementation;
    };
    struct ClassEntry {
        std::string superclassName;
        std::map<std::string, Method> classMethods;
        std::map<std::string, Method> instanceMethods;
    };

    Result<RuntimeValue> sendToInstance(const std::shared_ptr<NSObject>& receiver, const std::string& selector,
                                        const Arguments& arguments) const;
    static NSError receiverTypeError(const std::string& className, const std::string& selector,
                                     const std::shared_ptr<NSObject>& receiver);
    // Finds the method under the class or a superclass; null with `classFound` telling why.
    const Method* findLocked(const std::string& className, const std::string& selector, bool isClassMethod,
                             bool& classFound) const;
    void addMethod(const std::string& className, const std::string& selector, bool isClassMethod,
                   std::vector<RuntimeParameter> parameters, ClassImplementation classImplementation,
                   InstanceImplementation instanceImplementation, const std::string& category);

    mutable std::shared_mutex mutex_;
    std::map<std::string, ClassEntry> classes_;
};

}  // namespace platform
