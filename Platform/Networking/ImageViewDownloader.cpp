/*
 * Loads images for views and keeps the decoded results in a memory cache. wanted_ records which
 * URL each view waits for and requests_ which views wait on each URL; both change together on the
 * main thread, so neither needs a lock. A cache miss goes from setImage to start, the body is
 * decoded on a background queue, and finish returns to the main queue to fill the cache and the
 * views. Cancelling or switching URL goes through detach, which ends a request once its last
 * waiter is gone.
 */
#include "Platform/Networking/ImageViewDownloader.h"

#include <algorithm>
#include <utility>

#include "Platform/Foundation/FileManager.h"
#include "Platform/Networking/DownloadRequest.h"
#include "Platform/Networking/DownloadResponse.h"

namespace platform {

namespace {

// The cache cost of an image at 4 bytes a pixel: 1000 by 500 pixels cost 2,000,000. The product
// starts in 64 bits so that large dimensions don't overflow an int.
int64_t pixelBytes(const UIImage& image) {
    return int64_t{image.cgImage().width()} * image.cgImage().height() * 4;
}

// The image in a downloaded body file, which is removed afterwards in every case.
std::shared_ptr<const UIImage> decodeBody(const DownloadResponse& response) {
    if (!response.result.ok()) return nullptr;
    const std::string path = response.result.value().path();
    auto image = UIImage::makeContentsOfFile(path);
    FileManager::removeItem(path);
    return image;
}

}  // namespace

std::shared_ptr<ImageViewDownloader> ImageViewDownloader::shared() {
    // The pointer is leaked on purpose: no destructor runs at exit, so late callbacks still find a
    // live object.
    static std::shared_ptr<ImageViewDownloader>* downloader =
        new std::shared_ptr<ImageViewDownloader>(make(HTTPClient::shared()));
    return *downloader;
}

std::shared_ptr<ImageViewDownloader> ImageViewDownloader::make(std::shared_ptr<HTTPClient> client) {
    return platform::make<ImageViewDownloader>(client ? std::move(client) : HTTPClient::shared());
}

ImageViewDownloader::ImageViewDownloader(std::shared_ptr<HTTPClient> client)
    : client_(std::move(client)),
      decodeQueue_(DispatchQueue::make("ImageViewDownloader.decode")),
      cache_(NSCache<std::string, std::shared_ptr<const UIImage>>::make()) {
    cache_->setCountLimit(kCacheCountLimit);
    cache_->setTotalCostLimit(kCacheByteLimit);
}

void ImageViewDownloader::didCreate() {
    NSObject::didCreate();
    // The observer holds the cache weakly, so the registration doesn't keep it alive.
    std::weak_ptr<NSCache<std::string, std::shared_ptr<const UIImage>>> cache = cache_;
    memoryWarningToken_ = NotificationCenter::defaultCenter()->addObserver(
        UIApplicationDidReceiveMemoryWarningNotification, [cache](const Notification&) {
            if (auto strong = cache.lock()) strong->removeAllObjects();
        });
}

void ImageViewDownloader::setImage(const std::shared_ptr<UIImageView>& imageView, const URL& url) {
    if (!imageView) return;
    forgetGoneViews();
    const ViewKey key = imageView;
    auto previous = wanted_.find(key);
    // A view moving to another URL leaves the old request first. The URL is copied before the
    // erase, which would destroy the one in the map.
    if (previous != wanted_.end() && previous->second != url) {
        const URL old = previous->second;
        wanted_.erase(previous);
        detach(imageView, old);
    }

    // A hit is possible while a request for the same URL still runs, since finish caches the image
    // of a cancelled download too. The view therefore leaves that request as well.
    if (auto image = cache_->objectForKey(url.absoluteString())) {
        wanted_.erase(key);
        detach(imageView, url);
        imageView->setImage(image);
        return;
    }

    imageView->setImage(nullptr);
    wanted_.insert_or_assign(key, url);
    auto running = requests_.find(url.absoluteString());
    if (running == requests_.end()) {
        start(url, imageView);
        return;
    }
    auto& waiters = running->second.waiters;
    // Two weak pointers name the same view when neither orders before the other. Setting the same
    // URL twice on a view thus adds it once.
    const bool waiting = std::any_of(waiters.begin(), waiters.end(), [&](const ViewKey& waiter) {
        return !ViewOrder()(waiter, key) && !ViewOrder()(key, waiter);
    });
    if (!waiting) waiters.push_back(key);
}

void ImageViewDownloader::cancel(const std::shared_ptr<UIImageView>& imageView) {
    if (!imageView) return;
    auto found = wanted_.find(ViewKey(imageView));
    if (found == wanted_.end()) return;
    const URL url = found->second;
    wanted_.erase(found);
    detach(imageView, url);
}

std::shared_ptr<const UIImage> ImageViewDownloader::cachedImage(const URL& url) {
    return cache_->objectForKey(url.absoluteString());
}

void ImageViewDownloader::removeAllCachedImages() { cache_->removeAllObjects(); }

void ImageViewDownloader::start(const URL& url, const std::shared_ptr<UIImageView>& imageView) {
    // Tells this request from an earlier or later one for the same URL; finish compares it.
    const uint64_t identifier = nextIdentifier_++;
    auto weakSelf = this->weakSelf<ImageViewDownloader>();

    DownloadRequest request;
    request.url = url;
    request.validation = ValidationType::successCodes;
    request.maximumBodySize = kMaximumBodyBytes;
    request.callbackQueue = decodeQueue_;
    // Only a weak reference is captured, so a running download doesn't keep the downloader alive.
    // The body file is still decoded and removed if the downloader has gone.
    request.completion = [weakSelf, url, identifier](const DownloadResponse& response) {
        auto image = decodeBody(response);  // off the main thread
        DispatchQueue::main().async([weakSelf, url, identifier, image = std::move(image)]() mutable {
            if (auto self = weakSelf.lock()) self->finish(url, identifier, std::move(image));
        });
    };

    // finish is queued to the main thread, where this code is running, so it can't look for the
    // entry before it is complete.
    Request& entry = requests_[url.absoluteString()];
    entry.identifier = identifier;
    entry.waiters = {ViewKey(imageView)};
    entry.handle = client_->download(std::move(request));
}

void ImageViewDownloader::detach(const std::shared_ptr<UIImageView>& imageView, const URL& url) {
    auto running = requests_.find(url.absoluteString());
    if (running == requests_.end()) return;
    const ViewKey key = imageView;
    auto& waiters = running->second.waiters;
    // Expired views are dropped along with the given one, otherwise a destroyed view would keep
    // the request running.
    std::erase_if(waiters, [&](const ViewKey& waiter) {
        return waiter.expired() || (!ViewOrder()(waiter, key) && !ViewOrder()(key, waiter));
    });
    if (!waiters.empty()) return;
    // Nobody wants this image any more.
    auto handle = std::move(running->second.handle);
    // The entry goes before the cancel, so a completion that still arrives finds no request of its
    // own. The handle was moved out because the erase destroys the entry.
    requests_.erase(running);
    if (handle) handle->cancel();
}

void ImageViewDownloader::finish(const URL& url, uint64_t identifier, std::shared_ptr<const UIImage> image) {
    // Cached before the cancellation check: an image that arrived in full is kept even if nobody
    // waits for it now.
    if (image) cache_->setObjectForKey(image, url.absoluteString(), pixelBytes(*image));
    auto running = requests_.find(url.absoluteString());
    // Say request 1 is cancelled and the URL is asked for again as request 2: a late finish of 1
    // must not take the waiters of 2.
    if (running == requests_.end() || running->second.identifier != identifier) return;  // cancelled
    const std::vector<ViewKey> waiters = std::move(running->second.waiters);
    requests_.erase(running);

    for (const ViewKey& waiter : waiters) {
        auto view = waiter.lock();
        if (!view) continue;
        auto found = wanted_.find(waiter);
        // A view gets the image only if it still wants this URL. After a failure its entry is
        // removed all the same, so a later set starts afresh.
        if (found == wanted_.end() || found->second != url) continue;
        wanted_.erase(found);
        if (image) view->setImage(image);
    }
}

// Expired keys keep their place in the map, as ordering goes by ownership, but nothing else would
// remove them.
void ImageViewDownloader::forgetGoneViews() {
    std::erase_if(wanted_, [](const auto& entry) { return entry.first.expired(); });
}

void setImageWithURL(const std::shared_ptr<UIImageView>& imageView, const URL& url) {
    ImageViewDownloader::shared()->setImage(imageView, url);
}

void cancelImageDownload(const std::shared_ptr<UIImageView>& imageView) {
    ImageViewDownloader::shared()->cancel(imageView);
}

}  // namespace platform
