#pragma once
// The value of one attribute of a managed object: none, or a value of the attribute's kind
// (text, integer, Boolean, floating-point number, date).
#include <cstdint>
#include <string>
#include <variant>

#include "Platform/Foundation/Date.h"

namespace platform {

using AttributeValue = std::variant<std::monostate, bool, int64_t, double, std::string, Date>;

inline bool hasValue(const AttributeValue& value) { return !std::holds_alternative<std::monostate>(value); }

}  // namespace platform
