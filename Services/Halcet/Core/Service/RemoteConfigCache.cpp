/*
 * One lock covers each map access, and entryFor returns a copy, so a caller's value stays intact
 * when another thread replaces the entry.
 */
#include "Core/Service/RemoteConfigCache.h"

namespace halcet {

std::optional<std::any> RemoteConfigCache::entryFor(const RemoteConfigAPI& api) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = storage_.find(api);
    if (found == storage_.end()) return std::nullopt;
    return found->second;
}

void RemoteConfigCache::store(const RemoteConfigAPI& api, std::any value) {
    std::lock_guard<std::mutex> lock(mutex_);
    storage_.insert_or_assign(api, std::move(value));
}

}  // namespace halcet
