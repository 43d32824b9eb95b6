/*
 * Splits URI text into raw, still-encoded parts and joins them again. make() first checks each
 * byte and "%" escape, then cuts off fragment, query, scheme and authority in that order, which
 * leaves the path; its later character checks can skip "%" because of that first pass. File URLs
 * do not go through make(): their path is encoded and the parts are set directly. The path
 * functions return decoded text or a changed copy, and no method here alters the object it is
 * called on.
 */
#include "Platform/Foundation/URL.h"

#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace platform {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
// strchr also finds the terminator of the set, so without the first test a NUL would count as a
// sub-delimiter and percentEncodePath() would leave it unescaped.
bool isSubDelim(char c) { return c != '\0' && std::strchr("!$&'()*+,;=", c) != nullptr; }
bool isPathChar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@' || c == '/'; }

// Callers must check with isHex() first; the last line takes whatever is left to be "A" to "F".
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Every character of `text` is in the class or is part of a %XX escape (checked earlier).
template <typename Allowed>
bool onlyOf(std::string_view text, Allowed allowed) {
    for (char c : text)
        if (c != '%' && !allowed(c)) return false;
    return true;
}

bool validScheme(std::string_view text) {
    if (text.empty() || !isAlpha(text.front())) return false;
    for (char c : text)
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// Takes the text between the brackets. The "v" form needs at least one hex digit before the dot
// and one character after it, so "v1.x" passes while "v.x" and "v1." fail. Anything else must be
// an IPv6 address, as judged by inet_pton.
bool validIPLiteral(std::string_view inside) {
    if (inside.empty()) return false;
    if (inside.front() == 'v' || inside.front() == 'V') {
        size_t dot = inside.find('.');
        if (dot == std::string_view::npos || dot < 2 || dot + 1 == inside.size()) return false;
        for (size_t i = 1; i < dot; ++i)
            if (!isHex(inside[i])) return false;
        for (size_t i = dot + 1; i < inside.size(); ++i) {
            char c = inside[i];
            if (!isUnreserved(c) && !isSubDelim(c) && c != ':') return false;
        }
        return true;
    }
    // inet_pton needs a terminated string, which a string_view does not promise.
    std::string address(inside);
    unsigned char buffer[16];
    return ::inet_pton(AF_INET6, address.c_str(), buffer) == 1;
}

std::string currentFolder() {
    std::string buffer(4096, '\0');
    // The fallback covers a failed getcwd, for example when the path does not fit the buffer, and
    // keeps the result non-empty, which the two-argument fileURLWithPath() needs when it calls
    // back().
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

}  // namespace

std::optional<URL> URL::make(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte <= 0x20 || byte >= 0x7f) return std::nullopt;
        if (std::strchr("\"<>\\^`{|}", static_cast<char>(byte)) != nullptr) return std::nullopt;
        if (byte == '%') {
            // Both digits must lie inside the text: "a%4" has size 3 with "%" at 1, and 3 >= 3
            // refuses it.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
            i += 2;
        }
    }

    URL url;
    std::string_view rest = text;
    auto queryOrFragmentChar = [](char c) { return isPathChar(c) || c == '?'; };
    // The fragment is cut off first because it may itself hold "?", ":" and "/". In "a#b?c" the
    // fragment is "b?c" and there is no query.
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
        std::string_view fragment = rest.substr(hash + 1);
        if (!onlyOf(fragment, queryOrFragmentChar)) return std::nullopt;
        // Set even when empty, so "a#" and "a" stay different and absoluteString() gives back each
        // as it was.
        url.fragment_ = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    if (size_t question = rest.find('?'); question != std::string_view::npos) {
        std::string_view query = rest.substr(question + 1);
        if (!onlyOf(query, queryOrFragmentChar)) return std::nullopt;
        url.query_ = std::string(query);
        rest = rest.substr(0, question);
    }

    // A ":" before the first "/" ends a scheme; a relative path may not have one there.
    size_t colon = rest.find(':');
    // Without a "/" find() gives npos, the largest value, so "mailto:x" passes this test. In
    // "a/b:c" the colon comes later and stays in the path.
    if (colon != std::string_view::npos && colon < rest.find('/')) {
        std::string_view scheme = rest.substr(0, colon);
        if (!validScheme(scheme)) return std::nullopt;
        url.scheme_ = std::string(scheme);
        rest = rest.substr(colon + 1);
    }

    if (rest.substr(0, 2) == "//") {
        rest = rest.substr(2);
        size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);

        std::string_view hostPort = authority;
        // The first "@" ends the user info. A second one lands in the host or port and is refused
        // there.
        if (size_t at = authority.find('@'); at != std::string_view::npos) {
            std::string_view userInfo = authority.substr(0, at);
            auto userInfoChar = [](char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; };
            if (!onlyOf(userInfo, userInfoChar)) return std::nullopt;
            hostPort = authority.substr(at + 1);
        }
        std::string_view host, port;
        bool hasPort = false;
        if (!hostPort.empty() && hostPort.front() == '[') {
            size_t close = hostPort.find(']');
            // In "[::1]:80" the bracket closes at 4, so "::1" is checked, "[::1]" becomes the host
            // and ":80" is left for the port.
            if (close == std::string_view::npos || !validIPLiteral(hostPort.substr(1, close - 1))) return std::nullopt;
            host = hostPort.substr(0, close + 1);
            std::string_view after = hostPort.substr(close + 1);
            if (!after.empty()) {
                if (after.front() != ':') return std::nullopt;
                hasPort = true;
                port = after.substr(1);
            }
        } else {
            size_t portColon = hostPort.find(':');
            host = hostPort.substr(0, portColon);
            if (portColon != std::string_view::npos) {
                hasPort = true;
                port = hostPort.substr(portColon + 1);
            }
            auto hostChar = [](char c) { return isUnreserved(c) || isSubDelim(c); };
            if (!onlyOf(host, hostChar)) return std::nullopt;
        }
        // "host:" is accepted with no port number; its colon survives in authority_, so the text
        // still reads back unchanged.
        if (hasPort && !port.empty()) {
            // At most five digits keep value below 100000, so it cannot overflow before the range
            // test. Leading zeros count towards the five.
            if (port.size() > 5) return std::nullopt;
            int value = 0;
            for (char c : port) {
                if (!isDigit(c)) return std::nullopt;
                value = value * 10 + (c - '0');
            }
            if (value > 65535) return std::nullopt;
            url.port_ = value;
        }
        url.authority_ = std::string(authority);
        url.host_ = std::string(host);
    }

    if (!onlyOf(rest, isPathChar)) return std::nullopt;
    url.path_ = std::string(rest);
    return url;
}

