#pragma once
// Runs at most one request per material URL and fans every event of it out to all callers
// waiting for that URL, in the order they joined. Main thread only: the requests call back
// on the main queue.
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

    // Created on first use, never destroyed.
    static std::shared_ptr<EffectMaterialDownloader> shared();
    EffectMaterialDownloader();

    std::string className() const override { return "EffectMaterialDownloader"; }

    // Joins the running request of `url`, or starts one that stores the file at
    // `destinationPath` under the documents folder. A joining caller's destination is ignored.
    void download(const platform::URL& url, const std::string& destinationPath, Progress progress,
                  Completion completion);

    // Whether a request for `url` is running.
    bool isDownloading(const platform::URL& url) const { return tasks.count(url) > 0; }

private:
    void addCallback(const platform::URL& url, Progress progress, Completion completion);
    void notify(const platform::URL& url, const EffectMaterialDownloadStatus& status);

    std::unordered_map<platform::URL, std::shared_ptr<platform::Cancellable>> tasks;
    std::unordered_map<platform::URL, std::vector<StatusHandler>> callbacks;
    std::shared_ptr<platform::RequestProvider<EffectMaterialAPI>> provider;
};

}  // namespace brisquel
