#pragma once
// The decoded documents of this process, one per case. Reads and stores are serialised by
// a mutex held only for the map access; reading and decoding files happen outside it.
#include <any>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "Core/Model/RemoteConfigModel.h"
#include "Core/Networking/RemoteConfigAPI.h"

namespace halcet {

class RemoteConfigCache {
public:
    static std::shared_ptr<RemoteConfigCache> make() { return std::make_shared<RemoteConfigCache>(); }

    // A copy of the entry, or none.
    std::optional<std::any> entryFor(const RemoteConfigAPI& api) const;
    // Replaces any earlier entry.
    void store(const RemoteConfigAPI& api, std::any value);

    // The entry as T when it holds one (a checked cast), else none.
    template <RemoteConfigModel T>
    std::optional<T> valueFor(const RemoteConfigAPI& api) const {
        auto entry = entryFor(api);
        if (!entry) return std::nullopt;
        if (const T* value = std::any_cast<T>(&*entry)) return *value;
        return std::nullopt;
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<RemoteConfigAPI, std::any> storage_;
};

}  // namespace halcet
