#pragma once
// The content server's origin (https, a host, an optional port; no path), fixed at build
// time by the CMake setting CONTENT_SERVER_ORIGIN. Library-internal: tests point it at a
// loopback server with the setter, which refuses anything but an https origin.
#include <string>
#include <string_view>

#include "Platform/Foundation/URL.h"

namespace halcet {

// "https://" followed by a host (letters, digits, "." and "-") and an optional ":port"
// (1 to 65535), and nothing else.
bool isValidContentServerOrigin(std::string_view text);

platform::URL contentServerOrigin();

// Returns false and keeps the previous value when `text` is not a valid origin.
bool setContentServerOrigin(std::string_view text);
// Back to the build's setting.
void resetContentServerOrigin();

}  // namespace halcet
