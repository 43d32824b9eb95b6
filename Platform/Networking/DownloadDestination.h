#pragma once
// Where a finished download goes: the callback gets the temporary file and the response
// and answers with the destination URL and the placement options.
#include <functional>

#include "Platform/Foundation/URL.h"
#include "Platform/Networking/DownloadOptions.h"
#include "Platform/Networking/HTTPResponse.h"

namespace platform {

struct DownloadDestination {
    URL destinationURL;
    DownloadOptions options;
};

using DownloadDestinationFunction =
    std::function<DownloadDestination(const URL& temporaryURL, const HTTPResponse& response)>;

}  // namespace platform
