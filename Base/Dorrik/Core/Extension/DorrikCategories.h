#pragma once
// The library's additions to platform classes that the host may call by selector. They are
// registered in the process-wide object runtime when the library is loaded, as the
// platform attaches categories; registerRuntimeCategories also fills another registry.
namespace platform {
class ObjectRuntime;
}

namespace dorrik {

// Registers every category of the library in `runtime` (again replaces, so it is harmless).
void registerRuntimeCategories(platform::ObjectRuntime& runtime);

}  // namespace dorrik
