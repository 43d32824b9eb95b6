/*
 * Checks URL parsing, the joining and removing of path components, file URLs, and equality. Tables
 * pair an input text with the expected parts or with refusal. Two views of a URL run through the
 * tests: absoluteString() keeps the text exactly as given, while path(), host() and
 * lastPathComponent() return percent-decoded text. Parsing accepts only text that is already
 * encoded; appendingPathComponent() and fileURLWithPath() take raw text and encode it themselves.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <unordered_set>

#include "Platform/Foundation/URL.h"

using namespace platform;

namespace {

struct GoodCase {
    const char* text;
    const char* scheme;
    const char* host;
    std::optional<int> port;
    const char* path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

class URLParsesGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(URLParsesGood, ComponentsAndTextRoundTrip) {
    const auto& c = GetParam();
    auto url = URL::make(c.text);
    ASSERT_TRUE(url.has_value()) << c.text;
    // Parsing must not normalize: an upper-case scheme, dot segments and needless escapes such as
    // %7e all stay in the text.
    EXPECT_EQ(url->absoluteString(), c.text);
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->query(), c.query);
    EXPECT_EQ(url->fragment(), c.fragment);
}

INSTANTIATE_TEST_SUITE_P(
    Table, URLParsesGood,
    ::testing::Values(
        GoodCase{"https://example.com", "https", "example.com", std::nullopt, "", std::nullopt, std::nullopt},
        GoodCase{"https://user:pw@example.com:8443/a/b?x=1&y=2#frag", "https", "example.com", 8443, "/a/b",
                 "x=1&y=2", "frag"},
        GoodCase{"http://[::1]:8080/x", "http", "[::1]", 8080, "/x", std::nullopt, std::nullopt},
        GoodCase{"http://[v7.a:b]/", "http", "[v7.a:b]", std::nullopt, "/", std::nullopt, std::nullopt},
        GoodCase{"http://127.0.0.1:0/", "http", "127.0.0.1", 0, "/", std::nullopt, std::nullopt},
        GoodCase{"file:///tmp/a%20b/", "file", "", std::nullopt, "/tmp/a b", std::nullopt, std::nullopt},
        GoodCase{"https://h/a/../b/./c", "https", "h", std::nullopt, "/a/../b/./c", std::nullopt, std::nullopt},
        GoodCase{"https://h:/x", "https", "h", std::nullopt, "/x", std::nullopt, std::nullopt},
        GoodCase{"https://h?q=a/b?c#f/?", "https", "h", std::nullopt, "", "q=a/b?c", "f/?"},
        GoodCase{"https://h/?#", "https", "h", std::nullopt, "/", "", ""},
        GoodCase{"mailto:someone@example.com", "mailto", "", std::nullopt, "someone@example.com", std::nullopt,
                 std::nullopt},
        GoodCase{"HTTPS://Ex%41mple.com/%7e", "HTTPS", "ExAmple.com", std::nullopt, "/~", std::nullopt,
                 std::nullopt},
        GoodCase{"relative/path.json", "", "", std::nullopt, "relative/path.json", std::nullopt, std::nullopt},
        GoodCase{"//cdn.example.com/x", "", "cdn.example.com", std::nullopt, "/x", std::nullopt, std::nullopt},
        GoodCase{"https://h/!$&'()*+,;=:@-._~", "https", "h", std::nullopt, "/!$&'()*+,;=:@-._~", std::nullopt,
                 std::nullopt}));

class URLRefusesBad : public ::testing::TestWithParam<const char*> {};

TEST_P(URLRefusesBad, GivesNone) { EXPECT_FALSE(URL::make(GetParam()).has_value()) << GetParam(); }

// Reasons for refusal include raw spaces, control and non-ASCII bytes, a '%' without two hex
// digits after it, a second '#' or '@', brackets outside the host, and a scheme that starts with a
// digit or contains '_'. Port 65536 is one above the largest allowed.
INSTANTIATE_TEST_SUITE_P(Table, URLRefusesBad,
                         ::testing::Values("", "https://exa mple.com", "https://h/a b", "https://h/\xC3\xA9",
                                           "https://h/a\"b", "https://h/<", "https://h/>", "https://h/a\\b",
                                           "https://h/^", "https://h/`", "https://h/{", "https://h/|",
                                           "https://h/}", "https://h/\t", "https://h/\x7f", "https://h/%",
                                           "https://h/%G1", "https://h/%2", "https://h/a%2", "1http://h",
                                           ":nothing", "ht_tp://h", "https://h:65536/", "https://h:12a/",
                                           "https://h:999999/", "https://[::1/", "https://[zz]/",
                                           "https://[::1]x/", "https://h/a#b#c", "https://h/[x]",
                                           "https://h/?[", "https://a@b@c/", "https://h^x/",
                                           "https://h%zz/", "a:b:c/d/%"));

// In the decoded path an escaped slash looks like a separator: "/a%2Fb%20c" reads as "/a/b c".
// Code that has to tell them apart must use encodedPath().
TEST(URL, NeverEncodesOnItsOwn) {
    auto url = URL::make("https://h/a%2Fb%20c");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), "https://h/a%2Fb%20c");
    EXPECT_EQ(url->path(), "/a/b c");
    EXPECT_EQ(url->encodedPath(), "/a%2Fb%20c");
}

// The component is raw text, so a '%' in it is a literal character and not the start of an escape.
struct AppendCase {
    URL base;
    const char* component;
    const char* absolute;
    const char* path;
};

class URLAppends : public ::testing::TestWithParam<AppendCase> {};

TEST_P(URLAppends, EncodesAndJoinsWithOneSlash) {
    const auto& c = GetParam();
    URL result = c.base.appendingPathComponent(c.component);
    EXPECT_EQ(result.absoluteString(), c.absolute) << "component " << c.component;
    EXPECT_EQ(result.path(), c.path);
    // What appending produced parses back to the same URL.
    auto reparsed = URL::make(result.absoluteString());
    ASSERT_TRUE(reparsed);
    EXPECT_EQ(*reparsed, result);
}

// Dereferences the parse result without a check, so it may be given only valid URL texts.
URL web(const char* text) { return *URL::make(text); }

INSTANTIATE_TEST_SUITE_P(
    Table, URLAppends,
    ::testing::Values(
        AppendCase{web("https://h"), "a", "https://h/a", "/a"},
        AppendCase{web("https://h/"), "a", "https://h/a", "/a"},
        AppendCase{web("https://h/base"), "/a", "https://h/base/a", "/base/a"},
        AppendCase{web("https://h/base/"), "/a", "https://h/base/a", "/base/a"},
        AppendCase{web("https://h/base/"), "//a", "https://h/base/a", "/base/a"},
        AppendCase{web("https://h/base"), "x/y/", "https://h/base/x/y/", "/base/x/y"},
        AppendCase{web("https://h/base"), "a b%?#", "https://h/base/a%20b%25%3F%23", "/base/a b%?#"},
        AppendCase{web("https://h/base"), "\xC3\xA9", "https://h/base/%C3%A9", "/base/\xC3\xA9"},
        AppendCase{web("https://h/base"), "a\"<>\\^`{|}[]", "https://h/base/a%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D",
                   "/base/a\"<>\\^`{|}[]"},
        AppendCase{web("https://h/base"), "!$&'()*+,;=:@-._~", "https://h/base/!$&'()*+,;=:@-._~",
                   "/base/!$&'()*+,;=:@-._~"},
        AppendCase{web("https://h/base"), "../x", "https://h/base/../x", "/base/../x"},
        AppendCase{web("https://h/base?q=1#f"), "a", "https://h/base/a?q=1#f", "/base/a"},
        AppendCase{web("https://h/base"), "", "https://h/base", "/base"},
        AppendCase{URL::fileURLWithPath("/data/folder", true), "/etc/passwd", "file:///data/folder/etc/passwd",
                   "/data/folder/etc/passwd"},
        AppendCase{URL::fileURLWithPath("/data/folder", true), "../x", "file:///data/folder/../x",
                   "/data/folder/../x"},
        AppendCase{URL::fileURLWithPath("/data/folder", true), "a/b/", "file:///data/folder/a/b/",
                   "/data/folder/a/b"},
        AppendCase{URL::fileURLWithPath("/data/file", false), "x", "file:///data/file/x", "/data/file/x"},
        AppendCase{URL::fileURLWithPath("/data/file", false), "/x", "file:///data/file/x", "/data/file/x"}));

TEST(URL, FileURLsEncodePathsAndDecodeThemBack) {
    // The lone '%' is part of a file name. It must be written as %25, or the text would not parse
    // and the path would not decode back.
    URL url = URL::fileURLWithPath("/tmp/a b/%/\xC3\xBC.txt", false);
    EXPECT_EQ(url.absoluteString(), "file:///tmp/a%20b/%25/%C3%BC.txt");
    EXPECT_EQ(url.path(), "/tmp/a b/%/\xC3\xBC.txt");
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.lastPathComponent(), "\xC3\xBC.txt");
    EXPECT_EQ(url.pathExtension(), "txt");

    // The directory flag ensures exactly one trailing slash, whether or not the path already had
    // one.
    EXPECT_EQ(URL::fileURLWithPath("/tmp/d", true).absoluteString(), "file:///tmp/d/");
    EXPECT_EQ(URL::fileURLWithPath("/tmp/d/", true).absoluteString(), "file:///tmp/d/");
    // The scheme is compared without regard to case, although its text is kept as written.
    EXPECT_TRUE(URL::make("FILE:///x")->isFileURL());
    EXPECT_FALSE(URL::make("https://h/x")->isFileURL());
}

TEST(URL, FileURLOfARelativePathIsTakenAgainstTheCurrentFolder) {
    char buffer[4096];
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    std::string folder = buffer;
    // In the root folder, "/" plus "/x/y" would give a double slash, so the prefix is dropped
    // there.
    EXPECT_EQ(URL::fileURLWithPath("x/y", false).path(), (folder == "/" ? "" : folder) + "/x/y");
    // The one-argument form looks at the disk: the current folder is a folder.
    EXPECT_TRUE(URL::fileURLWithPath(folder).hasDirectoryPath());
}

struct ComponentCase {
    const char* text;
    const char* deleting;  // absoluteString after deletingLastPathComponent
    const char* last;
    const char* extension;
};

class URLComponents : public ::testing::TestWithParam<ComponentCase> {};

// Deleting works on the encoded text, while the last component and extension are compared in
// decoded form.
TEST_P(URLComponents, LastComponentAndExtension) {
    const auto& c = GetParam();
    auto url = URL::make(c.text);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->deletingLastPathComponent().absoluteString(), c.deleting);
    EXPECT_EQ(url->lastPathComponent(), c.last);
    EXPECT_EQ(url->pathExtension(), c.extension);
}

INSTANTIATE_TEST_SUITE_P(Table, URLComponents,
                         ::testing::Values(ComponentCase{"file:///a/b/c.tar.gz", "file:///a/b/", "c.tar.gz", "gz"},
                                           ComponentCase{"file:///a/b/", "file:///a/", "b", ""},
                                           ComponentCase{"file:///a/.hidden", "file:///a/", ".hidden", ""},
                                           ComponentCase{"file:///a/name.", "file:///a/", "name.", ""},
                                           ComponentCase{"file:///a/..", "file:///a/", "..", ""},
                                           ComponentCase{"file:///", "file:///", "/", ""},
                                           ComponentCase{"https://h", "https://h", "", ""},
                                           ComponentCase{"https://h/a%20b.png?x=1", "https://h/?x=1", "a b.png",
                                                         "png"}));

TEST(URL, EqualityAndHashGoByTheText) {
    std::unordered_set<URL> set;
    set.insert(*URL::make("https://h/a"));
    set.insert(*URL::make("https://h/a"));
    set.insert(*URL::make("https://h/a/"));
    set.insert(*URL::make("https://h/%61"));  // same path decoded, different text
    EXPECT_EQ(set.size(), 3u);
    // A parsed file URL and one built from a path are equal as soon as their texts match.
    EXPECT_EQ(*URL::make("file:///x/y"), URL::fileURLWithPath("/x/y", false));
    EXPECT_NE(*URL::make("https://h/a?x"), *URL::make("https://h/a"));
}

// A query can carry secrets such as a token, so the text meant for error messages ends before it.
// Scheme, host, port and path remain.
TEST(URL, TextWithoutQueryAndFragmentForErrors) {
    EXPECT_EQ(URL::make("https://h:1/p/q?token=secret#frag")->stringWithoutQueryAndFragment(), "https://h:1/p/q");
    // With no path and no query, the cut falls directly after the host.
    EXPECT_EQ(URL::make("https://h#f")->stringWithoutQueryAndFragment(), "https://h");
}

}  // namespace
