/*
 * Creates asset objects from a given identifier or from a new random UUID with a fixed suffix.
 */
#include "Platform/Photos/PHAsset.h"

#include "Platform/Foundation/UUID.h"

namespace platform {

std::shared_ptr<PHAsset> PHAsset::make(std::string localIdentifier) {
    return platform::make<PHAsset>(std::move(localIdentifier));
}

std::shared_ptr<PHAsset> PHAsset::make() { return make(UUID().uuidString() + "/L0/001"); }

}  // namespace platform
