/*
 * Translates attribute types to names and back, and checks a value's kind against a type. The
 * reverse lookup compares against the forward function's results, so each spelling is kept in one
 * place.
 */
#include "Platform/CoreData/NSAttributeDescription.h"

namespace platform {

const char* attributeTypeName(NSAttributeType type) {
    switch (type) {
        case NSAttributeType::string: return "string";
        case NSAttributeType::integer16: return "integer16";
        case NSAttributeType::boolean: return "boolean";
        case NSAttributeType::double_: return "double";
        case NSAttributeType::date: return "date";
    }
    return "string";
}

std::optional<NSAttributeType> attributeTypeFromName(const std::string& name) {
    // A new type must be listed here too, or its name would not be found.
    for (auto type : {NSAttributeType::string, NSAttributeType::integer16, NSAttributeType::boolean,
                      NSAttributeType::double_, NSAttributeType::date}) {
        if (name == attributeTypeName(type)) return type;
    }
    return std::nullopt;
}

bool attributeValueFits(NSAttributeType type, const AttributeValue& value) {
    // No value fits every type; whether the attribute is optional is not considered here.
    if (!hasValue(value)) return true;
    // The held alternative must match exactly, without conversion: an int64_t 1 does not fit
    // double_.
    switch (type) {
        case NSAttributeType::string: return std::holds_alternative<std::string>(value);
        case NSAttributeType::integer16: return std::holds_alternative<int64_t>(value);
        case NSAttributeType::boolean: return std::holds_alternative<bool>(value);
        case NSAttributeType::double_: return std::holds_alternative<double>(value);
        case NSAttributeType::date: return std::holds_alternative<Date>(value);
    }
    return false;
}

}  // namespace platform
