/*
 * Looks a key up in the memory cache first and then on disk, and writes a disk hit back so that
 * the next query need not build the path. A remembered URL is checked against the file system on
 * every query, so a deleted file turns a hit into a miss. Both steps read the configuration from
 * the shared manager at the time of the call.
 */
#include "Core/Cache/EffectMaterialCache.h"

#include <cassert>

#include "Core/General/EffectMaterialPickerManager.h"
#include "Core/General/MaterialFileLocation.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"

namespace brisquel {

std::shared_ptr<EffectMaterialCache> EffectMaterialCache::make() { return platform::make<EffectMaterialCache>(); }

EffectMaterialCache::EffectMaterialCache() : memoryCache(platform::NSCache<std::string, platform::URL>::make()) {
    memoryCache->setCountLimit(kMemoryCountLimit);
}

std::optional<platform::URL> EffectMaterialCache::queryKey(const std::string& key) {
    assert(platform::isMainThread());
    const bool useMemory = EffectMaterialPickerManager::shared()->globleConfig.enableMemoryCache;
    if (useMemory) {
        if (auto cached = memoryCache->objectForKey(key)) {
            // A URL without a path names nothing.
            if (!cached->path().empty() && platform::FileManager::isRegularFile(cached->path())) return cached;
            // The disk check still runs after this, and may find the key's file under the root
            // folder as it is now.
            memoryCache->removeObjectForKey(key);
        }
    }
    auto found = checkDiskKey(key);
    if (!found) return std::nullopt;
    if (useMemory) memoryCache->setObjectForKey(*found, key);
    return found;
}

std::optional<platform::URL> EffectMaterialCache::checkDiskKey(const std::string& key) const {
    const std::string& rootPath = EffectMaterialPickerManager::shared()->globleConfig.rootPath;
    // Only files inside the root folder count as materials.
    if (!isContainedMaterialPath(key) || hasParentComponent(rootPath)) return std::nullopt;
    auto url = documentsFolderURL();
    if (!url) return std::nullopt;
    if (!rootPath.empty()) url = url->appendingPathComponent(rootPath);
    url = url->appendingPathComponent(key);
    if (!platform::FileManager::isRegularFile(url->path())) return std::nullopt;
    return url;
}

}  // namespace brisquel
