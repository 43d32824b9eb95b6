#pragma once
// Whether a photo-library asset must be fetched over the network before use: its first
// resource is not on the device.
#include <functional>
#include <memory>

#include "Platform/Photos/PHAsset.h"

namespace platform {
class ObjectRuntime;
}

namespace dorrik {

// True when the asset's first resource reads "locallyAvailable" as false (a missing value
// counts as false); false for an asset without resources (and a null asset). Only the first
// resource is examined.
bool isNetworkAccessAllowed(const std::shared_ptr<platform::PHAsset>& asset);

// The same test on the global queue; the answer reaches `complete` on the main queue, never
// before this returns.
void isNetworkAccessAllowed(const std::shared_ptr<platform::PHAsset>& asset, std::function<void(bool)> complete);

// Registers "isNetworkAccessAllowed:" and "isNetworkAccessAllowed:complete:" as class
// methods of "PHAsset(iCloud)".
void registerPHAssetICloudCategory(platform::ObjectRuntime& runtime);

}  // namespace dorrik
