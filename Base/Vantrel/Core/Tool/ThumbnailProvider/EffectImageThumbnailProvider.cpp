/*
 * Turns one image file into a thumbnail shared by all the times waiting for it. Fetches collect
 * completions per time on the main thread, and the first one starts a load on the global queue;
 * fetches made while it runs only join the list. The redraw is static and works on copies of the
 * URL and size, so the background step touches no provider state.
 */
#include "Core/Tool/ThumbnailProvider/EffectImageThumbnailProvider.h"

#include <algorithm>
#include <cmath>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UIKit/UIGraphicsImageRenderer.h"
#include "Platform/UIKit/UIScreen.h"

namespace vantrel {

using platform::CGSize;
using platform::DispatchQueue;
using platform::UIImage;

std::shared_ptr<const UIImage> drawImageFitted(const std::shared_ptr<const UIImage>& image, CGSize size) {
    if (!image) return nullptr;
    const double scale = platform::UIScreen::main()->scale();
    // The size check comes before the renderer is made. The slack of 1e-9 accepts a side that is
    // one pixel up to rounding, and the max below lifts such a side to a full pixel.
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || !(size.width * scale >= 1 - 1e-9) ||
        !(size.height * scale >= 1 - 1e-9))
        return nullptr;
    const CGSize target{std::max(size.width, 1 / scale), std::max(size.height, 1 / scale)};
    auto renderer = platform::UIGraphicsImageRenderer::make(target);
    return renderer->imageActions([&](platform::UIGraphicsImageRendererContext&) {
        image->drawIn(platform::CGRect{{0, 0}, target});
    });
}

std::shared_ptr<EffectImageThumbnailProvider> EffectImageThumbnailProvider::make(const platform::URL& imageURL) {
    return platform::make<EffectImageThumbnailProvider>(imageURL);
}

EffectImageThumbnailProvider::EffectImageThumbnailProvider(platform::URL imageURL) : imageURL(std::move(imageURL)) {}

CGSize EffectImageThumbnailProvider::ratioSizeImage(CGSize image, CGSize maximumSize) {
    // For a 300 × 200 image in a 90 × 90 box, r is about 0.67 and the result 90 × 60; a 200 × 400
    // image has r = 2 and gives 45 × 90. A square image takes the height-led branch. The width
    // must not be zero, which resizedImageAt checks beforehand.
    const double r = image.height / image.width;
    if (r < 1) return CGSize{maximumSize.width, maximumSize.width * r};
    return CGSize{maximumSize.height / r, maximumSize.height};
}

std::shared_ptr<const UIImage> EffectImageThumbnailProvider::resizedImageAt(const platform::URL& url, CGSize size) {
    auto image = UIImage::makeContentsOfFile(url.path());
    if (!image) return nullptr;
    const CGSize natural = image->size();
    if (!(natural.width > 0) || !(natural.height > 0)) return nullptr;
    // The side the fit follows must itself reach one pixel.
    const double scale = platform::UIScreen::main()->scale();
    // This test must match the one in ratioSizeImage, or the check would look at the wrong side of
    // the box.
    const bool wide = natural.height / natural.width < 1;
    const double driving = wide ? size.width : size.height;
    if (!std::isfinite(driving) || !(driving * scale >= 1 - 1e-9)) return nullptr;
    CGSize fitted = ratioSizeImage(natural, size);
    // Very thin images need this: 3000 × 1 in a 60 × 60 box fits to a height of 0.02 points, which
    // at scale 2 is raised to 0.5. Without it drawImageFitted would refuse the size.
    fitted.width = std::max(fitted.width, 1 / scale);
    fitted.height = std::max(fitted.height, 1 / scale);
    return drawImageFitted(image, fitted);
}

void EffectImageThumbnailProvider::fetchThumbnailsFor(const std::vector<platform::NSValue>& times, CGSize thumbnailSize,
                                                      EffectThumbnailCompletion completionHandler) {
    if (times.empty() || !completionHandler) return;
    for (const auto& time : times) {
        auto found = std::find_if(requestingCompletions_.begin(), requestingCompletions_.end(),
                                  [&](const auto& entry) { return entry.first == time; });
        if (found == requestingCompletions_.end()) requestingCompletions_.push_back({time, {completionHandler}});
        else found->second.push_back(completionHandler);
    }
    if (isRequesting_) return;
    isRequesting_ = true;
    // The load does not keep the provider alive; if it is gone by the time the image is ready,
    // nobody is called.
    auto weak = weakSelf<EffectImageThumbnailProvider>();
    const platform::URL url = imageURL;
    DispatchQueue::global().async([weak, url, thumbnailSize] {
        auto image = resizedImageAt(url, thumbnailSize);
        DispatchQueue::main().async([weak, image] {
            auto self = weak.lock();
            if (!self) return;
            if (!image) {
                self->isRequesting_ = false;
                return;
            }
            // The list is taken out before the loop because a completion may fetch again and
            // append to the member while this one is being walked. The clear gives the moved-from
            // vector a definite empty state.
            auto waiting = std::move(self->requestingCompletions_);
            self->requestingCompletions_.clear();
            for (const auto& [time, completions] : waiting)
                for (const auto& completion : completions) completion(time.timeValue(), image);
            self->isRequesting_ = false;
        });
    });
}

}  // namespace vantrel