URL URL::fileURLWithPath(std::string_view path) {
    std::string absolute(path);
    if (absolute.empty() || absolute.front() != '/') absolute = currentFolder() + "/" + absolute;
    struct stat info {};
    // stat() stops at the first NUL and would test a shorter path than the one given, so such text
    // is not looked up. A path that does not exist or cannot be examined counts as no folder and
    // is not an error.
    bool folder = absolute.find('\0') == std::string::npos && ::stat(absolute.c_str(), &info) == 0 &&
                  S_ISDIR(info.st_mode);
    return fileURLWithPath(absolute, folder);
}

URL URL::fileURLWithPath(std::string_view path, bool isDirectory) {
    std::string absolute(path);
    if (absolute.empty() || absolute.front() != '/') {
        std::string folder = currentFolder();
        absolute = folder + (folder.back() == '/' ? "" : "/") + absolute;
    }
    if (isDirectory && absolute.back() != '/') absolute += '/';
    URL url;
    url.scheme_ = "file";
    url.authority_ = std::string();
    url.path_ = percentEncodePath(absolute);
    return url;
}

std::string URL::absoluteString() const {
    std::string text = stringWithoutQueryAndFragment();
    if (query_) text += "?" + *query_;
    if (fragment_) text += "#" + *fragment_;
    return text;
}

std::string URL::stringWithoutQueryAndFragment() const {
    std::string text;
    if (!scheme_.empty()) text += scheme_ + ":";
    if (authority_) text += "//" + *authority_;
    text += path_;
    return text;
}

std::string URL::path() const {
    std::string decoded = percentDecode(path_);
    while (decoded.size() > 1 && decoded.back() == '/') decoded.pop_back();
    return decoded;
}

std::string URL::host() const { return percentDecode(host_); }

bool URL::isFileURL() const {
    if (scheme_.size() != 4) return false;
    std::string lower;
    // Lowers ASCII letters by hand, which keeps the result independent of the process locale.
    for (char c : scheme_) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "file";
}

URL URL::appendingPathComponent(std::string_view component) const {
    if (component.empty()) return *this;
    std::string encoded = percentEncodePath(component);
    URL result = *this;
    bool baseEndsWithSlash = !path_.empty() && path_.back() == '/';
    // "/a/" with "//b" gives "/a/b". A component of slashes alone is erased whole and leaves the
    // path as it was.
    if (baseEndsWithSlash) {
        size_t first = encoded.find_first_not_of('/');
        encoded.erase(0, first == std::string::npos ? encoded.size() : first);
        result.path_ = path_ + encoded;
    } else if (encoded.front() == '/') {
        result.path_ = path_ + encoded;
    } else {
        result.path_ = path_ + "/" + encoded;
    }
    // Without an authority a path may not start with "//" (it would read back as one).
    if (!result.authority_ && result.path_.rfind("//", 0) == 0) {
        // Leaves exactly one slash: in "//b" the first other character is at 2, so one character
        // is erased. For a path of slashes alone the size stands in for that position.
        size_t first = result.path_.find_first_not_of('/');
        result.path_.erase(0, (first == std::string::npos ? result.path_.size() : first) - 1);
    }
    return result;
}

// "/a/b/" becomes "/a/", "/a" becomes "/" and a lone "a" becomes "./". An empty path and the root
// come back unchanged, so a loop that climbs upward must stop when the path no longer changes.
URL URL::deletingLastPathComponent() const {
    if (path_.empty()) return *this;
    std::string trimmed = path_;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    URL result = *this;
    if (trimmed == "/") return result;
    size_t slash = trimmed.find_last_of('/');
    result.path_ = slash == std::string::npos ? std::string("./") : trimmed.substr(0, slash + 1);
    return result;
}

std::string URL::lastPathComponent() const {
    // path() has already dropped trailing slashes, so "/a/b/" gives "b" and not empty text.
    std::string decoded = path();
    if (decoded == "/") return decoded;
    size_t slash = decoded.find_last_of('/');
    return slash == std::string::npos ? decoded : decoded.substr(slash + 1);
}

std::string URL::pathExtension() const {
    std::string name = lastPathComponent();
    size_t dot = name.find_last_of('.');
    // "archive.tar.gz" gives "gz", while ".profile" and a name ending in a dot give empty text.
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
    return name.substr(dot + 1);
}

std::string URL::percentEncodePath(std::string_view text) {
    static const char* digits = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        if (isPathChar(c)) {
            encoded += c;
        } else {
            // Made unsigned because a negative char would give a negative table index. Byte 0xC3
            // picks digits 12 and 3 and becomes "%C3".
            auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0xf];
        }
    }
    return encoded;
}

std::string URL::percentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A decoded "%" is not looked at again, so "%2541" gives "%41". The result can hold any
        // byte, NUL included, and need not be valid UTF-8.
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

}  // namespace platform
