#pragma once
// The leaf provider of an animated GIF: reads the frame delays once, maps each requested
// time to the frame shown then (no wrap-around), decodes one frame at a time on its own
// serial queue, fits it into the requested size and hands it to every request waiting
// for that frame, always on the main queue after the fetch call has returned.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Tool/ThumbnailProvider/EffectThumbnailProviderProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/ImageIO/CGImageSource.h"

namespace vantrel {

class EffectGIFThumbnailProvider : public platform::NSObject, public EffectThumbnailProviderProtocol {
public:
    static std::shared_ptr<EffectGIFThumbnailProvider> make(const platform::URL& gifURL);
    explicit EffectGIFThumbnailProvider(platform::URL gifURL);

    std::string className() const override { return "EffectGIFThumbnailProvider"; }

    const platform::URL gifURL;
    const std::shared_ptr<platform::DispatchQueue> fetchingQueue;

    platform::URL assetURL() const override { return gifURL; }
    void cancelAllFetchRequests() override {}
    // Times no frame covers, and all times while the file cannot be read, get no call.
    void fetchThumbnailsFor(const std::vector<platform::NSValue>& times, platform::CGSize thumbnailSize,
                            EffectThumbnailCompletion completionHandler) override;

    // Main thread: the frame delays once read, in seconds.
    const std::optional<std::vector<float>>& gifFrameTimes() const { return gifFrameTimes_; }

    // The frame shown at `seconds` for these delays: 0 below zero; none at or past the end
    // or for a time that is not a number.
    static std::optional<int64_t> frameIndexForTime(const std::vector<float>& frameTimes, float seconds);
    // One frame's delay from its GIF dictionary: the unclamped delay when positive, else the
    // delay, else 0.1 s.
    static float singleFrameTimeProperties(const std::optional<platform::CGImagePropertyDictionary>& gifProperties);
    // Fits an image into the box (width-led when wider than tall); none below one pixel.
    static std::shared_ptr<const platform::UIImage> resizeImageImage(const std::shared_ptr<const platform::UIImage>& image,
                                                                platform::CGSize maximumSize);

private:
    struct EffectAssetImageGeneratorModel {
        platform::CMTime requestiTimes;
        EffectThumbnailCompletion requestCompletion;
    };

    void createFrameTimeGifdataSource(const platform::CGImageSourceRef& source);
    void generateImagesAsynchronouslyThumbnailSize(platform::CGSize thumbnailSize);
    static std::shared_ptr<const platform::UIImage> fetchOriginalImageAt(const std::string& path, int64_t index);

    std::optional<std::vector<float>> gifFrameTimes_;
    bool isRequesting_ = false;
    std::vector<int64_t> requestingIndexes_;
    std::map<int64_t, std::vector<EffectAssetImageGeneratorModel>> requestingCompletions_;
};

// The whole file, or none when it cannot be read (or is larger than 1 GiB).
std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path);

}  // namespace vantrel
