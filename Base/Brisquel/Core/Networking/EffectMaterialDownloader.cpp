/*
 * Keeps two maps under one key: the handlers waiting for a download, and the handle of its
 * request. downloadUrl adds a handler on every call but makes a request only when the key has no
 * task. The request's events come back through notifyUrl, which passes them to the handlers. A
 * final status removes the key from both maps, so the next call for it starts afresh.
 */
#include "Core/Networking/EffectMaterialDownloader.h"

#include <cassert>
#include <filesystem>
#include <utility>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Networking/HTTPClient.h"

namespace brisquel {

// The separator keeps the parts apart: "ab" with "c" and "a" with "bc" would otherwise hash the
// same text. An equal hash alone does not merge two downloads, since the map also compares the
// keys.
size_t EffectMaterialDownloader::KeyHash::operator()(const Key& key) const {
    // Neither part holds a NUL byte.
    return std::hash<std::string>()(key.url + '\0' + key.destination);
}

EffectMaterialDownloader::Key EffectMaterialDownloader::keyFor(const platform::URL& url,
                                                               const platform::URL& destinationURL) {
    // The folding works on the text alone, without reading the disk: "/d//m/./a.png" becomes
    // "/d/m/a.png". Two paths that reach one file through a link stay two keys.
    return Key{url.absoluteString(), std::filesystem::path(destinationURL.path()).lexically_normal().string()};
}

std::shared_ptr<EffectMaterialDownloader> EffectMaterialDownloader::shared() {
    // Never destroyed: callbacks may still reach it while the process ends.
    static const auto instance = new std::shared_ptr<EffectMaterialDownloader>(platform::make<EffectMaterialDownloader>());
    return *instance;
}

EffectMaterialDownloader::EffectMaterialDownloader() : provider(platform::RequestProvider<EffectMaterialAPI>::make()) {}

void EffectMaterialDownloader::downloadUrl(const platform::URL& url, const platform::URL& destinationURL,
                                           Progress progress, Completion completion) {
    assert(platform::isMainThread());
    const Key key = keyFor(url, destinationURL);
    const bool running = tasks.count(key) > 0;
    // Added before the request is made, so that its first event finds a handler. A caller who
    // joins late gets no replay of earlier progress.
    addCallbackFor(key, std::move(progress), std::move(completion));
    if (running) return;
    auto weakSelf = this->weakSelf<EffectMaterialDownloader>();
    auto handle = provider->request(
        EffectMaterialAPI::download(url, destinationURL), platform::sharedQueue(platform::DispatchQueue::main()),
        [weakSelf, key](double fraction) {
            if (auto self = weakSelf.lock())
                self->notifyUrl(key, EffectMaterialDownloadStatus::progress(static_cast<float>(fraction)));
        },
        [weakSelf, key, destinationURL](const platform::Result<platform::TargetResponse>& result) {
            auto self = weakSelf.lock();
            if (!self) return;
            if (!result.ok()) {
                self->notifyUrl(key, EffectMaterialDownloadStatus::failed(result.error()));
                return;
            }
            self->notifyUrl(key, EffectMaterialDownloadStatus::successed(destinationURL));
        });
    // Storing the handle after request() returns relies on the callbacks arriving later, on the
    // main queue. A final status delivered inside request() would come before this line, and the
    // entry left behind would make later callers join a download that has ended.
    tasks[key] = std::move(handle);
}

void EffectMaterialDownloader::addCallbackFor(const Key& key, Progress progress, Completion completion) {
    callbacks[key].push_back([progress = std::move(progress),
                              completion = std::move(completion)](const EffectMaterialDownloadStatus& status) {
        switch (status.kind()) {
            case EffectMaterialDownloadStatus::Kind::progress:
                if (progress) progress(status.fraction());
                break;
            case EffectMaterialDownloadStatus::Kind::successed:
                if (completion) completion(platform::Result<platform::URL>(status.fileURL()));
                break;
            case EffectMaterialDownloadStatus::Kind::failed:
                // A failed status that carries no error still completes the caller, with code -1
                // in the downloader's own domain.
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

void EffectMaterialDownloader::notifyUrl(const Key& key, const EffectMaterialDownloadStatus& status) {
    auto found = callbacks.find(key);
    if (found == callbacks.end()) return;
    // The handlers as they are now. A final status forgets the download before the fan-out,
    // so a caller that asks for the same download from inside a handler starts a new
    // request and still gets its own completion.
    std::vector<StatusHandler> handlers = found->second;
    if (status.isFinal()) {
        callbacks.erase(found);
        tasks.erase(key);
    }
    for (const auto& handler : handlers) handler(status);
}

}  // namespace brisquel
