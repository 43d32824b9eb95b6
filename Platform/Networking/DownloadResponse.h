#pragma once
// The outcome of one download: the destination URL or the error, and the final response
// whenever one arrived (also when its status was refused or storing the file failed).
#include <optional>

#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Networking/HTTPResponse.h"

namespace platform {

struct DownloadResponse {
    Result<URL> result;
    std::optional<HTTPResponse> response;
};

}  // namespace platform
