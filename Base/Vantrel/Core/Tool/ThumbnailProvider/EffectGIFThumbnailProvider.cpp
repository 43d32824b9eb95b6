/*
 * Serves frames of an animated GIF from main-thread state: a delay list, filled by the first fetch
 * that can read the file, and a list of pending frame indexes with the requests attached to each.
 * A fetch only registers requests and starts the decode loop. The loop takes the front index,
 * decodes and resizes on fetchingQueue, then returns to the main queue to deliver the result and
 * start on the next index. The pending state has no lock because fetches and deliveries both run
 * on the main thread.
 */
#include "Core/Tool/ThumbnailProvider/EffectGIFThumbnailProvider.h"

#include <algorithm>
#include <any>
#include <cfloat>
#include <cmath>
#include <fstream>

#include "Core/Tool/ThumbnailProvider/EffectImageThumbnailProvider.h"
#include "Platform/UIKit/UIScreen.h"

namespace vantrel {

using platform::CGSize;
using platform::DispatchQueue;
using platform::UIImage;

std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path) {
    // Opening at the end makes tellg report the file size; the seek back to 0 below is needed
    // before reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0 || size > (std::streamoff{1} << 30)) return std::nullopt;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    in.seekg(0);
    // An empty file skips the read and yields an empty vector, which is distinct from the nullopt
    // of a failed one.
    if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size)) return std::nullopt;
    return data;
}

std::shared_ptr<EffectGIFThumbnailProvider> EffectGIFThumbnailProvider::make(const platform::URL& gifURL) {
    return platform::make<EffectGIFThumbnailProvider>(gifURL);
}

EffectGIFThumbnailProvider::EffectGIFThumbnailProvider(platform::URL gifURL)
    : gifURL(std::move(gifURL)), fetchingQueue(DispatchQueue::make("com.Vantrel.gifThumbnails")) {}

float EffectGIFThumbnailProvider::singleFrameTimeProperties(const std::optional<platform::CGImagePropertyDictionary>& gif) {
    if (!gif || gif->empty()) return 0.1f;
    auto number = [&](const char* key) -> std::optional<double> {
        auto found = gif->find(key);
        if (found == gif->end()) return std::nullopt;
        // The pointer form of any_cast gives null on a type mismatch instead of throwing, so an
        // entry that is not a double counts as absent.
        if (auto value = std::any_cast<double>(&found->second)) return *value;
        return std::nullopt;
    };
    const auto unclamped = number(platform::kCGImagePropertyGIFUnclampedDelayTime);
    if (!unclamped) return 0.1f;
    float result = static_cast<float>(*unclamped);
    // The negated comparison also catches NaN, along with zero, negative and subnormal values. For
    // example, an unclamped delay of 0 with a plain delay of 0.1 gives 0.1, while an unclamped
    // 0.02 is kept as it is.
    if (!(result >= FLT_MIN)) {
        if (const auto delay = number(platform::kCGImagePropertyGIFDelayTime)) result = static_cast<float>(*delay);
    }
    if (!(result >= FLT_MIN)) return 0.1f;
    return result;
}

std::optional<int64_t> EffectGIFThumbnailProvider::frameIndexForTime(const std::vector<float>& frameTimes, float s) {
    if (s < 0) return 0;
    // NaN fails the comparison above, so it has to be caught here, before the walk.
    if (std::isnan(s)) return std::nullopt;
    float start = 0;
    for (size_t i = 0; i < frameTimes.size(); ++i) {
        const float end = start + frameTimes[i];
        // Each frame covers a half-open span, so a boundary belongs to the later frame. With
        // delays {0.5, 0.25}, time 0.5 gives index 1, and 0.75 is past the end and gives none.
        if (start <= s && s < end) return static_cast<int64_t>(i);
        start = end;
    }
    return std::nullopt;
}

void EffectGIFThumbnailProvider::createFrameTimeGifdataSource(const platform::CGImageSourceRef& source) {
    if (gifFrameTimes_) return;
    // Once set, the list counts as read even if the source has no frames, so later calls return at
    // the check above.
    gifFrameTimes_ = std::vector<float>{};
    const int64_t count = platform::CGImageSourceGetCount(source);
    for (int64_t i = 0; i < count; ++i) {
        std::optional<platform::CGImagePropertyDictionary> gif;
        if (auto properties = platform::CGImageSourceCopyPropertiesAtIndex(source, i)) {
            auto found = properties->find(platform::kCGImagePropertyGIFDictionary);
            if (found != properties->end())
                if (auto dictionary = std::any_cast<platform::CGImagePropertyDictionary>(&found->second)) gif = *dictionary;
        }
        // One entry is pushed per frame even without a GIF dictionary, because a position in this
        // list is used as the frame index when decoding.
        gifFrameTimes_->push_back(singleFrameTimeProperties(gif));
    }
}

