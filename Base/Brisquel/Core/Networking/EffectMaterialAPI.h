#pragma once
// The request target of a material download: GET of the whole material URL, no headers,
// success codes only, a body of at most kMaximumMaterialBytes, placed at a destination file
// chosen when the download starts (replacing a previous file, creating missing folders).
#include <cstdint>
#include <string>

#include "Platform/Networking/DownloadDestination.h"
#include "Platform/Networking/RequestTarget.h"

namespace brisquel {

class EffectMaterialAPI : public platform::RequestTarget {
public:
    // Larger bodies fail as too large and place nothing.
    static constexpr int64_t kMaximumMaterialBytes = int64_t{64} * 1024 * 1024;

    static EffectMaterialAPI download(platform::URL url, platform::URL destinationURL) {
        return EffectMaterialAPI(std::move(url), std::move(destinationURL));
    }

    const platform::URL url;
    // The file under the documents folder, fixed on the main thread when the download starts.
    const platform::URL destinationURL;

    platform::URL baseURL() const override { return url; }
    std::string path() const override { return ""; }
    platform::HTTPMethod method() const override;
    std::string sampleData() const override { return {}; }
    platform::TargetTask task() const override;
    std::optional<std::vector<std::pair<std::string, std::string>>> headers() const override {
        return std::nullopt;
    }
    platform::ValidationType validation() const override { return platform::ValidationType::successCodes; }

    // Answers `destinationURL` itself and the two placement options, whatever temporary file
    // and response it is given. It reads no global state: it runs on the HTTP client's worker,
    // after the settings it was made from may have changed.
    static platform::DownloadDestinationFunction makeDestinationPath(const platform::URL& destinationURL);

private:
    EffectMaterialAPI(platform::URL url, platform::URL destinationURL)
        : url(std::move(url)), destinationURL(std::move(destinationURL)) {}
};

}  // namespace brisquel
