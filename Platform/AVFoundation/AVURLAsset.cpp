#include "Platform/AVFoundation/AVURLAsset.h"

namespace platform {

std::shared_ptr<AVURLAsset> AVURLAsset::make(const URL& url) {
    return platform::make<AVURLAsset>(url);
}

}  // namespace platform
