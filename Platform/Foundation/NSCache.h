#pragma once
// An evicting key-value cache, safe from any thread. Each object carries a cost; with a count
// limit or a total-cost limit set (0 = none) the least recently used objects are evicted once
// a limit is exceeded. Without limits it keeps everything. It reacts to no notification by
// itself: an owner that wants to shed memory on a memory warning observes it and empties
// the cache. Subclasses may extend the four operations (they are virtual).
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Foundation/NSObject.h"

namespace platform {

namespace detail {
template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
}  // namespace detail

template <typename Key, typename Value, typename Hash = std::hash<Key>>
class NSCache : public NSObject {
public:
    // A look-up result: for reference values (shared_ptr) the pointer itself, null when
    // missing; for other values an optional.
    using Lookup = std::conditional_t<detail::IsSharedPtr<Value>::value, Value, std::optional<Value>>;

    NSCache() = default;
    static std::shared_ptr<NSCache> make() { return platform::make<NSCache>(); }

    std::string className() const override { return "NSCache"; }

    // The object stored under the key, or none. A hit counts as a use.
    virtual Lookup objectForKey(const Key& key) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = index_.find(key);
        if (found == index_.end()) return Lookup{};
        entries_.splice(entries_.end(), entries_, found->second);  // now the most recent
        return Lookup{found->second->value};
    }

    // Stores (or replaces) the object under the key with a cost (negative counts as 0), then
    // evicts least recently used objects while a limit is exceeded, the new one last of all:
    // an object costlier than the whole limit is not kept. A null reference removes the key.
    virtual void setObjectForKey(Value object, const Key& key, int64_t cost = 0) {
        if constexpr (detail::IsSharedPtr<Value>::value) {
            if (!object) {
                removeEntry(key);
                return;
            }
        }
        std::vector<Entry> evicted;  // destroyed after the lock is released
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const int64_t clampedCost = cost < 0 ? 0 : cost;
            auto found = index_.find(key);
            if (found != index_.end()) {
                totalCost_ -= found->second->cost;
                evicted.push_back(std::move(*found->second));
                entries_.erase(found->second);
                index_.erase(found);
            }
            entries_.push_back(Entry{key, std::move(object), clampedCost});
            index_.emplace(key, std::prev(entries_.end()));
            totalCost_ += clampedCost;
            evictLocked(evicted);
        }
    }

    virtual void removeObjectForKey(const Key& key) { removeEntry(key); }

    virtual void removeAllObjects() {
        std::list<Entry> removed;
        std::lock_guard<std::mutex> lock(mutex_);
        removed.swap(entries_);
        index_.clear();
        totalCost_ = 0;
    }

    int64_t countLimit() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return countLimit_;
    }
    void setCountLimit(int64_t limit) {
        std::vector<Entry> evicted;
        std::lock_guard<std::mutex> lock(mutex_);
        countLimit_ = limit < 0 ? 0 : limit;
        evictLocked(evicted);
    }
    int64_t totalCostLimit() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return totalCostLimit_;
    }
    void setTotalCostLimit(int64_t limit) {
        std::vector<Entry> evicted;
        std::lock_guard<std::mutex> lock(mutex_);
        totalCostLimit_ = limit < 0 ? 0 : limit;
        evictLocked(evicted);
    }

private:
    struct Entry {
        Key key;
        Value value;
        int64_t cost = 0;
    };

    void removeEntry(const Key& key) {
        std::optional<Entry> removed;
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = index_.find(key);
        if (found == index_.end()) return;
        totalCost_ -= found->second->cost;
        removed.emplace(std::move(*found->second));
        entries_.erase(found->second);
        index_.erase(found);
        // `removed` dies after the lock guard (declared first): no value destructor under lock.
    }

    bool overLimitLocked() const {
        return (countLimit_ > 0 && static_cast<int64_t>(entries_.size()) > countLimit_) ||
               (totalCostLimit_ > 0 && totalCost_ > totalCostLimit_);
    }

    void evictLocked(std::vector<Entry>& evicted) {
        while (!entries_.empty() && overLimitLocked()) {
            auto& oldest = entries_.front();
            totalCost_ -= oldest.cost;
            index_.erase(oldest.key);
            evicted.push_back(std::move(oldest));
            entries_.pop_front();
        }
    }

    mutable std::mutex mutex_;
    std::list<Entry> entries_;  // least recently used first
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> index_;
    __int128 totalCost_ = 0;  // wide: the sum of any costs cannot overflow
    int64_t countLimit_ = 0;
    int64_t totalCostLimit_ = 0;
};

}  // namespace platform
