#pragma once
// What a batch deletion gives back, by its request's result type: the identifiers of the
// deleted objects, their number, or only success.
#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/CoreData/NSBatchDeleteRequest.h"
#include "Platform/CoreData/NSManagedObjectID.h"

namespace platform {

struct NSBatchDeleteResult {
    NSBatchDeleteRequestResultType resultType = NSBatchDeleteRequestResultType::resultTypeStatusOnly;
    // For resultTypeObjectIDs.
    std::optional<std::vector<NSManagedObjectID>> objectIDs;
    // For resultTypeCount.
    std::optional<int64_t> count;
};

}  // namespace platform
