#pragma once
// Runs at most one request per material download, a download being one URL placed at one
// destination file, and fans every event of it out to all callers waiting for it, in the
// order they joined. A caller whose destination differs (the root folder or the documents
// folder changed meanwhile) gets a request and a file of its own. Main thread only: the
// requests call back on the main queue.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Networking/EffectMaterialAPI.h"
#include "Core/Networking/EffectMaterialDownloadStatus.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Networking/Cancellable.h"
#include "Platform/Networking/RequestProvider.h"

namespace brisquel {

class EffectMaterialDownloader : public platform::NSObject {
public:
    using Progress = std::function<void(float fractionCompleted)>;
    using Completion = std::function<void(const platform::Result<platform::URL>&)>;
    using StatusHandler = std::function<void(const EffectMaterialDownloadStatus&)>;

    static constexpr const char* kErrorDomain = "DownloadError";

    // What identifies a download: the material URL's full text and the destination file's
    // path with repeated "/" and "." components folded (they name the same file).
    struct Key {
        std::string url;
        std::string destination;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    static Key keyFor(const platform::URL& url, const platform::URL& destinationURL);

    // Created on first use, never destroyed.
    static std::shared_ptr<EffectMaterialDownloader> shared();
    EffectMaterialDownloader();

    std::string className() const override { return "EffectMaterialDownloader"; }

    // Joins the running download of `url` to `destinationURL`, or starts one. The success
    // carries `destinationURL`.
    void downloadUrl(const platform::URL& url, const platform::URL& destinationURL, Progress progress,
                     Completion completion);

    // Test seams: the keys in each map, and a status fanned out to the handlers of `key` as
    // its request would.
    size_t taskKeyCount() const { return tasks.size(); }
    size_t callbackKeyCount() const { return callbacks.size(); }
    void deliverStatusForKey(const Key& key, const EffectMaterialDownloadStatus& status) { notifyUrl(key, status); }

private:
    void addCallbackFor(const Key& key, Progress progress, Completion completion);
    void notifyUrl(const Key& key, const EffectMaterialDownloadStatus& status);

    std::unordered_map<Key, std::shared_ptr<platform::Cancellable>, KeyHash> tasks;
    std::unordered_map<Key, std::vector<StatusHandler>, KeyHash> callbacks;
    std::shared_ptr<platform::RequestProvider<EffectMaterialAPI>> provider;
};

}  // namespace brisquel
