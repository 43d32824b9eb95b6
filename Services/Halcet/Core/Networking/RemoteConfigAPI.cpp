/*
 * Turns a configuration case into a request and a file location. downloadCompletion hands the case
 * to a request provider; the closure made by task names the destination, and the result handler
 * works out the destination again to see whether a file arrived. Both use downloadDestinationURL,
 * so the check looks where the download was sent as long as the private folder stays the same.
 */
#include "Core/Networking/RemoteConfigAPI.h"

#include "Core/Networking/ContentServerOrigin.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Networking/PrivateTemporaryFolder.h"
#include "Platform/Networking/RequestProvider.h"

namespace halcet {

const RemoteConfigAPI RemoteConfigAPI::imageBgConfig{0};

// An unknown number such as 1 gives none, so no object exists whose raw value matches no case.
std::optional<RemoteConfigAPI> RemoteConfigAPI::fromRawValue(int64_t rawValue) {
    if (rawValue == 0) return imageBgConfig;
    return std::nullopt;
}

std::vector<RemoteConfigAPI> RemoteConfigAPI::allCases() { return {imageBgConfig}; }

// This and the three strings below do not look at the raw value, because there is one case; a
// second case needs a branch in each, and an entry in fromRawValue and allCases.
std::string RemoteConfigAPI::description() const { return "imageBgConfig"; }

std::string RemoteConfigAPI::serverPath() const { return "/olvex/Edit/Background/ImageBgConfig.json"; }

std::string RemoteConfigAPI::relativeFilePath() const { return "RemoteConfig/Edit/Background/ImageBgConfig.json"; }

std::string RemoteConfigAPI::defaultFileName() const { return "ImageBgConfig.json"; }

platform::URL RemoteConfigAPI::baseURL() const { return contentServerOrigin(); }

std::optional<platform::URL> RemoteConfigAPI::downloadDestinationURL() const {
    auto folder = platform::PrivateTemporaryFolder::url();
    if (!folder) return std::nullopt;
    return folder->appendingPathComponent(relativeFilePath());
}

platform::TargetTask RemoteConfigAPI::task() const {
    // The closure owns a copy of the case, since it may run after this object is gone.
    const RemoteConfigAPI api = *this;
    return platform::TargetTask::downloadDestination(
        [api](const platform::URL&, const platform::HTTPResponse&) {
            auto destination = api.downloadDestinationURL();
            if (!destination) {
                // Not a file URL: the client refuses to place the download anywhere.
                return platform::DownloadDestination{platform::URL(), {true, true}};
            }
            // A failure here is ignored; the client makes the folders again if needed.
            (void)platform::FileManager::createDirectory(destination->deletingLastPathComponent().path(), true);
            return platform::DownloadDestination{*destination, {true, true}};
        },
        kMaximumDocumentSize);
}

void RemoteConfigAPI::downloadCompletion(
    std::function<void(const platform::Result<platform::URL>&)> completion) const {
    const RemoteConfigAPI api = *this;
    auto provider = platform::RequestProvider<RemoteConfigAPI>::make();
    provider->request(*this, nullptr, nullptr,
                      [api, completion = std::move(completion)](const platform::Result<platform::TargetResponse>& result) {
                          if (!completion) return;
                          // Only request errors end here. Status codes are not validated, so a
                          // reply such as 404 is not turned into an error for its status, and the
                          // content has to be judged when it is decoded.
                          if (!result.ok()) {
                              completion(platform::Result<platform::URL>(result.error()));
                              return;
                          }
                          auto destination = api.downloadDestinationURL();
                          if (destination && platform::FileManager::fileExists(destination->path())) {
                              completion(platform::Result<platform::URL>(*destination));
                              return;
                          }
                          completion(platform::Result<platform::URL>(
                              platform::NSError("Halcet", -1, "File not found at expected path")));
                      });
    // The handle and the provider go out of scope here; the request runs to its end.
}

}  // namespace halcet
