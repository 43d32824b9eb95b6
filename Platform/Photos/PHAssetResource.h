#pragma once
// One data resource of a photo asset (the photo, its video, an edit, ...): its type, the
// original file name and a key-value table of further facts, such as "locallyAvailable"
// (whether the data is on the device or must be fetched from the cloud). Thread-safe.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/RuntimeValue.h"
#include "Platform/Photos/PHAssetResourceType.h"

namespace platform {

class PHAsset;

class PHAssetResource : public NSObject {
public:
    static std::shared_ptr<PHAssetResource> make(PHAssetResourceType type, std::string originalFilename,
                                                 RuntimeValue::Dictionary values = {});

    PHAssetResource(PHAssetResourceType type, std::string originalFilename, RuntimeValue::Dictionary values)
        : type_(type), originalFilename_(std::move(originalFilename)), values_(std::move(values)) {}

    // The resources the photo library holds for the asset, in their stored order; empty for
    // a null asset or one the library does not know.
    static std::vector<std::shared_ptr<PHAssetResource>> assetResourcesFor(const std::shared_ptr<PHAsset>& asset);

    PHAssetResourceType type() const { return type_; }
    const std::string& originalFilename() const { return originalFilename_; }

    // The value stored under `key`; the null value for a key never set.
    RuntimeValue valueForKey(const std::string& key) const;
    // Stores `value` under `key`; the null value removes the key.
    void setValueForKey(RuntimeValue value, const std::string& key);

    std::string className() const override { return "PHAssetResource"; }

private:
    const PHAssetResourceType type_;
    const std::string originalFilename_;
    mutable std::mutex mutex_;
    RuntimeValue::Dictionary values_;
};

}  // namespace platform
