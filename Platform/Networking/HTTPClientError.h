#pragma once
// The errors of the HTTP client: domain "NSURLErrorDomain", one code per kind of failure.
// Descriptions are one line and name the URL without its query or fragment.
#include <cstdint>
#include <string>

#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/URL.h"

namespace platform {

enum class HTTPClientErrorCode : int64_t {
    cancelled = -999,
    invalidURL = -1000,       // not an absolute http or https URL with a host
    transport = -1005,        // connection, TLS, time-out, truncated or cut-off body
    redirectRefused = -1007,  // too many, or to a refused scheme
    statusRefused = -1011,    // the final status failed the validation
    badResponse = -1017,      // what came back is not an HTTP response (status line unreadable)
    storingFile = -3000,      // writing the body or placing the file failed
    tooLarge = -1103,         // the body is over the request's maximum
};

NSError makeHTTPClientError(HTTPClientErrorCode code, const URL& url, const std::string& detail);

inline bool isHTTPClientError(const NSError& error, HTTPClientErrorCode code) {
    return error.domain() == NSURLErrorDomain && error.code() == static_cast<int64_t>(code);
}

}  // namespace platform
