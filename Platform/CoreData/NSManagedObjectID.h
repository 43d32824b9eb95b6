#pragma once
// The identity of a stored object: its store, its entity and its row. An object inserted
// into a context and not yet saved has a temporary identity (rowID 0).
#include <compare>
#include <cstdint>
#include <string>

namespace platform {

struct NSManagedObjectID {
    uint64_t storeIdentifier = 0;
    std::string entityName;
    int64_t rowID = 0;
    uint64_t temporaryNumber = 0;

    bool isTemporaryID() const { return rowID == 0; }
    friend auto operator<=>(const NSManagedObjectID&, const NSManagedObjectID&) = default;
    friend bool operator==(const NSManagedObjectID&, const NSManagedObjectID&) = default;
};

}  // namespace platform
