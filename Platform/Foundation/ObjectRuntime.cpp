/*
 * Keeps a table of classes by name, each with a superclass name and separate class and instance
 * methods, and calls those methods by selector. Registration changes the table under an exclusive
 * lock. A call searches from the named class up through its superclasses under a shared lock,
 * copies the method it finds, releases the lock, checks the arguments and then runs the
 * implementation. An unknown class or selector, bad arguments and an exception from the
 * implementation come back as error values with distinct codes.
 */
#include "Platform/Foundation/ObjectRuntime.h"

#include <cctype>
#include <exception>
#include <mutex>
#include <set>

namespace platform {

namespace {

std::string methodName(bool isClassMethod, const std::string& className, const std::string& selector) {
    return std::string(isClassMethod ? "+[" : "-[") + className + " " + selector + "]";
}

NSError runtimeError(ObjectRuntimeErrorCode code, std::string description) {
    return NSError(ObjectRuntimeErrorDomain, code, std::move(description));
}

// "NSBundle(Language)" -> {"NSBundle", "Language"}; other names stay whole.
std::pair<std::string, std::string> splitCategory(const std::string& name) {
    const auto open = name.find('(');
    // A split needs text before the parenthesis and a closing one at the very end, so "(Language)"
    // and "NSBundle(Language" stay whole. An empty name stops at the first test, before back() is
    // reached.
    if (open == std::string::npos || open == 0 || name.back() != ')') return {name, {}};
    // For "NSBundle(Language)", open is 8 and the size 18, so the category is 18 - 8 - 2 = 8
    // characters long.
    return {name.substr(0, open), name.substr(open + 1, name.size() - open - 2)};
}

}  // namespace

std::shared_ptr<ObjectRuntime> ObjectRuntime::shared() {
    // The owning pointer is itself allocated and never deleted, so the runtime stays usable during
    // static destruction.
    static auto* runtime = new std::shared_ptr<ObjectRuntime>(std::make_shared<ObjectRuntime>());
    return *runtime;
}

std::shared_ptr<ObjectRuntime> ObjectRuntime::make() { return std::make_shared<ObjectRuntime>(); }

std::string ObjectRuntime::setterSelector(const std::string& propertyName) {
    std::string selector = "set" + propertyName + ":";
    // Index 3 is the first character after "set": "volume" becomes "setVolume:". The cast matters
    // because toupper is undefined for negative char values. An empty name gives "set:".
    if (!propertyName.empty()) selector[3] = static_cast<char>(std::toupper(static_cast<unsigned char>(selector[3])));
    return selector;
}

// Returns false, with the table unchanged, when the link would close a cycle. Registering a class
// again keeps its methods.
bool ObjectRuntime::registerClass(const std::string& className, const std::string& superclassName) {
    std::unique_lock lock(mutex_);
    if (!superclassName.empty()) {
        // Refuse a link that would make the class its own ancestor.
        for (std::string ancestor = superclassName; !ancestor.empty();) {
            // With A under B already registered, putting B under A walks from A to B and is
            // refused here. The walk ends at a root or an unregistered name.
            if (ancestor == className) return false;
            auto found = classes_.find(ancestor);
            ancestor = found == classes_.end() ? std::string() : found->second.superclassName;
        }
        // Gives a superclass not registered yet an empty entry, so it counts as existing. This
        // comes after the cycle check so that a refusal adds nothing.
        classes_[superclassName];
    }
    auto& entry = classes_[className];
    // An empty superclass name leaves an earlier link in place rather than clearing it.
    if (!superclassName.empty()) entry.superclassName = superclassName;
    return true;
}

void ObjectRuntime::registerClassMethod(const std::string& className, const std::string& selector,
                                        std::vector<RuntimeParameter> parameters, ClassImplementation implementation,
                                        const std::string& category) {
    // The empty argument is the instance implementation; a class method is stored in the class
    // table, from which callClassMethod takes its calls.
    addMethod(className, selector, true, std::move(parameters), std::move(implementation), {}, category);
}

void ObjectRuntime::registerInstanceMethod(const std::string& className, const std::string& selector,
                                           std::vector<RuntimeParameter> parameters,
                                           InstanceImplementation implementation, const std::string& category) {
    addMethod(className, selector, false, std::move(parameters), {}, std::move(implementation), category);
}

void ObjectRuntime::addMethod(const std::string& className, const std::string& selector, bool isClassMethod,
                              std::vector<RuntimeParameter> parameters, ClassImplementation classImplementation,
                              InstanceImplementation instanceImplementation, const std::string& category) {
    auto [baseName, namedCategory] = splitCategory(className);
    Method method;
    method.info.className = baseName;
    method.info.selector = selector;
    method.info.isClassMethod = isClassMethod;
    method.info.parameters = std::move(parameters);
    // An explicit category wins over the one in the name: "NSBundle(Language)" with category
    // "Other" is recorded as "Other", still under NSBundle.
    method.info.category = category.empty() ? namedCategory : category;
    method.classImplementation = std::move(classImplementation);
    method.instanceImplementation = std::move(instanceImplementation);

    Method replaced;  // an earlier registration dies outside the lock
    std::unique_lock lock(mutex_);
    // Creates the class if needed, so methods may be registered before registerClass sets the
    // superclass.
    auto& entry = classes_[baseName];
    auto& table = isClassMethod ? entry.classMethods : entry.instanceMethods;
    // Categories share one table per class, so a later registration of the same selector replaces
    // the earlier one whatever its category.
    auto& slot = table[selector];
    replaced = std::move(slot);
    slot = std::move(method);
}

// The caller must hold the mutex, and the pointer returned is valid just as long as it does, since
// it points into the table. A null result with classFound true means the class is known but
// neither it nor its ancestors have the selector.
const ObjectRuntime::Method* ObjectRuntime::findLocked(const std::string& className, const std::string& selector,
                                                       bool isClassMethod, bool& classFound) const {
    classFound = false;
    std::set<std::string> visited;  // guards against a cycle however it arose
    for (std::string current = className; !current.empty() && visited.insert(current).second;) {
        auto found = classes_.find(current);
        if (found == classes_.end()) break;
        // Settled by the first round: an unknown starting class breaks out above with false, while
        // a gap further up leaves it true.
        classFound = true;
        const auto& table = isClassMethod ? found->second.classMethods : found->second.instanceMethods;
        // The nearest class wins, so a subclass method hides one with the same selector further
        // up.
        if (auto method = table.find(selector); method != table.end()) return &method->second;
        current = found->second.superclassName;
    }
    return nullptr;
}

namespace {

std::optional<NSError> checkArguments(const RuntimeMethodInfo& info, const std::string& calledClass,
                                      const std::vector<RuntimeValue>& arguments) {
    const std::string name = methodName(info.isClassMethod, calledClass, info.selector);
    // The count is compared first, which keeps the indexing of the parameters below in range.
    if (arguments.size() != info.parameters.size())
        return runtimeError(ObjectRuntimeErrorWrongArgumentCount,
                            name + ": expected " + std::to_string(info.parameters.size()) + " argument(s), got " +
                                std::to_string(arguments.size()));
    for (size_t i = 0; i < arguments.size(); ++i) {
        const auto& parameter = info.parameters[i];
        if (parameter.accepts(arguments[i])) continue;
        // Reports the first mismatch, counting from 1: index 0 is "argument 1". The name shows the
        // class the caller used, even for an inherited method.
        return runtimeError(ObjectRuntimeErrorWrongArgumentKind,
                            name + ": argument " + std::to_string(i + 1) + " is " +
                                runtimeKindName(arguments[i].kind()) + ", expected " +
                                runtimeKindName(parameter.kind) + (parameter.nullable ? " or null" : ""));
    }
    return std::nullopt;
}

// Turns an exception from an implementation into an error result, so none passes through to the
// caller. The call's own result, success or error, is returned as it is.
template <typename Call>
Result<RuntimeValue> guarded(const std::string& name, Call&& call) {
    try {
        return call();
    } catch (const std::exception& error) {
        return runtimeError(ObjectRuntimeErrorImplementationFailed, name + ": " + error.what());
    } catch (...) {
        return runtimeError(ObjectRuntimeErrorImplementationFailed, name + ": failed");
    }
}

}  // namespace

Result<RuntimeValue> ObjectRuntime::callClassMethod(const std::string& className, const std::string& selector,
                                                    const Arguments& arguments) const {
    Method method;
    {
        std::shared_lock lock(mutex_);
        bool classFound = false;
        const Method* found = findLocked(className, selector, true, classFound);
        // Tested before the selector, because the method pointer is null in both cases and the two
        // errors have different codes.
        if (!classFound) return runtimeError(ObjectRuntimeErrorUnknownClass, "unknown class \"" + className + "\"");
        if (!found)
            return runtimeError(ObjectRuntimeErrorUnknownSelector,
                                methodName(true, className, selector) + ": unrecognized selector sent to class");
        method = *found;  // called without the lock: the implementation may use the runtime
    }
    if (auto error = checkArguments(method.info, className, arguments)) return *error;
    return guarded(methodName(true, className, selector), [&] { return method.classImplementation(arguments); });
}

Result<RuntimeValue> ObjectRuntime::sendToInstance(const std::shared_ptr<NSObject>& receiver,
                                                   const std::string& selector, const Arguments& arguments) const {
    if (!receiver)
        return runtimeError(ObjectRuntimeErrorInvalidReceiver, "-[(null) " + selector + "]: no receiver");
    // The class is the one the receiver reports through its virtual className(), so that name must
    // be registered. It is asked before the lock is taken, leaving an override free to use the
    // runtime.
    const std::string className = receiver->className();
    Method method;
    {
        std::shared_lock lock(mutex_);
        bool classFound = false;
        const Method* found = findLocked(className, selector, false, classFound);
        if (!classFound) return runtimeError(ObjectRuntimeErrorUnknownClass, "unknown class \"" + className + "\"");
        if (!found)
            return runtimeError(ObjectRuntimeErrorUnknownSelector,
                                methodName(false, className, selector) + ": unrecognized selector sent to instance");
        // The copy keeps the implementation alive and unchanged if another thread replaces the
        // method or removes the class during the call.
        method = *found;
    }
    if (auto error = checkArguments(method.info, className, arguments)) return *error;
    return guarded(methodName(false, className, selector),
                   [&] { return method.instanceImplementation(receiver, arguments); });
}

Result<RuntimeValue> ObjectRuntime::callInstanceMethod(const RuntimeValue& receiver, const std::string& selector,
                                                       const Arguments& arguments) const {
    auto object = receiver.objectValue();
    // Stops a value that holds no object here, where its kind can still be named in the error;
    // sendToInstance sees a bare pointer.
    if (!object)
        return runtimeError(ObjectRuntimeErrorInvalidReceiver, "-[? " + selector + "]: receiver is " +
                                                                   runtimeKindName(receiver.kind()) + ", not an object");
    return sendToInstance(object, selector, arguments);
}

// Builds text such as "-[Foo bar]: receiver <NSObject> is not of the registered type"; a null
// receiver shows as <null>.
NSError ObjectRuntime::receiverTypeError(const std::string& className, const std::string& selector,
                                         const std::shared_ptr<NSObject>& receiver) {
    return runtimeError(ObjectRuntimeErrorInvalidReceiver, methodName(false, className, selector) + ": receiver <" +
                                                               (receiver ? receiver->className() : "null") +
                                                               "> is not of the registered type");
}

bool ObjectRuntime::classExists(const std::string& className) const {
    std::shared_lock lock(mutex_);
    // Also true for classes that came into being as a superclass or through a method registration.
    return classes_.count(className) != 0;
}

std::optional<std::string> ObjectRuntime::superclassName(const std::string& className) const {
    std::shared_lock lock(mutex_);
    auto found = classes_.find(className);
    // A root class and an unknown class give the same empty answer; classExists tells them apart.
    if (found == classes_.end() || found->second.superclassName.empty()) return std::nullopt;
    return found->second.superclassName;
}

std::optional<RuntimeMethodInfo> ObjectRuntime::methodInfo(const std::string& className, const std::string& selector,
                                                           bool isClassMethod) const {
    std::shared_lock lock(mutex_);
    bool classFound = false;
    // The search includes superclasses, so className in the result may name an ancestor. The info
    // is copied out before the lock is released.
    if (const Method* found = findLocked(className, selector, isClassMethod, classFound)) return found->info;
    return std::nullopt;
}

std::vector<RuntimeMethodInfo> ObjectRuntime::methods(const std::string& className) const {
    std::shared_lock lock(mutex_);
    std::vector<RuntimeMethodInfo> list;
    auto found = classes_.find(className);
    if (found == classes_.end()) return list;
    // Lists the class's own methods, class methods first; unlike methodInfo it does not include
    // inherited ones.
    for (const auto& [selector, method] : found->second.classMethods) list.push_back(method.info);
    for (const auto& [selector, method] : found->second.instanceMethods) list.push_back(method.info);
    return list;
}

void ObjectRuntime::removeClass(const std::string& className) {
    // Declared before the lock so that it is destroyed after the unlock: destructors of objects
    // captured by the implementations may then use the runtime.
    ClassEntry removed;
    std::unique_lock lock(mutex_);
    auto found = classes_.find(className);
    if (found == classes_.end()) return;
    removed = std::move(found->second);
    // Subclasses keep their link to the removed name. Look-ups from them stop at the gap until the
    // class is registered again.
    classes_.erase(found);
}

}  // namespace platform
