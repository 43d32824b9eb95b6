/*
 * Builds the client's NSError values: a fixed phrase for the code, the shortened URL and an
 * optional detail are joined into one description.
 */
#include "Platform/Networking/HTTPClientError.h"

namespace platform {

namespace {

const char* kindText(HTTPClientErrorCode code) {
    switch (code) {
        case HTTPClientErrorCode::cancelled: return "cancelled";
        case HTTPClientErrorCode::invalidURL: return "invalid or unsupported URL";
        case HTTPClientErrorCode::transport: return "transport failure";
        case HTTPClientErrorCode::redirectRefused: return "redirect refused";
        case HTTPClientErrorCode::statusRefused: return "status refused";
        case HTTPClientErrorCode::badResponse: return "bad response from the server";
        case HTTPClientErrorCode::storingFile: return "could not store the file";
        case HTTPClientErrorCode::tooLarge: return "response too large";
    }
    // Reached only by a value outside the enumerators, such as a cast integer; with no default
    // case, compilers can warn when a new code lacks a phrase.
    return "failure";
}

}  // namespace

NSError makeHTTPClientError(HTTPClientErrorCode code, const URL& url, const std::string& detail) {
    std::string description = std::string("Download of ") + url.stringWithoutQueryAndFragment() +
                              " failed: " + kindText(code);
    if (!detail.empty()) description += " (" + detail + ")";
    // Runs after the detail is appended, so line breaks in it are replaced too; "\r\n" becomes two
    // spaces.
    for (char& c : description) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    // isHTTPClientError compares this same domain and cast value, so tooLarge must arrive as
    // -1103.
    return NSError(NSURLErrorDomain, static_cast<int64_t>(code), description);
}

}  // namespace platform
