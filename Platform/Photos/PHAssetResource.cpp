/*
 * Creates asset resources, looks them up in the shared photo library by the asset's identifier,
 * and guards each resource's value table with its own mutex. Type and file name are constant, so
 * they are read without the lock.
 */
#include "Platform/Photos/PHAssetResource.h"

#include "Platform/Photos/PHAsset.h"
#include "Platform/Photos/PHPhotoLibrary.h"

namespace platform {

std::shared_ptr<PHAssetResource> PHAssetResource::make(PHAssetResourceType type, std::string originalFilename,
                                                       RuntimeValue::Dictionary values) {
    return platform::make<PHAssetResource>(type, std::move(originalFilename), std::move(values));
}

std::vector<std::shared_ptr<PHAssetResource>> PHAssetResource::assetResourcesFor(
    const std::shared_ptr<PHAsset>& asset) {
    if (!asset) return {};
    return PHPhotoLibrary::sharedPhotoLibrary()->resourcesForAsset(asset->localIdentifier());
}

RuntimeValue PHAssetResource::valueForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = values_.find(key);
    // The value is copied while the lock is held, so a later set can't change what the caller got.
    return found == values_.end() ? RuntimeValue() : found->second;
}

void PHAssetResource::setValueForKey(RuntimeValue value, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (value.isNull())
        values_.erase(key);
    else
        values_[key] = std::move(value);
}

}  // namespace platform
