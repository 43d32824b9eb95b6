/*
 * Joins a target's base URL and path, leaving the base untouched without one.
 */
#include "Platform/Networking/RequestTarget.h"

namespace platform {

URL endpointURL(const RequestTarget& target) {
    const std::string path = target.path();
    if (path.empty()) return target.baseURL();
    return target.baseURL().appendingPathComponent(path);
}

}  // namespace platform
