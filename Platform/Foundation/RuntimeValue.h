#pragma once
// The values that travel through the object runtime: null, Boolean, integer, floating-point
// number, text, date, point, size, rectangle, array, text-keyed dictionary, object or block.
// Typed accessors answer none when the value holds another kind.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/NSObject.h"

namespace platform {

enum class RuntimeKind {
    null,
    boolean,
    integer,
    real,
    string,
    date,
    point,
    size,
    rect,
    array,
    dictionary,
    object,
    block,
    any,  // only in declared parameter lists: accepts every kind
};

// "integer", "string", ...: used in error descriptions.
const char* runtimeKindName(RuntimeKind kind);

class RuntimeValue {
public:
    using Array = std::vector<RuntimeValue>;
    using Dictionary = std::map<std::string, RuntimeValue>;
    using Block = std::function<RuntimeValue(const std::vector<RuntimeValue>&)>;

    RuntimeValue() = default;  // null
    RuntimeValue(std::nullptr_t) {}
    // Only a real bool becomes a Boolean (no pointer or lambda slips in through bool).
    template <std::same_as<bool> T>
    RuntimeValue(T value) : storage_(value) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    RuntimeValue(T value) : storage_(static_cast<int64_t>(value)) {}
    RuntimeValue(double value) : storage_(value) {}
    RuntimeValue(float value) : storage_(static_cast<double>(value)) {}
    RuntimeValue(std::string value) : storage_(std::move(value)) {}
    RuntimeValue(std::string_view value) : storage_(std::string(value)) {}
    RuntimeValue(const char* value) : storage_(std::string(value ? value : "")) {}
    RuntimeValue(Date value) : storage_(value) {}
    RuntimeValue(CGPoint value) : storage_(value) {}
    RuntimeValue(CGSize value) : storage_(value) {}
    RuntimeValue(CGRect value) : storage_(value) {}
    RuntimeValue(Array value) : storage_(std::make_shared<const Array>(std::move(value))) {}
    RuntimeValue(Dictionary value) : storage_(std::make_shared<const Dictionary>(std::move(value))) {}
    // An object; a null pointer gives the null value.
    template <typename T>
        requires std::derived_from<T, NSObject>
    RuntimeValue(std::shared_ptr<T> object) {
        if (object) storage_ = std::shared_ptr<NSObject>(std::move(object));
    }
    // A block; an empty function gives the null value.
    RuntimeValue(Block block) {
        if (block) storage_ = std::make_shared<const Block>(std::move(block));
    }
    static RuntimeValue block(Block block) { return RuntimeValue(std::move(block)); }
    static RuntimeValue array(Array values) { return RuntimeValue(std::move(values)); }
    static RuntimeValue dictionary(Dictionary values) { return RuntimeValue(std::move(values)); }

    RuntimeKind kind() const;
    bool isNull() const { return kind() == RuntimeKind::null; }
    // Whether the value may be passed where `kind` is declared: the same kind, an integer
    // where a real number is declared, or anything where `any` is.
    bool matches(RuntimeKind kind) const;

    std::optional<bool> boolValue() const;
    std::optional<int64_t> intValue() const;
    std::optional<double> doubleValue() const;  // a real number, or an integer widened
    std::optional<std::string> stringValue() const;
    std::optional<Date> dateValue() const;
    std::optional<CGPoint> pointValue() const;
    std::optional<CGSize> sizeValue() const;
    std::optional<CGRect> rectValue() const;
    std::optional<Array> arrayValue() const;
    std::optional<Dictionary> dictionaryValue() const;
    // Without copying: null when the value is not an array / dictionary.
    const Array* arrayPointer() const;
    const Dictionary* dictionaryPointer() const;
    // The object, null when the value holds none.
    std::shared_ptr<NSObject> objectValue() const;
    // The object as T, null when it holds none or another type.
    template <typename T>
    std::shared_ptr<T> objectAs() const {
        return std::dynamic_pointer_cast<T>(objectValue());
    }
    std::optional<Block> blockValue() const;
    // Calls a block value; none when the value is not a block.
    std::optional<RuntimeValue> callBlock(const std::vector<RuntimeValue>& arguments) const;

    // Equal kinds and contents; objects by identity, blocks only when they are the same block.
    bool operator==(const RuntimeValue& other) const;

    // A short readable form for messages and test output.
    std::string description() const;

private:
    using Storage = std::variant<std::monostate, bool, int64_t, double, std::string, Date, CGPoint, CGSize, CGRect,
                                 std::shared_ptr<const Array>, std::shared_ptr<const Dictionary>,
                                 std::shared_ptr<NSObject>, std::shared_ptr<const Block>>;
    Storage storage_;
};

// gtest prints values through this.
void PrintTo(const RuntimeValue& value, std::ostream* os);

}  // namespace platform
