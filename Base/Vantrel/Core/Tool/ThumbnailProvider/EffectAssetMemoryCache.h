#pragma once
// The in-memory image cache of the thumbnail pipeline, in two tiers: a strong tier (the
// evicting cache this type extends, no limits set) and a weak tier that finds an object
// the strong tier dropped while anything else still holds it, and then puts it back into
// the strong tier with the image's pixel count as cost. A memory warning empties the
// strong tier only.
//
// One lock covers look-up-and-promote, set, remove and remove-all, so a promotion can
// never bring back an object a concurrent remove has just deleted.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Foundation/NSCache.h"
#include "Platform/Foundation/NSMapTable.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/UIImage.h"

namespace vantrel {

// Pixels of an image: scale × height × width × scale in points, truncated toward zero
// (0 for a size that is not a finite, non-negative number within 64 bits).
int64_t costForImage(const platform::UIImage& image);

template <typename Key = std::string, typename Value = const platform::UIImage>
class EffectAssetMemoryCache : public platform::NSCache<Key, std::shared_ptr<Value>> {
    using Strong = platform::NSCache<Key, std::shared_ptr<Value>>;

public:
    static std::shared_ptr<EffectAssetMemoryCache> make() { return platform::make<EffectAssetMemoryCache>(); }
    EffectAssetMemoryCache() = default;

    std::string className() const override { return "EffectAssetMemoryCache"; }

    // The cost an image is stored and promoted with: its pixel count.
    static int64_t costForImage(const platform::UIImage& image) { return vantrel::costForImage(image); }

    void didCreate() override {
        Strong::didCreate();
        std::weak_ptr<EffectAssetMemoryCache> weakSelf = this->template weakSelf<EffectAssetMemoryCache>();
        // The handler holds the cache weakly: a post racing the cache's end finds it gone.
        token_ = platform::NotificationCenter::defaultCenter()->addObserver(
            platform::UIApplicationDidReceiveMemoryWarningNotification, [weakSelf](const platform::Notification& n) {
                if (auto self = weakSelf.lock()) self->didReceiveMemoryWarning(n);
            });
    }

    void setObjectForKey(std::shared_ptr<Value> object, const Key& key, int64_t cost = 0) override {
        std::lock_guard<std::mutex> lock(weakCacheLock_);
        Strong::setObjectForKey(object, key, cost);
        weakCache_.setObjectForKey(object, key);
    }

    std::shared_ptr<Value> objectForKey(const Key& key) override {
        std::lock_guard<std::mutex> lock(weakCacheLock_);
        if (auto hit = Strong::objectForKey(key)) return hit;
        auto object = weakCache_.objectForKey(key);
        if (!object) return nullptr;
        int64_t cost = 0;
        if (auto image = dynamic_cast<const platform::UIImage*>(static_cast<const platform::NSObject*>(object.get())))
            cost = costForImage(*image);
        Strong::setObjectForKey(object, key, cost);
        return object;
    }

    void removeObjectForKey(const Key& key) override {
        std::lock_guard<std::mutex> lock(weakCacheLock_);
        Strong::removeObjectForKey(key);
        weakCache_.removeObjectForKey(key);
    }

    void removeAllObjects() override {
        std::lock_guard<std::mutex> lock(weakCacheLock_);
        Strong::removeAllObjects();
        weakCache_.removeAllObjects();
    }

    // The weak tier's keys (objects alive at the moment of the call), first stored first.
    std::vector<Key> allKeys() const {
        std::lock_guard<std::mutex> lock(weakCacheLock_);
        return weakCache_.allKeys();
    }

    // Empties the strong tier alone.
    void didReceiveMemoryWarning(const platform::Notification&) {
        std::lock_guard<std::mutex> lock(weakCacheLock_);
        Strong::removeAllObjects();
    }

private:
    // Guards the weak tier and, with it, every step that touches both tiers.
    mutable std::mutex weakCacheLock_;
    platform::NSMapTable<Key, Value> weakCache_;
    platform::NotificationCenter::Token token_;
};

using EffectImageMemoryCache = EffectAssetMemoryCache<std::string, const platform::UIImage>;

}  // namespace vantrel
