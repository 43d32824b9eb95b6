#pragma once
// The leaf provider of a still image: loads the file once per burst of requests, redraws
// it fitted to the first fetch's size on the global queue, and answers every waiting time
// with that one image on the main queue. A failed load answers nobody; its completions
// stay registered and the next fetch whose redraw succeeds answers them too.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/Tool/ThumbnailProvider/EffectThumbnailProviderProtocol.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel {

class EffectImageThumbnailProvider : public platform::NSObject, public EffectThumbnailProviderProtocol {
public:
    static std::shared_ptr<EffectImageThumbnailProvider> make(const platform::URL& imageURL);
    explicit EffectImageThumbnailProvider(platform::URL imageURL);

    std::string className() const override { return "EffectImageThumbnailProvider"; }

    const platform::URL imageURL;

    platform::URL assetURL() const override { return imageURL; }
    void cancelAllFetchRequests() override {}
    void fetchThumbnailsFor(const std::vector<platform::NSValue>& times, platform::CGSize thumbnailSize,
                            EffectThumbnailCompletion completionHandler) override;

    // Main thread: whether a load-and-redraw runs.
    bool isRequesting() const { return isRequesting_; }

    // The image at the file, drawn at its fitted size (points, screen scale). None for a
    // missing or undecodable file, a degenerate image, or a size below one pixel or not
    // finite; fitted sides are at least one pixel.
    static std::shared_ptr<const platform::UIImage> resizedImageAt(const platform::URL& url, platform::CGSize size);
    // W × W·(h/w) for an image wider than tall, else (H ÷ (h/w)) × H.
    static platform::CGSize ratioSizeImage(platform::CGSize image, platform::CGSize maximumSize);

private:
    bool isRequesting_ = false;
    // Boxed time to its waiting completions, in first-request order.
    std::vector<std::pair<platform::NSValue, std::vector<EffectThumbnailCompletion>>> requestingCompletions_;
};

// Draws `image` filling (0, 0, size) into a new bitmap at the screen scale, after checking
// the size: none when a side is below one pixel or not finite; sides are raised to one pixel.
std::shared_ptr<const platform::UIImage> drawImageFitted(const std::shared_ptr<const platform::UIImage>& image,
                                                         platform::CGSize size);

}  // namespace vantrel
