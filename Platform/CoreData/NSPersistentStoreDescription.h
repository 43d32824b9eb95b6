#pragma once
// How a container opens its store: the file, migration switches and SQLite pragmas.
// Pragmas understood: "journal_mode" (the store is always kept in "WAL"; any other value
// fails the load) and "synchronous" ("0"-"3" or OFF, NORMAL, FULL, EXTRA).
#include <map>
#include <optional>
#include <string>

#include "Platform/Foundation/URL.h"

namespace platform {

struct NSPersistentStoreDescription {
    std::optional<URL> url;
    std::string type = "SQLite";
    bool shouldMigrateStoreAutomatically = true;
    bool shouldInferMappingModelAutomatically = true;
    // Open without writing anything; a store that needs creating or migrating then fails.
    bool isReadOnly = false;
    std::map<std::string, std::string> pragmas;

    NSPersistentStoreDescription() = default;
    explicit NSPersistentStoreDescription(URL storeURL) : url(std::move(storeURL)) {}

    void setValueForPragmaNamed(const std::optional<std::string>& value, const std::string& name) {
        if (value)
            pragmas[name] = *value;
        else
            pragmas.erase(name);
    }
};

}  // namespace platform
