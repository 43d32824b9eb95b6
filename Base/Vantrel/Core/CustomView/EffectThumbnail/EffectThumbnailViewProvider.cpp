/*
 * Runs each tile index through the converter twice, index to time and then time to key-frame time,
 * keeping order and duplicates, so result i belongs to index i and an empty list gives an empty
 * result.
 */
#include "Core/CustomView/EffectThumbnail/EffectThumbnailViewProvider.h"

namespace vantrel {

std::shared_ptr<EffectThumbnailViewProvider> EffectThumbnailViewProvider::make(
    std::shared_ptr<EffectThumbnailProviderProtocol> provider) {
    return platform::make<EffectThumbnailViewProvider>(std::move(provider));
}

std::vector<platform::NSValue> EffectThumbnailViewProvider::keyFrameTimeSamplesFrom(
    const std::vector<int64_t>& indexes, const EffectTimeConverterProtocol& converter) {
    std::vector<platform::NSValue> times;
    times.reserve(indexes.size());
    for (int64_t index : indexes)
        times.emplace_back(converter.keyFrameTimeForTime(converter.timeForOffset(static_cast<double>(index))));
    return times;
}

}  // namespace vantrel
