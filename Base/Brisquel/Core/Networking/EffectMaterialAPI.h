#pragma once
// The request target of a material download: GET of the whole material URL, no headers,
// success codes only, the body placed at a path under the documents folder (replacing a
// previous file, creating missing folders).
#include <string>

#include "Platform/Networking/DownloadDestination.h"
#include "Platform/Networking/RequestTarget.h"

namespace brisquel {

class EffectMaterialAPI : public platform::RequestTarget {
public:
    static EffectMaterialAPI download(platform::URL url, std::string destinationPath) {
        return EffectMaterialAPI(std::move(url), std::move(destinationPath));
    }

    const platform::URL url;
    // Relative to the documents folder.
    const std::string destinationPath;

    platform::URL baseURL() const override { return url; }
    std::string path() const override { return ""; }
    platform::HTTPMethod method() const override;
    std::string sampleData() const override { return {}; }
    platform::TargetTask task() const override;
    std::optional<std::vector<std::pair<std::string, std::string>>> headers() const override {
        return std::nullopt;
    }
    platform::ValidationType validation() const override { return platform::ValidationType::successCodes; }

    // The documents-folder URL with `path` appended, and the two placement options, whatever
    // temporary file and response it is given.
    static platform::DownloadDestinationFunction makeDestination(const std::string& path);

    // The file a destination path names: the documents-folder URL with it appended.
    static platform::URL destinationURL(const std::string& path);

private:
    EffectMaterialAPI(platform::URL url, std::string destinationPath)
        : url(std::move(url)), destinationPath(std::move(destinationPath)) {}
};

}  // namespace brisquel
