#pragma once
// A table with strong keys and weak (zeroing) values: it never keeps its objects alive, and
// an entry whose object has died looks up as none. Keys enumerate in first-stored order.
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

template <typename Key, typename Value, typename Hash = std::hash<Key>>
class NSMapTable {
public:
    NSMapTable() = default;
    static std::shared_ptr<NSMapTable> strongToWeakObjectsMapTable() { return std::make_shared<NSMapTable>(); }

    // The live object under the key, or null (missing, or its object has died).
    std::shared_ptr<Value> objectForKey(const Key& key) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = index_.find(key);
        return found == index_.end() ? nullptr : found->second->value.lock();
    }

    // Stores the object without owning it. A key already present with a live object keeps its
    // place in the order; a key whose object died counts as new and moves to the end.
    // A null object removes the key.
    void setObjectForKey(const std::shared_ptr<Value>& object, const Key& key) {
        if (!object) {
            removeObjectForKey(key);
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = index_.find(key);
        if (found != index_.end()) {
            if (!found->second->value.expired()) {
                found->second->value = object;
                return;
            }
            entries_.erase(found->second);
            index_.erase(found);
        }
        entries_.push_back(Entry{key, object});
        index_.emplace(key, std::prev(entries_.end()));
        // Sweep dead entries once the table has doubled since the last sweep, so a table whose
        // objects keep dying does not grow without bound.
        if (entries_.size() >= 2 * sizeAfterSweep_ + 16) sweepLocked();
    }

    void removeObjectForKey(const Key& key) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = index_.find(key);
        if (found == index_.end()) return;
        entries_.erase(found->second);
        index_.erase(found);
    }

    void removeAllObjects() {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
        index_.clear();
        sizeAfterSweep_ = 0;
    }

    // Keys whose objects are alive at the moment of the call, in first-stored order. An object
    // may die right after: a later look-up can still give none.
    std::vector<Key> allKeys() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Key> keys;
        keys.reserve(entries_.size());
        for (const auto& entry : entries_)
            if (!entry.value.expired()) keys.push_back(entry.key);
        return keys;
    }

    // The live objects in key order.
    std::vector<std::shared_ptr<Value>> allValues() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::shared_ptr<Value>> values;
        for (const auto& entry : entries_)
            if (auto value = entry.value.lock()) values.push_back(std::move(value));
        return values;
    }

    // The number of entries whose objects are alive.
    size_t count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t live = 0;
        for (const auto& entry : entries_)
            if (!entry.value.expired()) ++live;
        return live;
    }

private:
    struct Entry {
        Key key;
        std::weak_ptr<Value> value;
    };

    void sweepLocked() {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->value.expired()) {
                index_.erase(it->key);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        sizeAfterSweep_ = entries_.size();
    }

    mutable std::mutex mutex_;
    std::list<Entry> entries_;  // first-stored order
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> index_;
    size_t sizeAfterSweep_ = 0;
};

}  // namespace platform
