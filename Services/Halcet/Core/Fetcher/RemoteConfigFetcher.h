#pragma once
// Installs, replaces and reads the installed copy of each configuration document under
// the documents folder. Stateless: every call works on the file system afresh. Every log
// line of the library goes through rc_print.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Core/General/RCPrint.h"
#include "Core/Model/RemoteConfigModel.h"
#include "Core/Networking/RemoteConfigAPI.h"
#include "Platform/Foundation/JSONDecoder.h"
#include "Platform/Foundation/JSONDecodingError.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/URL.h"

namespace halcet {

class RemoteConfigFetcher : public platform::NSObject {
public:
    static std::shared_ptr<RemoteConfigFetcher> make();

    // Installs the default copy from the library's resources when no installed copy exists.
    // Looks in the library's bundle, then its nested "Halcet.bundle", then the main bundle.
    // The copy goes to a temporary sibling first and is renamed into place.
    void setupDefaultConfigFor(const RemoteConfigAPI& api);

    // Starts the download; its result is handled on the HTTP client's default queue.
    // `finished` (internal, may be empty) runs once that handling is over, whatever the
    // outcome, also when the fetcher no longer exists.
    void syncRemoteConfigFor(const RemoteConfigAPI& api, std::function<void()> finished = nullptr);

    // Replaces the installed copy with the download only when the download's version is
    // strictly higher and the whole download decodes; removes the download in every case.
    void handleDownloadedConfigAt(const platform::URL& url, const RemoteConfigAPI& for_);

    // The decoded installed copy, or none (logged, except when there is no documents folder).
    template <RemoteConfigModel T>
    std::optional<T> getConfigFor(const RemoteConfigAPI& api) {
        auto installed = installedCopyURL(api);
        if (!installed) return std::nullopt;
        try {
            const std::string data = readDocument(installed->path());
            return platform::JSONDecoder().decodeFrom<T>(data);
        } catch (const platform::DecodingError& error) {
            rc_print("Error parsing config for " + api.description() + ": " + error.description());
        } catch (const platform::NSError& error) {
            rc_print("Error parsing config for " + api.description() + ": " + error.description());
        }
        return std::nullopt;
    }

    // The installed copy's URL; none without a documents folder.
    static std::optional<platform::URL> installedCopyURL(const RemoteConfigAPI& api);
    // Reads a whole document of at most RemoteConfigAPI::kMaximumDocumentSize bytes;
    // throws platform::NSError when it cannot be read or is larger.
    static std::string readDocument(const std::string& path);

    std::string className() const override { return "RemoteConfigFetcher"; }
};

}  // namespace halcet
