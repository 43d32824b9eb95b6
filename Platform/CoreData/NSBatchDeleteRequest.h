#pragma once
// Deletes every row a fetch request matches, in the store itself and in one transaction
// (all or none), without loading the rows into a context.
#include "Platform/CoreData/NSFetchRequest.h"

namespace platform {

enum class NSBatchDeleteRequestResultType { resultTypeStatusOnly, resultTypeObjectIDs, resultTypeCount };

struct NSBatchDeleteRequest {
    NSFetchRequest fetchRequest;
    NSBatchDeleteRequestResultType resultType = NSBatchDeleteRequestResultType::resultTypeStatusOnly;

    explicit NSBatchDeleteRequest(NSFetchRequest request) : fetchRequest(std::move(request)) {}
};

}  // namespace platform
