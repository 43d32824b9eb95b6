#pragma once
// Delivers thumbnails of one media source for requested media times. The contract every
// provider keeps:
// - every completion call carries one of the requested times (boxed-time identity: value,
//   timescale, flags and epoch), never another;
// - completions run on the main thread: inside the fetch call only for images already in
//   a cache, otherwise later through the main queue;
// - the image may be missing (callers ignore such calls); a time may be answered more than
//   once (a nearby placeholder, then the real image) or never (an unreadable source);
// - an empty list of times does nothing.
#include <functional>
#include <memory>
#include <vector>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UIKit/UIImage.h"

namespace vantrel {

using EffectThumbnailCompletion =
    std::function<void(const platform::CMTime& time, std::shared_ptr<const platform::UIImage> image)>;

class EffectThumbnailProviderProtocol {
public:
    virtual ~EffectThumbnailProviderProtocol() = default;

    // The file the provider draws from.
    virtual platform::URL assetURL() const = 0;
    // The caller no longer needs outstanding results (no provider of this library stops work).
    virtual void cancelAllFetchRequests() = 0;
    // Called on the main thread.
    virtual void fetchThumbnailsFor(const std::vector<platform::NSValue>& times, platform::CGSize thumbnailSize,
                                    EffectThumbnailCompletion completionHandler) = 0;
};

// Whether `time` is one of `times` by boxed-time identity.
bool containsBoxedTime(const std::vector<platform::NSValue>& times, const platform::CMTime& time);

}  // namespace vantrel
