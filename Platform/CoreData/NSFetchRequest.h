#pragma once
// A fetch: the entity by name, an optional predicate and a fetch limit (0 = no limit).
// Results come in store order (the order rows were inserted).
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/CoreData/NSPredicate.h"

namespace platform {

struct NSFetchRequest {
    std::string entityName;
    std::optional<NSPredicate> predicate;
    int64_t fetchLimit = 0;

    NSFetchRequest() = default;
    explicit NSFetchRequest(std::string entity) : entityName(std::move(entity)) {}
};

}  // namespace platform
