#pragma once
// One download: what to fetch, where the file goes and who hears about it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Networking/DownloadDestination.h"
#include "Platform/Networking/DownloadResponse.h"
#include "Platform/Networking/ValidationType.h"

namespace platform {

struct DownloadRequest {
    URL url;
    std::string method = "GET";
    // Sent as given; the client adds no field of its own (no user agent, no Accept,
    // no Accept-Encoding).
    std::vector<std::pair<std::string, std::string>> headers;
    // Called once, on the client's worker, after transport success and validation. Without
    // one the file stays at its temporary URL, which is reported as the destination.
    DownloadDestinationFunction destination;
    // Fraction received, within [0, 1], never decreasing; 0 when the length is unknown.
    // Posted to the callback queue, only before the completion: in steps of at least half a
    // percent and at the end, at most one post waiting at a time (it tells the newest value).
    std::function<void(double)> progress;
    // Where progress and completion run; null means the client's default queue.
    std::shared_ptr<DispatchQueue> callbackQueue;
    ValidationType validation = ValidationType::none;
    // Bodies over this many bytes fail as too large.
    std::optional<int64_t> maximumBodySize;
    // Posted exactly once to the callback queue; never inside the call that starts it.
    std::function<void(const DownloadResponse&)> completion;
};

}  // namespace platform
