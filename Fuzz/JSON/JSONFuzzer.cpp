// JSON documents from outside (downloaded configuration). The strict reader accepts exactly
// what the strict grammar accepts; an accepted document re-encodes to text that reads back
// as the same value, and the reader's scalars and arrays agree with the document.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Fuzz/FuzzCheck.h"
#include "Platform/Foundation/JSONDecodingError.h"
#include "Platform/Foundation/JSONValue.h"

namespace {

using platform::DecodingError;
using platform::JSONValue;

std::optional<JSONValue> read(std::string_view text) {
    try {
        return JSONValue::parse(text);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

bool hasInfinity(const nlohmann::json& json) {
    if (json.is_number_float()) return std::isinf(json.get<double>());
    if (json.is_structured())
        for (const auto& element : json)
            if (hasInfinity(element)) return true;
    return false;
}

// The reader's view of one value against the document's.
void expectAgrees(const JSONValue& value, const nlohmann::json& json, int depth) {
    FUZZ_CHECK(value.isNull() == json.is_null());
    if (json.is_string()) FUZZ_CHECK(value.stringValue() == json.get<std::string>());
    if (json.is_boolean()) FUZZ_CHECK(value.boolValue() == json.get<bool>());
    if (json.is_number_integer() && !json.is_number_unsigned()) FUZZ_CHECK(value.int64Value() == json.get<int64_t>());
    if (json.is_number()) {
        const double expected = json.get<double>();
        FUZZ_CHECK(value.doubleValue() == expected);
    }
    if (json.is_array() && depth < 4) {
        const auto elements = value.arrayValue();
        FUZZ_CHECK(elements.size() == json.size());
        for (size_t i = 0; i < elements.size(); ++i) expectAgrees(elements[i], json[i], depth + 1);
    }
    if (json.is_object() && depth < 4) {
        for (const auto& [key, member] : json.items()) {
            FUZZ_CHECK(value.contains(key));
            if (!member.is_null()) expectAgrees(value[key], member, depth + 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto value = read(text);
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false, false);
    // The JSON library reads a NUL byte as the end of the input, so the reference refuses
    // any NUL itself: nothing may follow a value but whitespace.
    const bool valid = text.find('\0') == std::string::npos && !document.is_discarded();
    FUZZ_CHECK(value.has_value() == valid);
    if (!value) return 0;

    const std::string encoded = document.dump();
    FUZZ_CHECK(read(encoded).has_value());
    // A number beyond a double's range reads as infinite and is written as null.
    FUZZ_CHECK(nlohmann::json::parse(encoded) == document || hasInfinity(document));
    // Every access here matches the value's type, so none may throw.
    expectAgrees(*value, document, 0);
    return 0;
}
