#pragma once
// Adapter between a thumbnail strip and its provider: turns tile indexes into the
// key-frame times thumbnails are asked for.
#include <cstdint>
#include <memory>
#include <vector>

#include "Core/Tool/ThumbnailProvider/EffectThumbnailProviderProtocol.h"
#include "Core/Tool/TimeConverter/EffectTimeConverterProtocol.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel {

class EffectThumbnailViewProvider : public platform::NSObject {
public:
    static std::shared_ptr<EffectThumbnailViewProvider> make(std::shared_ptr<EffectThumbnailProviderProtocol> provider);
    explicit EffectThumbnailViewProvider(std::shared_ptr<EffectThumbnailProviderProtocol> provider)
        : thumbnailProvider(std::move(provider)) {}

    std::string className() const override { return "EffectThumbnailViewProvider"; }

    const std::shared_ptr<EffectThumbnailProviderProtocol> thumbnailProvider;

    // For each index in order: the converter's key-frame time of its time for the index.
    static std::vector<platform::NSValue> keyFrameTimeSamplesFrom(const std::vector<int64_t>& indexes,
                                                                  const EffectTimeConverterProtocol& converter);
};

}  // namespace vantrel
