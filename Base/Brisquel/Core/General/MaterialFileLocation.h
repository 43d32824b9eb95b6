#pragma once
// Where material files live: the documents folder, and the test every material path passes
// before it names a file there. A path with a ".." component, or one without any name in it,
// would name something outside the root folder (or the root folder itself): such paths are
// never downloaded and never found.
#include <optional>
#include <string_view>

#include "Platform/Foundation/URL.h"

namespace brisquel {

// The user's documents folder as a folder URL; none when it cannot be known.
std::optional<platform::URL> documentsFolderURL();

// True when `text`, split at "/", has a ".." component.
bool hasParentComponent(std::string_view text);

// True when `text` has no ".." component and at least one component that is neither empty
// nor ".".
bool isContainedMaterialPath(std::string_view text);

}  // namespace brisquel
