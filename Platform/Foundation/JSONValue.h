#pragma once
// A read-only position in a parsed JSON document, with its coding path, for strict
// decoding: keys are exact and case-sensitive, a missing or null required key fails,
// container and scalar types are checked, and integers must be exactly integral and
// within 64 bits. Every failure throws DecodingError naming the coding path.
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/JSONDecodingError.h"

namespace platform {

class JSONValue {
public:
    // Parses a whole document: no comments, no trailing text, valid UTF-8 only.
    static JSONValue parse(std::string_view bytes);

    const std::string& codingPath() const { return path_; }
    bool isNull() const { return node_->is_null(); }

    // Keyed access; this value must be an object.
    // The key must be present and not null.
    JSONValue operator[](std::string_view key) const;
    // None when the key is absent or null.
    std::optional<JSONValue> decodeIfPresent(std::string_view key) const;
    bool contains(std::string_view key) const;

    // Scalars.
    int64_t int64Value() const;
    double doubleValue() const;
    bool boolValue() const;
    std::string stringValue() const;

    // Arrays: the elements in order, each with its index in the coding path.
    std::vector<JSONValue> arrayValue() const;

    // A type decodes itself with an explicit constructor taking a JSONValue.
    template <typename T>
        requires std::constructible_from<T, const JSONValue&>
    T decode() const {
        return T(*this);
    }
    template <typename T>
        requires std::constructible_from<T, const JSONValue&>
    std::vector<T> decodeArray() const {
        std::vector<T> result;
        for (const JSONValue& element : arrayValue()) result.push_back(T(element));
        return result;
    }

private:
    JSONValue(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node, std::string path)
        : root_(std::move(root)), node_(node), path_(std::move(path)) {}

    const nlohmann::json& object() const;  // throws unless an object
    [[noreturn]] void mismatch(const char* expected) const;

    std::shared_ptr<const nlohmann::json> root_;  // keeps the document alive
    const nlohmann::json* node_;
    std::string path_;
};

// The integer rule on the number's own text (JSON number grammar): an integer in range,
// or a fraction or exponent form that is exactly integral and in range ("4.0", "4e0").
// None for "4.5", out-of-range values and anything that is not a JSON number.
std::optional<int64_t> jsonExactInt64(std::string_view numberText);

}  // namespace platform
