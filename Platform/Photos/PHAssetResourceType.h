#pragma once
// What a photo asset's resource holds (the platform's raw values).
#include <cstdint>

namespace platform {

enum class PHAssetResourceType : int64_t {
    photo = 1,
    video = 2,
    audio = 3,
    alternatePhoto = 4,
    fullSizePhoto = 5,
    fullSizeVideo = 6,
    adjustmentData = 7,
    adjustmentBasePhoto = 8,
    pairedVideo = 9,
    fullSizePairedVideo = 10,
    adjustmentBasePairedVideo = 11,
    adjustmentBaseVideo = 12,
    photoProxy = 19,
};

}  // namespace platform
