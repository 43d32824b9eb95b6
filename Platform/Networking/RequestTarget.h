#pragma once
// A request described as a value: where (base URL and path), how (method, headers), what
// to do with the body (task) and which statuses count as success.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Foundation/URL.h"
#include "Platform/Networking/HTTPMethod.h"
#include "Platform/Networking/TargetTask.h"
#include "Platform/Networking/ValidationType.h"

namespace platform {

class RequestTarget {
public:
    virtual ~RequestTarget() = default;

    virtual URL baseURL() const = 0;
    virtual std::string path() const = 0;
    virtual HTTPMethod method() const = 0;
    // Sample bodies for stubbing; the provider never stubs.
    virtual std::string sampleData() const { return {}; }
    virtual TargetTask task() const = 0;
    virtual std::optional<std::vector<std::pair<std::string, std::string>>> headers() const { return std::nullopt; }
    virtual ValidationType validation() const { return ValidationType::none; }
};

// The URL a target requests: the base URL itself when the path is empty (so its query
// stays), else the base URL with the path appended as a path component.
URL endpointURL(const RequestTarget& target);

}  // namespace platform
