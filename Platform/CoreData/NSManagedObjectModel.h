#pragma once
// A data model: a version number and its entities. It is read from a model document, a JSON
// file (or a ".momd" folder holding it as "model.json"):
//   {"version": 2, "entities": [{"name": "...", "managedObjectClassName": "...",
//     "uniquenessConstraints": [["a"]],
//     "attributes": [{"name": "a", "type": "string", "optional": true, "indexed": true},
//                    {"name": "b", "type": "integer16", "optional": false, "default": 0}]}]}
// Types: "string", "integer16", "boolean", "double", "date" (a date default is seconds since
// 1970). A non-optional attribute needs a default of its type.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/Foundation/URL.h"

namespace platform {

class NSManagedObjectModel {
public:
    // None when the document is missing, not JSON or not a valid model (unknown type, a name
    // that is not an identifier, a repeated name, a version outside 1...2^31-1, a missing
    // default, a uniqueness constraint naming no attribute).
    static std::shared_ptr<NSManagedObjectModel> make(const URL& contentsOf);
    static std::shared_ptr<NSManagedObjectModel> makeFromJSONText(const std::string& text);

    int64_t version = 1;
    std::vector<std::shared_ptr<NSEntityDescription>> entities;

    std::shared_ptr<NSEntityDescription> entityNamed(const std::string& name) const;
};

}  // namespace platform
