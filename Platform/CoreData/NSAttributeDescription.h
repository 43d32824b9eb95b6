#pragma once
// One attribute of an entity: name, type, whether it may hold no value, whether the store
// indexes it, and (for a non-optional one) the default a migration fills into existing rows.
#include <optional>
#include <string>

#include "Platform/CoreData/AttributeValue.h"

namespace platform {

enum class NSAttributeType { string, integer16, boolean, double_, date };

// "string", "integer16", "boolean", "double", "date" (the model document's names).
const char* attributeTypeName(NSAttributeType type);
std::optional<NSAttributeType> attributeTypeFromName(const std::string& name);
// Whether `value` is none or of the kind `type` holds.
bool attributeValueFits(NSAttributeType type, const AttributeValue& value);

struct NSAttributeDescription {
    std::string name;
    NSAttributeType attributeType = NSAttributeType::string;
    bool isOptional = true;
    bool isIndexed = false;
    AttributeValue defaultValue;
};

}  // namespace platform
