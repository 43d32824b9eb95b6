#pragma once
// The image download facility for image views: loads an image view's image from an http or
// https URL over the HTTP client and shows it, and forgets a view's request on cancel, so a
// late image never lands on a view that has moved on (a reused cell).
//
// Rules callers rely on (every member is for the main thread only):
// - A URL whose image is in the memory cache is shown at once, inside the call.
// - Otherwise the view's image is cleared at once (there is no placeholder) and the image
//   is set later, from the main queue, only if the view still wants that URL then: no later
//   set for another URL and no cancel came in between. A view that has gone gets nothing.
// - One request per URL at a time: views that want the same URL wait for the same request.
//   A request that no view waits for any more is cancelled.
// - Requests are plain GETs with success-code validation and a body cap; bodies are decoded
//   off the main thread by the still-image decoder (PNG, JPEG). A failure of any kind leaves
//   the view's image empty, is not cached and is not reported; the next set tries again.
// - Decoded images are kept in a memory cache with a count limit and a pixel-byte limit,
//   emptied on every memory warning.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/NSCache.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Networking/Cancellable.h"
#include "Platform/Networking/HTTPClient.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIImageView.h"

namespace platform {

class ImageViewDownloader : public NSObject {
public:
    static constexpr int64_t kCacheCountLimit = 100;
    // Decoded pixels (4 bytes each) the memory cache keeps at most.
    static constexpr int64_t kCacheByteLimit = int64_t{64} * 1024 * 1024;
    // Larger bodies fail as too large; no preview image needs more.
    static constexpr int64_t kMaximumBodyBytes = int64_t{16} * 1024 * 1024;

    // The process-wide facility over HTTPClient::shared(); never destroyed.
    static std::shared_ptr<ImageViewDownloader> shared();
    // A separate facility over `client` (null: HTTPClient::shared()), with its own cache.
    static std::shared_ptr<ImageViewDownloader> make(std::shared_ptr<HTTPClient> client = nullptr);

    explicit ImageViewDownloader(std::shared_ptr<HTTPClient> client);
    void didCreate() override;

    void setImage(const std::shared_ptr<UIImageView>& imageView, const URL& url);
    // Forgets what the view waits for; its image is left as it is.
    void cancel(const std::shared_ptr<UIImageView>& imageView);

    // The cached image of a URL, or null.
    std::shared_ptr<const UIImage> cachedImage(const URL& url);
    void removeAllCachedImages();
    // URLs with a request running.
    size_t runningRequestCount() const { return requests_.size(); }

    std::string className() const override { return "ImageViewDownloader"; }

private:
    using ViewKey = std::weak_ptr<UIImageView>;
    using ViewOrder = std::owner_less<ViewKey>;
    struct Request {
        uint64_t identifier = 0;
        std::shared_ptr<Cancellable> handle;
        std::vector<ViewKey> waiters;
    };

    void start(const URL& url, const std::shared_ptr<UIImageView>& imageView);
    void detach(const std::shared_ptr<UIImageView>& imageView, const URL& url);
    void finish(const URL& url, uint64_t identifier, std::shared_ptr<const UIImage> image);
    void forgetGoneViews();

    std::shared_ptr<HTTPClient> client_;
    // Where finished bodies are decoded.
    std::shared_ptr<DispatchQueue> decodeQueue_;
    std::shared_ptr<NSCache<std::string, std::shared_ptr<const UIImage>>> cache_;
    NotificationCenter::Token memoryWarningToken_;
    // The URL each waiting view wants.
    std::map<ViewKey, URL, ViewOrder> wanted_;
    // The running request of each URL, by its full text.
    std::map<std::string, Request> requests_;
    uint64_t nextIdentifier_ = 1;
};

// The facility's entry points for an image view, through ImageViewDownloader::shared().
void setImageWithURL(const std::shared_ptr<UIImageView>& imageView, const URL& url);
void cancelImageDownload(const std::shared_ptr<UIImageView>& imageView);

}  // namespace platform
