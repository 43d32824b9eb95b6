/*
 * Holds the state the library shares and carries a download from the caller's text to a remembered
 * file. downloadMaterialPath settles the URL and the destination, refuses bad input itself and
 * leaves the request to the shared downloader. A success enters the memory cache under the same
 * text that queryKey is asked with. The cache and the bundle are made on demand, so later calls
 * can fill them again after a memory warning.
 */
#include "Core/General/EffectMaterialPickerManager.h"

#include <cassert>
#include <utility>

#include "Core/Cache/EffectMaterialCache.h"
#include "Core/General/EMPrint.h"
#include "Core/General/MaterialDescription.h"
#include "Core/General/MaterialFileLocation.h"
#include "Core/Networking/EffectMaterialDownloader.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace brisquel {

// The static is a plain pointer to a heap-allocated shared_ptr, so no destructor runs for it at
// exit and that one reference keeps the object alive.
std::shared_ptr<EffectMaterialPickerManager> EffectMaterialPickerManager::shared() {
    // Never destroyed: callbacks may still reach it while the process ends.
    static const auto instance = new std::shared_ptr<EffectMaterialPickerManager>(platform::make<EffectMaterialPickerManager>());
    return *instance;
}

EffectMaterialPickerManager::EffectMaterialPickerManager() = default;

void EffectMaterialPickerManager::didCreate() {
    NSObject::didCreate();
    // Only a weak pointer goes into the observer, so the registration does not itself keep the
    // manager alive.
    auto weakSelf = this->weakSelf<EffectMaterialPickerManager>();
    memoryWarningToken_ = platform::NotificationCenter::defaultCenter()->addObserver(
        platform::UIApplicationDidReceiveMemoryWarningNotification, [weakSelf](const platform::Notification&) {
            if (auto self = weakSelf.lock()) self->handleMemoryWarning();
        });
}

const std::shared_ptr<EffectMaterialCache>& EffectMaterialPickerManager::cache() {
    if (!cache_) cache_ = EffectMaterialCache::make();
    return cache_;
}

std::shared_ptr<platform::Bundle> EffectMaterialPickerManager::bundle() {
    if (_bundle) return _bundle;
    auto libraryBundle = platform::Bundle::forLibrary("Brisquel");
    std::optional<platform::URL> url;
    if (libraryBundle) url = libraryBundle->urlForResource("BrisquelAssets", "bundle");
    auto loaded = url ? platform::Bundle::make(*url) : nullptr;
    // A failure is not remembered, so the next call searches and logs again. Past this check
    // libraryBundle is not null, because a url, and so a loaded bundle, can only come from it.
    if (!loaded) {
        em_print({"Brisquel.bundle not find"});
        return nullptr;
    }
    em_print({libraryBundle->pathForResource("Assets", "car") ? "Assets did load" : "Assets not find"});
    em_print({"Brisquel.bundle did load"});
    _bundle = std::move(loaded);
    return _bundle;
}

void EffectMaterialPickerManager::downloadMaterialPath(const std::string& path, DownloadProgress progress,
                                                       DownloadCompletion completion) {
    assert(platform::isMainThread());
    const auto& config = globleConfig;
    const bool absolute = path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0;
    std::optional<platform::URL> url;
    if (absolute) {
        // A text that does not parse names no material; it is never replaced by another URL.
        url = platform::URL::make(path);
    } else {
        url = config.baseURL.appendingPathComponent(path);
    }
    // An absolute URL is used whole as the relative path, just as checkDiskKey appends the key, so
    // a later query looks where the file was put. Root "m" and path "a/b.png" give "m/a/b.png"; an
    // empty root gives "a/b.png", with no leading slash.
    const std::string destinationPath = config.rootPath.empty() ? path : config.rootPath + "/" + path;
    // The destination is fixed now, on the main thread: settings changed while the body is
    // in flight do not move the file.
    const auto documents = documentsFolderURL();
    std::string refusal;
    if (!url)
        refusal = "The material URL is not valid: ";
    else if (!isContainedMaterialPath(path) || hasParentComponent(config.rootPath))
        refusal = "The material path leaves the material folder: ";
    else if (!documents)
        refusal = "The documents folder is not known: ";
    // The code below relies on the return in this branch: it dereferences url and documents, and
    // it needs the completion that is moved away here.
    if (!refusal.empty()) {
        // Refused before any request; the caller still hears once, on the main queue.
        platform::NSError error(EffectMaterialDownloader::kErrorDomain, -1, refusal + describeMaterialText(path));
        platform::DispatchQueue::main().async([completion = std::move(completion), error] {
            if (completion) completion(platform::Result<platform::URL>(error));
        });
        return;
    }

    // The cache is filled before the caller's completion runs, so a query made from inside it can
    // already hit. The setting is read when the download ends, not when it began.
    auto wrapped = [path, completion = std::move(completion)](const platform::Result<platform::URL>& result) {
        if (result.ok()) {
            auto manager = EffectMaterialPickerManager::shared();
            if (manager->globleConfig.enableMemoryCache)
                manager->cache()->memoryCache->setObjectForKey(result.value(), path);
        }
        if (completion) completion(result);
    };
    EffectMaterialDownloader::shared()->downloadUrl(*url, documents->appendingPathComponent(destinationPath),
                                                    std::move(progress), std::move(wrapped));
}

void EffectMaterialPickerManager::handleMemoryWarning() {
    // Drops the manager's own reference only: whoever still holds the bundle keeps it, and the
    // next bundle() call loads it anew.
    _bundle = nullptr;
    cache()->memoryCache->removeAllObjects();
}

}  // namespace brisquel
