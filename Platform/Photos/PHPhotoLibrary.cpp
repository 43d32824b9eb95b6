/*
 * Keeps photo assets and their resources in a map keyed by identifier, with each public read or
 * write of that map under one mutex. Look-ups hand back copies made while the lock is held, so a
 * result stays usable after another thread removes or replaces the entry. A separate counter
 * remembers insertion order, which the sorted map would otherwise lose.
 */
#include "Platform/Photos/PHPhotoLibrary.h"

#include <algorithm>

#include "Platform/Photos/PHAsset.h"
#include "Platform/Photos/PHAssetResource.h"

namespace platform {

std::shared_ptr<PHPhotoLibrary> PHPhotoLibrary::sharedPhotoLibrary() {
    // The static is a raw pointer that is never deleted, so no destructor runs at exit while a
    // background reader may still use the library.
    static auto* library = new std::shared_ptr<PHPhotoLibrary>(make());
    return *library;
}

std::shared_ptr<PHPhotoLibrary> PHPhotoLibrary::make() { return platform::make<PHPhotoLibrary>(); }

void PHPhotoLibrary::addAsset(const std::shared_ptr<PHAsset>& asset,
                              std::vector<std::shared_ptr<PHAssetResource>> resources) {
    if (!asset) return;
    std::erase(resources, nullptr);
    std::lock_guard<std::mutex> lock(mutex_);
    // An existing entry keeps its order number: adding A, B, then A again lists A, B. Removing A
    // first and then adding it lists B, A.
    auto [entry, inserted] = entries_.try_emplace(asset->localIdentifier());
    if (inserted) entry->second.order = nextOrder_++;
    entry->second.asset = asset;
    entry->second.resources = std::move(resources);
}

bool PHPhotoLibrary::removeAsset(const std::string& localIdentifier) {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.erase(localIdentifier) > 0;
}

void PHPhotoLibrary::removeAllAssets() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

std::shared_ptr<PHAsset> PHPhotoLibrary::assetWithLocalIdentifier(const std::string& localIdentifier) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find(localIdentifier);
    return found == entries_.end() ? nullptr : found->second.asset;
}

std::vector<std::shared_ptr<PHAssetResource>> PHPhotoLibrary::resourcesForAsset(
    const std::string& localIdentifier) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find(localIdentifier);
    return found == entries_.end() ? std::vector<std::shared_ptr<PHAssetResource>>{} : found->second.resources;
}

std::vector<std::string> PHPhotoLibrary::localIdentifiers() const {
    std::vector<std::pair<uint64_t, std::string>> ordered;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [identifier, entry] : entries_) ordered.emplace_back(entry.order, identifier);
    }
    // Order numbers are unique, so they alone decide the sort; it runs on a snapshot, outside the
    // lock.
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string> identifiers;
    for (auto& item : ordered) identifiers.push_back(std::move(item.second));
    return identifiers;
}

}  // namespace platform
