#pragma once
// The configuration documents the library knows, each also the request target that
// downloads it. A small value type standing in for an enumeration with one case,
// `imageBgConfig` (raw value 0).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Networking/RequestTarget.h"

namespace halcet {

class RemoteConfigAPI : public platform::RequestTarget {
public:
    static const RemoteConfigAPI imageBgConfig;

    // Downloads and installed copies are refused above this size (16 MiB).
    static constexpr int64_t kMaximumDocumentSize = 16 * 1024 * 1024;

    static std::optional<RemoteConfigAPI> fromRawValue(int64_t rawValue);
    static std::vector<RemoteConfigAPI> allCases();
    int64_t rawValue() const { return rawValue_; }
    // The case name, as log lines show it: "imageBgConfig".
    std::string description() const;

    // "/olvex/Edit/Background/ImageBgConfig.json"
    std::string serverPath() const;
    // "RemoteConfig/Edit/Background/ImageBgConfig.json", under the private temporary
    // folder for a download and under the documents folder for the installed copy.
    std::string relativeFilePath() const;
    // "ImageBgConfig.json" among the library's resources.
    std::string defaultFileName() const;

    // Request target: GET of the server path on the content server's origin, no headers,
    // no status validation, downloaded to the case's place in the private temporary folder.
    platform::URL baseURL() const override;
    std::string path() const override { return serverPath(); }
    platform::HTTPMethod method() const override { return platform::HTTPMethod::get; }
    platform::TargetTask task() const override;
    platform::ValidationType validation() const override { return platform::ValidationType::none; }

    // Where a download of this case goes; none when the private folder cannot be made.
    std::optional<platform::URL> downloadDestinationURL() const;

    // Downloads the document with a new provider (no queue, no progress; the handle and the
    // provider are dropped). The completion runs once on the HTTP client's default queue
    // with the file URL, the request layer's error unchanged, or "Halcet" -1 "File not
    // found at expected path" when nothing lies at the destination afterwards.
    void downloadCompletion(std::function<void(const platform::Result<platform::URL>&)> completion) const;

    bool operator==(const RemoteConfigAPI& other) const { return rawValue_ == other.rawValue_; }

private:
    explicit constexpr RemoteConfigAPI(int64_t rawValue) : rawValue_(rawValue) {}
    int64_t rawValue_;
};

}  // namespace halcet

template <>
struct std::hash<halcet::RemoteConfigAPI> {
    std::size_t operator()(const halcet::RemoteConfigAPI& api) const noexcept {
        return std::hash<int64_t>()(api.rawValue());
    }
};
