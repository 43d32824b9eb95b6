#pragma once
// A URL value: strict parsing of URI references, file URLs made from paths, and the path
// arithmetic the libraries use. The text is kept exactly as parsed; nothing is resolved.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class URL {
public:
    // The empty URL: a placeholder only (absoluteString() is ""); make() never gives it.
    URL() = default;

    // Strict parsing of a URI reference: refuses space, control and non-ASCII bytes,
    // `"` `<` `>` `\` `^` backtick `{` `|` `}`, a "%" not followed by two hex digits and
    // any text that breaks the grammar (bad scheme, "[" outside a host, a port that is not
    // a number up to 65535, a second "#"). Never encodes anything itself. The empty text
    // gives none. Relative references parse too (scheme() is then "").
    static std::optional<URL> make(std::string_view text);

    // A "file://" URL for a path. A relative path is taken against the current folder.
    // The one-argument form adds a trailing "/" when the path names an existing folder;
    // the two-argument form adds it when `isDirectory` is true. Characters outside the
    // unreserved set, the sub-delimiters, ":", "@" and "/" are percent-encoded (UTF-8).
    static URL fileURLWithPath(std::string_view path);
    static URL fileURLWithPath(std::string_view path, bool isDirectory);

    // The whole text, encoded.
    std::string absoluteString() const;
    // The text without its query and fragment, for error descriptions and log lines.
    std::string stringWithoutQueryAndFragment() const;

    // The percent-decoded path; trailing "/" removed unless the path is just "/".
    // ".." components are kept as they are.
    std::string path() const;
    // The path as written (still encoded, trailing "/" kept).
    const std::string& encodedPath() const { return path_; }

    // As written ("" when absent); isFileURL compares the scheme case-insensitively.
    const std::string& scheme() const { return scheme_; }
    // The host, percent-decoded ("" when absent); IPv6 literals keep their brackets.
    std::string host() const;
    std::optional<int> port() const { return port_; }
    // Still encoded; none when the text has no "?" (respectively "#").
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }
    bool isFileURL() const;
    bool hasDirectoryPath() const { return !path_.empty() && path_.back() == '/'; }

    // Appends `component` to the path, keeping query and fragment. A "/" is inserted only
    // when the path does not end with one and the component does not begin with one; when
    // both have one, the component's leading slashes are dropped, so an absolute-looking
    // component stays under the base. The component is percent-encoded as UTF-8 %XX except
    // for the unreserved characters, the sub-delimiters, ":", "@" and "/" (so a "/"
    // separates components, and space, "%", "?" and "#" are encoded). ".." stays literal.
    URL appendingPathComponent(std::string_view component) const;
    // Removes the last component (trailing slashes first), leaving a trailing "/".
    URL deletingLastPathComponent() const;
    // The decoded last component ("/" for the root path, "" for an empty path).
    std::string lastPathComponent() const;
    // The text after the last "." of the last component; "" when there is none or the
    // only dot starts the name.
    std::string pathExtension() const;

    bool operator==(const URL& other) const { return absoluteString() == other.absoluteString(); }
    bool operator!=(const URL& other) const { return !(*this == other); }

    // Percent-encodes `text` as a path would be (see appendingPathComponent).
    static std::string percentEncodePath(std::string_view text);
    // Decodes %XX escapes; invalid escapes are kept as they are.
    static std::string percentDecode(std::string_view text);

private:
    std::string scheme_;
    std::optional<std::string> authority_;  // raw, between "//" and the path
    std::string host_;                      // raw (still encoded)
    std::optional<int> port_;
    std::string path_;                      // raw (still encoded)
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

}  // namespace platform

template <>
struct std::hash<platform::URL> {
    std::size_t operator()(const platform::URL& url) const noexcept {
        return std::hash<std::string>()(url.absoluteString());
    }
};
