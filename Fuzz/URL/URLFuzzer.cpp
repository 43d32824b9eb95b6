// URL text from outside (configuration, servers): parsing, then appending a path component.
// Input: the URL text, a newline, the component. A parsed URL reads back the same from its
// own text, and so does the URL with the component appended, which keeps the base's scheme,
// authority, query and fragment.
#include <cstdint>
#include <string_view>

#include "Fuzz/FuzzCheck.h"
#include "Platform/Foundation/URL.h"

namespace {

using platform::URL;

bool sameParts(const URL& a, const URL& b) {
    return a.absoluteString() == b.absoluteString() && a.scheme() == b.scheme() && a.host() == b.host() &&
           a.port() == b.port() && a.encodedPath() == b.encodedPath() && a.query() == b.query() &&
           a.fragment() == b.fragment();
}

void expectReadsBack(const URL& url) {
    auto again = URL::make(url.absoluteString());
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(sameParts(*again, url));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string_view text = input.substr(0, newline);
    const std::string_view component = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

    auto url = URL::make(text);
    if (!url) return 0;
    FUZZ_CHECK(url->absoluteString() == text);
    expectReadsBack(*url);

    const URL appended = url->appendingPathComponent(component);
    expectReadsBack(appended);
    FUZZ_CHECK(appended.scheme() == url->scheme() && appended.host() == url->host() && appended.port() == url->port());
    FUZZ_CHECK(appended.query() == url->query() && appended.fragment() == url->fragment());
    if (!component.empty() && component.find('/') == std::string_view::npos)
        FUZZ_CHECK(appended.lastPathComponent() == component);
    return 0;
}
