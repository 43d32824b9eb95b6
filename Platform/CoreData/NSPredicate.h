#pragma once
// A fetch condition from a format text. Only three forms are understood, each comparing one
// attribute with one bound argument: "attribute == %@" (a text or a date), "attribute == %d"
// (an integer), "attribute < %@" (a date). Any other format, a wrong argument count or kind,
// or (at fetch time) an attribute the entity does not have makes the fetch fail. An
// attribute that holds no value never matches. Arguments are bound, never spliced into SQL.
#include <optional>
#include <string>
#include <vector>

#include "Platform/CoreData/AttributeValue.h"

namespace platform {

class NSPredicate {
public:
    enum class Operator { equalTo, lessThan };

    NSPredicate(std::string format, std::vector<AttributeValue> arguments);

    const std::string& predicateFormat() const { return format_; }
    // Set when the format or its arguments are not understood.
    const std::optional<std::string>& formatError() const { return formatError_; }

    const std::string& attributeName() const { return attribute_; }
    Operator comparison() const { return operator_; }
    const AttributeValue& argument() const { return argument_; }

private:
    std::string format_;
    std::optional<std::string> formatError_;
    std::string attribute_;
    Operator operator_ = Operator::equalTo;
    AttributeValue argument_;
};

}  // namespace platform
