/*
 * Shares one network request among callers that want the same URL. download() registers a handler
 * under the URL and starts a request only when tasks has no entry for it; the request's callbacks
 * go through notify(), which passes the status to the handlers and clears both maps on a final
 * one. The two maps use the same key and must stay in step. They have no lock and rely on
 * callbacks arriving on the main queue.
 */
#include "Core/Networking/EffectMaterialDownloader.h"

#include <utility>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Networking/HTTPClient.h"

namespace brisquel {

std::shared_ptr<EffectMaterialDownloader> EffectMaterialDownloader::shared() {
    // Never destroyed: callbacks may still reach it while the process ends.
    static const auto instance = new std::shared_ptr<EffectMaterialDownloader>(platform::make<EffectMaterialDownloader>());
    return *instance;
}

EffectMaterialDownloader::EffectMaterialDownloader() : provider(platform::RequestProvider<EffectMaterialAPI>::make()) {}

void EffectMaterialDownloader::download(const platform::URL& url, const std::string& destinationPath,
                                        Progress progress, Completion completion) {
    if (tasks.count(url) > 0) {
        addCallback(url, std::move(progress), std::move(completion));
        return;
    }
    // Registered before the request starts, so that its first event already finds a handler.
    addCallback(url, std::move(progress), std::move(completion));
    // The request's callbacks hold the downloader weakly and carry the URL, the key under which
    // notify() finds the handlers.
    auto weakSelf = this->weakSelf<EffectMaterialDownloader>();
    auto handle = provider->request(
        EffectMaterialAPI::download(url, destinationPath), platform::sharedQueue(platform::DispatchQueue::main()),
        [weakSelf, url](double fraction) {
            if (auto self = weakSelf.lock())
                self->notify(url, EffectMaterialDownloadStatus::progress(static_cast<float>(fraction)));
        },
        [weakSelf, url, destinationPath](const platform::Result<platform::TargetResponse>& result) {
            auto self = weakSelf.lock();
            if (!self) return;
            if (!result.ok()) {
                self->notify(url, EffectMaterialDownloadStatus::failed(result.error()));
                return;
            }
            // Worked out from the same path the request was given, so it names the file's
            // destination; the response itself is not used.
            self->notify(url, EffectMaterialDownloadStatus::successed(EffectMaterialAPI::destinationURL(destinationPath)));
        });
    // Relies on the final callback running after request() has returned: notify() erases this
    // entry, and one written later would make new callers join a request that has ended.
    tasks[url] = std::move(handle);
}

void EffectMaterialDownloader::addCallback(const platform::URL& url, Progress progress, Completion completion) {
    // Folds the two callbacks into one handler; either may be empty and is then skipped.
    callbacks[url].push_back([progress = std::move(progress),
                              completion = std::move(completion)](const EffectMaterialDownloadStatus& status) {
        switch (status.kind()) {
            case EffectMaterialDownloadStatus::Kind::progress:
                if (progress) progress(status.fraction());
                break;
            case EffectMaterialDownloadStatus::Kind::successed:
                if (completion) completion(platform::Result<platform::URL>(status.fileURL()));
                break;
            case EffectMaterialDownloadStatus::Kind::failed:
                // A failure without an error still completes, with code -1 in the downloader's own
                // domain.
                if (completion)
                    completion(platform::Result<platform::URL>(
                        status.error().value_or(platform::NSError(kErrorDomain, -1))));
                break;
            case EffectMaterialDownloadStatus::Kind::possible:
            case EffectMaterialDownloadStatus::Kind::begin:
            case EffectMaterialDownloadStatus::Kind::cancel:
                break;
        }
    });
}

void EffectMaterialDownloader::notify(const platform::URL& url, const EffectMaterialDownloadStatus& status) {
    auto found = callbacks.find(url);
    // No entry means the URL has already had its final status, so a late event is dropped.
    if (found == callbacks.end()) return;
    // The handlers as they are now. A final status forgets the URL before the fan-out, so a
    // caller that asks for the same URL from inside a handler starts a new request and still
    // gets its own completion.
    std::vector<StatusHandler> handlers = found->second;
    if (status.isFinal()) {
        callbacks.erase(found);
        tasks.erase(url);
    }
    for (const auto& handler : handlers) handler(status);
}

}  // namespace brisquel
