/*
 * Parses a format text once, during construction, with one cursor moving left to right over
 * attribute, operator, placeholder and end of text. The first mismatch sets formatError_ and
 * returns, leaving the members not yet reached at their defaults. Callers therefore need to check
 * formatError() before relying on the other accessors.
 */
#include "Platform/CoreData/NSPredicate.h"

#include <cctype>

namespace platform {
namespace {

void skipSpaces(const std::string& text, size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
}

}  // namespace

NSPredicate::NSPredicate(std::string format, std::vector<AttributeValue> arguments) : format_(std::move(format)) {
    const std::string& text = format_;
    size_t at = 0;
    skipSpaces(text, at);
    size_t start = at;
    while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_')) ++at;
    attribute_ = text.substr(start, at - start);
    if (attribute_.empty() || std::isdigit(static_cast<unsigned char>(attribute_[0]))) {
        formatError_ = "unsupported predicate format";
        return;
    }
    skipSpaces(text, at);
    // The cursor may already equal text.size() here. compare accepts that position and sees an
    // empty piece, so a bare "name" ends in the error branch instead of throwing.
    if (text.compare(at, 2, "==") == 0) {
        operator_ = Operator::equalTo;
        at += 2;
    } else if (text.compare(at, 1, "<") == 0 && text.compare(at, 2, "<=") != 0) {
        operator_ = Operator::lessThan;
        at += 1;
    } else {
        formatError_ = "unsupported predicate format";
        return;
    }
    skipSpaces(text, at);
    bool integerPlaceholder;
    if (text.compare(at, 2, "%@") == 0) {
        integerPlaceholder = false;
    } else if (text.compare(at, 2, "%d") == 0) {
        integerPlaceholder = true;
    } else {
        formatError_ = "unsupported predicate format";
        return;
    }
    at += 2;
    skipSpaces(text, at);
    if (at != text.size()) {
        formatError_ = "unsupported predicate format";
        return;
    }
    if (arguments.size() != 1) {
        formatError_ = "wrong number of predicate arguments";
        return;
    }
    argument_ = std::move(arguments[0]);
    bool fits;
    if (integerPlaceholder) {
        fits = operator_ == Operator::equalTo &&
               (std::holds_alternative<int64_t>(argument_) || std::holds_alternative<bool>(argument_));
        // A Boolean is stored as an integer, so true given for "flag == %d" becomes int64_t 1 and
        // readers of argument() meet one kind for %d.
        if (auto* flag = std::get_if<bool>(&argument_)) argument_ = int64_t(*flag ? 1 : 0);
    } else if (operator_ == Operator::lessThan) {
        fits = std::holds_alternative<Date>(argument_);
    } else {
        fits = std::holds_alternative<std::string>(argument_) || std::holds_alternative<Date>(argument_);
    }
    // The attribute, operator and argument stay filled in even on this error; only formatError_
    // tells that they don't fit together.
    if (!fits) formatError_ = "predicate argument of the wrong kind";
}

}  // namespace platform
