/*
 * Implements a tagged value that can hold one of thirteen kinds of data, from null to a callable
 * block. The position of the active alternative in the variant is the tag: the kind lookup indexes
 * a table with it, and type checks and error texts build on that kind. Typed reads test the
 * alternative directly and answer none on a mismatch instead of throwing. Arrays, dictionaries and
 * blocks sit behind shared pointers to const data, so copying a value shares them, while
 * comparison and printing descend through nested containers.
 */
#include "Platform/Foundation/RuntimeValue.h"

#include <ostream>
#include <sstream>

namespace platform {

namespace {

// Merges several lambdas into one callable, so std::visit picks the lambda by the type of the
// active alternative. An alternative that no lambda can take stops the build, so a new one has to
// be handled in both visits below.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets Overloaded{...} deduce its base types from the lambdas, whose types cannot be written out.
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// Default stream formatting keeps six significant digits, so 0.5 gives "0.5" but 1234567.0 gives
// "1.23457e+06". The text is for reading, not for restoring the number; two dates a few seconds
// apart can print alike.
std::string number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

const char* runtimeKindName(RuntimeKind kind) {
    switch (kind) {
    case RuntimeKind::null: return "null";
    case RuntimeKind::boolean: return "boolean";
    case RuntimeKind::integer: return "integer";
    case RuntimeKind::real: return "real";
    case RuntimeKind::string: return "string";
    case RuntimeKind::date: return "date";
    case RuntimeKind::point: return "point";
    case RuntimeKind::size: return "size";
    case RuntimeKind::rect: return "rect";
    case RuntimeKind::array: return "array";
    case RuntimeKind::dictionary: return "dictionary";
    case RuntimeKind::object: return "object";
    case RuntimeKind::block: return "block";
    case RuntimeKind::any: return "any";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "unknown";
}

RuntimeKind RuntimeValue::kind() const {
    // The order of the variant's alternatives.
    static constexpr RuntimeKind kinds[] = {
        RuntimeKind::null,  RuntimeKind::boolean, RuntimeKind::integer, RuntimeKind::real,
        RuntimeKind::string, RuntimeKind::date,   RuntimeKind::point,   RuntimeKind::size,
        RuntimeKind::rect,  RuntimeKind::array,   RuntimeKind::dictionary, RuntimeKind::object,
        RuntimeKind::block,
    };
    // Checks the count only. Two swapped entries would still compile and report wrong kinds, so a
    // new alternative needs its entry at the same position. RuntimeKind::any has no entry because
    // no stored value has that kind.
    static_assert(std::size(kinds) == std::variant_size_v<Storage>);
    return kinds[storage_.index()];
}

// Widening goes one way: integer 3 is accepted where a real is declared, and doubleValue() then
// reads it as 3.0, but real 3.0 is refused for an integer. Null matches only null and any;
// optional parameters add their own null test.
bool RuntimeValue::matches(RuntimeKind wanted) const {
    const RuntimeKind own = kind();
    return wanted == RuntimeKind::any || own == wanted ||
           (wanted == RuntimeKind::real && own == RuntimeKind::integer);
}

std::optional<bool> RuntimeValue::boolValue() const {
    if (auto* value = std::get_if<bool>(&storage_)) return *value;
    return std::nullopt;
}

// A real is not truncated: a value holding 2.0 gives none here.
std::optional<int64_t> RuntimeValue::intValue() const {
    if (auto* value = std::get_if<int64_t>(&storage_)) return *value;
    return std::nullopt;
}

std::optional<double> RuntimeValue::doubleValue() const {
    if (auto* value = std::get_if<double>(&storage_)) return *value;
    // Integers beyond 2^53 may be rounded: 9007199254740993 reads as 9007199254740992.
    if (auto* value = std::get_if<int64_t>(&storage_)) return static_cast<double>(*value);
    return std::nullopt;
}

std::optional<std::string> RuntimeValue::stringValue() const {
    if (auto* value = std::get_if<std::string>(&storage_)) return *value;
    return std::nullopt;
}

std::optional<Date> RuntimeValue::dateValue() const {
    if (auto* value = std::get_if<Date>(&storage_)) return *value;
    return std::nullopt;
}

std::optional<CGPoint> RuntimeValue::pointValue() const {
    if (auto* value = std::get_if<CGPoint>(&storage_)) return *value;
    return std::nullopt;
}

std::optional<CGSize> RuntimeValue::sizeValue() const {
    if (auto* value = std::get_if<CGSize>(&storage_)) return *value;
    return std::nullopt;
}

std::optional<CGRect> RuntimeValue::rectValue() const {
    if (auto* value = std::get_if<CGRect>(&storage_)) return *value;
    return std::nullopt;
}

// The pointer is borrowed, valid only while this value or a copy sharing the array still holds it.
// An empty array gives a non-null pointer, so null means another kind.
const RuntimeValue::Array* RuntimeValue::arrayPointer() const {
    if (auto* value = std::get_if<std::shared_ptr<const Array>>(&storage_)) return value->get();
    return nullptr;
}

const RuntimeValue::Dictionary* RuntimeValue::dictionaryPointer() const {
    if (auto* value = std::get_if<std::shared_ptr<const Dictionary>>(&storage_)) return value->get();
    return nullptr;
}

// Copies the outer vector, so the caller may change the result without affecting this value.
// Nested arrays and dictionaries stay shared.
std::optional<RuntimeValue::Array> RuntimeValue::arrayValue() const {
    if (auto* value = arrayPointer()) return *value;
    return std::nullopt;
}

std::optional<RuntimeValue::Dictionary> RuntimeValue::dictionaryValue() const {
    if (auto* value = dictionaryPointer()) return *value;
    return std::nullopt;
}

std::shared_ptr<NSObject> RuntimeValue::objectValue() const {
    if (auto* value = std::get_if<std::shared_ptr<NSObject>>(&storage_)) return *value;
    return nullptr;
}

std::optional<RuntimeValue::Block> RuntimeValue::blockValue() const {
    if (auto* value = std::get_if<std::shared_ptr<const Block>>(&storage_)) return **value;
    return std::nullopt;
}

// An empty optional means no block was held; a block that returns null gives a filled optional
// holding the null value. Arguments are passed on unchecked.
std::optional<RuntimeValue> RuntimeValue::callBlock(const std::vector<RuntimeValue>& arguments) const {
    auto* value = std::get_if<std::shared_ptr<const Block>>(&storage_);
    if (!value) return std::nullopt;
    auto block = *value;  // stays alive even if the block replaces this value
    return (*block)(arguments);
}

bool RuntimeValue::operator==(const RuntimeValue& other) const {
    // Must come first: the std::get calls below throw on a different alternative. It also makes
    // integer 1 and real 1.0 unequal, although matches() accepts the integer as a real.
    if (storage_.index() != other.storage_.index()) return false;
    return std::visit(
        Overloaded{
            [](std::monostate) { return true; },
            [&](bool value) { return value == std::get<bool>(other.storage_); },
            [&](int64_t value) { return value == std::get<int64_t>(other.storage_); },
            [&](double value) { return value == std::get<double>(other.storage_); },
            [&](const std::string& value) { return value == std::get<std::string>(other.storage_); },
            [&](const Date& value) {
                return value.secondsSince1970 == std::get<Date>(other.storage_).secondsSince1970;
            },
            [&](const CGPoint& value) {
                const auto& o = std::get<CGPoint>(other.storage_);
                return value.x == o.x && value.y == o.y;
            },
            [&](const CGSize& value) {
                const auto& o = std::get<CGSize>(other.storage_);
                return value.width == o.width && value.height == o.height;
            },
            [&](const CGRect& value) {
                const auto& o = std::get<CGRect>(other.storage_);
                return value.origin.x == o.origin.x && value.origin.y == o.origin.y &&
                       value.size.width == o.size.width && value.size.height == o.size.height;
            },
            [&](const std::shared_ptr<const Array>& value) {
                // Compares the arrays, not the pointers, so separately built [1, 2] and [1, 2] are
                // equal. Elements come back through this operator, and one NaN inside makes an
                // array unequal even to itself.
                return *value == *std::get<std::shared_ptr<const Array>>(other.storage_);
            },
            [&](const std::shared_ptr<const Dictionary>& value) {
                return *value == *std::get<std::shared_ptr<const Dictionary>>(other.storage_);
            },
            [&](const std::shared_ptr<NSObject>& value) {
                return value == std::get<std::shared_ptr<NSObject>>(other.storage_);
            },
            [&](const std::shared_ptr<const Block>& value) {
                // std::function has no comparison of two callables, so the shared pointer decides:
                // copies of one value are equal, two values built from the same lambda are not.
                return value == std::get<std::shared_ptr<const Block>>(other.storage_);
            },
        },
        storage_);
}

// Nested values are printed recursively, for example {"a": 1, "b": [true, null]}. Quotes inside
// strings and keys are not escaped, so the result is not parseable JSON.
std::string RuntimeValue::description() const {
    return std::visit(
        Overloaded{
            [](std::monostate) -> std::string { return "null"; },
            [](bool value) -> std::string { return value ? "true" : "false"; },
            [](int64_t value) { return std::to_string(value); },
            [](double value) { return number(value); },
            [](const std::string& value) { return "\"" + value + "\""; },
            [](const Date& value) { return "date(" + number(value.secondsSince1970) + ")"; },
            [](const CGPoint& value) { return "(" + number(value.x) + ", " + number(value.y) + ")"; },
            [](const CGSize& value) { return "(" + number(value.width) + " x " + number(value.height) + ")"; },
            [](const CGRect& value) {
                return "(" + number(value.origin.x) + ", " + number(value.origin.y) + ", " +
                       number(value.size.width) + " x " + number(value.size.height) + ")";
            },
            [](const std::shared_ptr<const Array>& value) {
                std::string text = "[";
                for (size_t i = 0; i < value->size(); ++i) text += (i ? ", " : "") + (*value)[i].description();
                return text + "]";
            },
            [](const std::shared_ptr<const Dictionary>& value) {
                std::string text = "{";
                bool first = true;
                // The map iterates in key order, so equal dictionaries print the same whatever
                // their insertion order.
                for (const auto& [key, item] : *value) {
                    text += (first ? "" : ", ") + ("\"" + key + "\": ") + item.description();
                    first = false;
                }
                return text + "}";
            },
            [](const std::shared_ptr<NSObject>& value) { return "<" + value->className() + ">"; },
            [](const std::shared_ptr<const Block>&) -> std::string { return "<block>"; },
        },
        storage_);
}

// Has to stay in the namespace of RuntimeValue, where gtest finds it by argument-dependent lookup.
void PrintTo(const RuntimeValue& value, std::ostream* os) { *os << value.description(); }

}  // namespace platform