void EffectGIFThumbnailProvider::fetchThumbnailsFor(const std::vector<platform::NSValue>& times, CGSize thumbnailSize,
                                                    EffectThumbnailCompletion completionHandler) {
    if (!completionHandler) return;
    for (const auto& boxed : times) {
        const platform::CMTime time = boxed.timeValue();
        if (!gifFrameTimes_) {
            auto data = readWholeFile(gifURL.path());
            auto source = data ? platform::CGImageSourceCreateWithData(*data) : nullptr;
            if (!source) continue;  // dropped; the next time tries again
            createFrameTimeGifdataSource(source);
        }
        const auto index = frameIndexForTime(*gifFrameTimes_, static_cast<float>(time.seconds()));
        if (!index) continue;
        auto& records = requestingCompletions_[*index];
        // Several times can fall on the same frame; they share one decode, and the index is queued
        // only once. Each request keeps its own record, so a repeated time is answered once per
        // occurrence.
        if (std::find(requestingIndexes_.begin(), requestingIndexes_.end(), *index) == requestingIndexes_.end()) {
            records.clear();
            requestingIndexes_.push_back(*index);
        }
        records.push_back({time, completionHandler});
    }
    if (!requestingIndexes_.empty()) generateImagesAsynchronouslyThumbnailSize(thumbnailSize);
}

std::shared_ptr<const UIImage> EffectGIFThumbnailProvider::fetchOriginalImageAt(const std::string& path, int64_t index) {
    auto data = readWholeFile(path);
    if (!data) return nullptr;
    auto source = platform::CGImageSourceCreateWithData(*data);
    if (!source) return nullptr;
    auto image = platform::CGImageSourceCreateImageAtIndex(source, index);
    if (!image) return nullptr;
    return UIImage::make(*image, 1);
}

std::shared_ptr<const UIImage> EffectGIFThumbnailProvider::resizeImageImage(const std::shared_ptr<const UIImage>& image,
                                                                       CGSize maximumSize) {
    if (!image) return nullptr;
    const CGSize size = image->size();
    if (!(size.width > 0) || !(size.height > 0)) return nullptr;
    // The ratio picks the leading side. In a 100 × 100 box, a 400 × 200 image has a = 0.5 and
    // becomes 100 × 50; a 200 × 400 image has a = 2 and becomes 50 × 100.
    const double a = size.height / size.width;
    const CGSize target = a < 1 ? CGSize{maximumSize.width, maximumSize.width * a}
                                : CGSize{maximumSize.height / a, maximumSize.height};
    // The side the fit follows must reach one pixel; the other is raised to one.
    const double scale = platform::UIScreen::main()->scale();
    const double driving = a < 1 ? target.width : target.height;
    // The small slack lets through a side that is one pixel apart from floating-point rounding.
    if (!std::isfinite(driving) || !(driving * scale >= 1 - 1e-9)) return nullptr;
    return drawImageFitted(image, target);
}

void EffectGIFThumbnailProvider::generateImagesAsynchronouslyThumbnailSize(CGSize thumbnailSize) {
    // At most one decode is in flight; a fetch arriving meanwhile only adds to the pending list,
    // which the delivery step below works through.
    if (isRequesting_ || requestingIndexes_.empty()) return;
    isRequesting_ = true;
    const int64_t index = requestingIndexes_.front();
    // The decode keeps the provider alive until its result has been delivered.
    auto self = strongSelf<EffectGIFThumbnailProvider>();
    const std::string path = gifURL.path();
    fetchingQueue->async([self, path, index, thumbnailSize] {
        auto image = resizeImageImage(fetchOriginalImageAt(path, index), thumbnailSize);
        DispatchQueue::main().async([self, index, image, thumbnailSize] {
            auto found = std::find(self->requestingIndexes_.begin(), self->requestingIndexes_.end(), index);
            if (found != self->requestingIndexes_.end()) {
                // The records are moved out and the index removed before any completion runs, so a
                // completion that fetches the same frame again registers a new request without
                // disturbing this loop. A failed decode is delivered as a null image, and a later
                // fetch can try that frame again.
                auto records = std::move(self->requestingCompletions_[index]);
                self->requestingCompletions_.erase(index);
                self->requestingIndexes_.erase(found);
                for (const auto& record : records) record.requestCompletion(record.requestiTimes, image);
            }
            // The flag must be cleared first, since the call below returns at once while it is
            // set.
            self->isRequesting_ = false;
            if (!self->requestingIndexes_.empty()) self->generateImagesAsynchronouslyThumbnailSize(thumbnailSize);
        });
    });
}

}  // namespace vantrel
