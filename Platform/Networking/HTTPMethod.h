#pragma once
// The request method a target asks for.
#include <string>

namespace platform {

enum class HTTPMethod { get };

inline std::string rawValue(HTTPMethod method) {
    switch (method) {
        case HTTPMethod::get: return "GET";
    }
    return "GET";
}

}  // namespace platform
