#include "Platform/AVFoundation/AVAsset.h"

namespace platform {

std::shared_ptr<AVAsset> AVAsset::make() {
    return platform::make<AVAsset>();
}

CMTime AVAsset::duration() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return duration_;
}

void AVAsset::setDuration(const CMTime& duration) {
    std::lock_guard<std::mutex> lock(mutex_);
    duration_ = duration;
}

}  // namespace platform
