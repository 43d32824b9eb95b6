#pragma once
// What the provider hands back for a successful target: the status, the final response,
// the downloaded file (download tasks) or the body (plain tasks).
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Foundation/URL.h"
#include "Platform/Networking/HTTPResponse.h"

namespace platform {

struct TargetResponse {
    int64_t statusCode = 0;
    HTTPResponse response;
    std::optional<URL> fileURL;  // download tasks: where the file was placed
    std::string data;            // plain tasks: the body
};

}  // namespace platform
