#pragma once
// A switchable language bundle: the host picks the app's language at run time and reads its
// localised resources from the current bundle instead of the main bundle. Thread-safe.
#include <memory>
#include <string>

#include "Platform/Foundation/Bundle.h"

namespace platform {
class ObjectRuntime;
}

namespace dorrik {

// The current language bundle; the main bundle until a language is chosen.
std::shared_ptr<platform::Bundle> getCurrentBundle();

// Makes the main bundle's "<name>.lproj" folder the current bundle. A name that is not a
// single path component (empty, ".", "..", holding "/" or NUL), or one without such a
// folder, makes the main bundle current.
void changeCurrentBundle(const std::string& name);

// Registers "getCurrentBundle" and "changeCurrentBundle:" as class methods of
// "NSBundle(Language)".
void registerNSBundleLanguageCategory(platform::ObjectRuntime& runtime);

namespace detail {
// Tests: forget the current bundle, as at launch.
void resetCurrentBundle();
}  // namespace detail

}  // namespace dorrik
