/*
 * Keeps one process-wide bundle from which localised resources are read. Changing the language
 * resolves a folder of the main bundle and stores it; reading returns the stored bundle, or fills
 * an empty slot with the main one. Both go through a single mutex-guarded holder, and the runtime
 * methods forward to the same functions.
 */
#include "Core/Extension/NSBundle/NSBundleLanguage.h"

#include <mutex>

#include "Platform/Foundation/ObjectRuntime.h"

namespace dorrik {
namespace {

using platform::Bundle;
using platform::ObjectRuntime;
using platform::Result;
using platform::RuntimeKind;
using platform::RuntimeValue;

struct CurrentBundle {
    std::mutex mutex;
    std::shared_ptr<Bundle> bundle;
};

// Never deleted, so it stays usable while other static objects are destroyed at exit.
CurrentBundle& currBundle() {
    static auto* current = new CurrentBundle();
    return *current;
}

bool isSingleComponent(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

std::shared_ptr<Bundle> getCurrentBundle() {
    auto& current = currBundle();
    std::lock_guard<std::mutex> lock(current.mutex);
    if (!current.bundle) current.bundle = Bundle::main();
    return current.bundle;
}

void changeCurrentBundle(const std::string& name) {
    auto main = Bundle::main();
    std::shared_ptr<Bundle> chosen;
    // The name becomes part of a path: "fr" looks for fr.lproj, while "../fr" is turned away
    // before any lookup.
    if (isSingleComponent(name)) {
        if (auto path = main->pathForResource(name, "lproj")) chosen = Bundle::make(*path);
    }
    if (!chosen) chosen = main;
    auto& current = currBundle();
    // Locked only for the swap; the lookup above runs without holding up readers.
    std::lock_guard<std::mutex> lock(current.mutex);
    current.bundle = std::move(chosen);
}

void registerNSBundleLanguageCategory(ObjectRuntime& runtime) {
    runtime.registerClassMethod(
        "NSBundle", "getCurrentBundle", {},
        [](const ObjectRuntime::Arguments&) -> Result<RuntimeValue> { return RuntimeValue(getCurrentBundle()); },
        "Language");
    runtime.registerClassMethod(
        "NSBundle", "changeCurrentBundle:", {RuntimeKind::string},
        [](const ObjectRuntime::Arguments& arguments) -> Result<RuntimeValue> {
            changeCurrentBundle(*arguments[0].stringValue());
            return RuntimeValue();
        },
        "Language");
}

namespace detail {
void resetCurrentBundle() {
    auto& current = currBundle();
    std::lock_guard<std::mutex> lock(current.mutex);
    current.bundle.reset();
}
}  // namespace detail

}  // namespace dorrik
