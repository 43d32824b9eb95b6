#pragma once
// What a request target asks the provider to do: a plain request (the body is read into
// memory), or a download placed by a destination callback, with an optional size limit.
#include <cstdint>
#include <optional>

#include "Platform/Networking/DownloadDestination.h"

namespace platform {

struct TargetTask {
    enum class Kind { requestPlain, downloadDestination };

    Kind kind = Kind::requestPlain;
    DownloadDestinationFunction destination;  // downloadDestination only
    std::optional<int64_t> maximumSize;

    static TargetTask requestPlain(std::optional<int64_t> maximumSize = std::nullopt) {
        return TargetTask{Kind::requestPlain, nullptr, maximumSize};
    }
    static TargetTask downloadDestination(DownloadDestinationFunction destination,
                                          std::optional<int64_t> maximumSize = std::nullopt) {
        return TargetTask{Kind::downloadDestination, std::move(destination), maximumSize};
    }
};

}  // namespace platform
