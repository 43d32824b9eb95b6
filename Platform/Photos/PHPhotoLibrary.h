#pragma once
// The in-process photo library: the host (or a test) fills it with assets and their
// resources, and look-ups read it. Assets are keyed by local identifier. Thread-safe, since
// readers may run on background queues.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Foundation/NSObject.h"

namespace platform {

class PHAsset;
class PHAssetResource;

class PHPhotoLibrary : public NSObject {
public:
    // The process-wide library, created empty on first use and never destroyed.
    static std::shared_ptr<PHPhotoLibrary> sharedPhotoLibrary();
    // A separate library (tests of the library itself).
    static std::shared_ptr<PHPhotoLibrary> make();

    // Adds the asset with its resources in order, replacing what was stored under its
    // identifier. A null asset is ignored; null resources are dropped.
    void addAsset(const std::shared_ptr<PHAsset>& asset, std::vector<std::shared_ptr<PHAssetResource>> resources);
    // Whether an asset was stored under the identifier.
    bool removeAsset(const std::string& localIdentifier);
    void removeAllAssets();

    // The asset object last stored under the identifier, or null.
    std::shared_ptr<PHAsset> assetWithLocalIdentifier(const std::string& localIdentifier) const;
    // The stored resources, empty for an unknown identifier.
    std::vector<std::shared_ptr<PHAssetResource>> resourcesForAsset(const std::string& localIdentifier) const;
    // Identifiers in the order the assets were first added.
    std::vector<std::string> localIdentifiers() const;

    std::string className() const override { return "PHPhotoLibrary"; }

private:
    struct Entry {
        std::shared_ptr<PHAsset> asset;
        std::vector<std::shared_ptr<PHAssetResource>> resources;
        uint64_t order = 0;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    uint64_t nextOrder_ = 0;
};

}  // namespace platform
