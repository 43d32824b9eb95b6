#include "Core/Networking/ContentServerOrigin.h"

#include <mutex>
#include <regex>

#ifndef HALCET_CONTENT_SERVER_ORIGIN
#define HALCET_CONTENT_SERVER_ORIGIN "https://content.invalid"
#endif

namespace halcet {
namespace {

constexpr const char* kFallbackOrigin = "https://content.invalid";

struct OriginState {
    std::mutex mutex;
    platform::URL origin;
};

platform::URL buildOrigin() {
    // CMake has checked the setting; a value that still does not parse falls back to a
    // host that never resolves rather than stopping the program.
    if (isValidContentServerOrigin(HALCET_CONTENT_SERVER_ORIGIN)) {
        if (auto url = platform::URL::make(HALCET_CONTENT_SERVER_ORIGIN)) return *url;
    }
    return platform::URL::make(kFallbackOrigin).value_or(platform::URL());
}

OriginState& state() {
    // Built once, under the language's thread-safe static initialisation, and left on the heap so
    // that it stays usable by code still running at exit.
    static OriginState* instance = [] {
        auto* made = new OriginState();
        made->origin = buildOrigin();
        return made;
    }();
    return *instance;
}

}  // namespace

bool isValidContentServerOrigin(std::string_view text) {
    // Never destroyed: a worker still checking an origin while the process exits must not
    // find the pattern gone.
    static const std::regex& pattern =
        *new std::regex("^https://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:([0-9]{1,5}))?$");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_match(text.begin(), text.end(), match, pattern)) return false;
    if (match[3].matched) {
        const int port = std::stoi(match[3].str());
        if (port < 1 || port > 65535) return false;
    }
    auto url = platform::URL::make(text);
    return url.has_value() && !url->host().empty();
}

platform::URL contentServerOrigin() {
    OriginState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.origin;
}

bool setContentServerOrigin(std::string_view text) {
    if (!isValidContentServerOrigin(text)) return false;
    auto url = platform::URL::make(text);
    if (!url) return false;
    OriginState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.origin = *url;
    return true;
}

void resetContentServerOrigin() {
    OriginState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.origin = buildOrigin();
}

}  // namespace halcet
