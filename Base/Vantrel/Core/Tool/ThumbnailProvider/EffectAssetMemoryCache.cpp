/*
 * Gives the cache cost of an image as its pixel count: 100 × 50 points at scale 2 cost 2 × 50 ×
 * 100 × 2 = 20000.
 */
#include "Core/Tool/ThumbnailProvider/EffectAssetMemoryCache.h"

#include <cmath>

namespace vantrel {

int64_t costForImage(const platform::UIImage& image) {
    const platform::CGSize size = image.size();
    const double pixels = image.scale() * size.height * size.width * image.scale();
    if (!std::isfinite(pixels) || pixels < 0 || pixels >= 9223372036854775808.0) return 0;
    return static_cast<int64_t>(pixels);
}

}  // namespace vantrel
