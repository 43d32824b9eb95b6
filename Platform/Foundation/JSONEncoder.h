#pragma once
// JSON encoding that keeps field order: a type writes itself into an ordered object with
// `void encodeTo(nlohmann::ordered_json&) const`.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

template <typename T>
concept Encodable = requires(const T& value, nlohmann::ordered_json& container) {
    value.encodeTo(container);
};

class JSONEncoder {
public:
    // Compact text; invalid UTF-8 in strings is replaced, never thrown.
    template <Encodable T>
    std::string encode(const T& value) const {
        return dump(encodeValue(value));
    }

    template <Encodable T>
    static nlohmann::ordered_json encodeValue(const T& value) {
        nlohmann::ordered_json container = nlohmann::ordered_json::object();
        value.encodeTo(container);
        return container;
    }
    template <Encodable T>
    static nlohmann::ordered_json encodeArray(const std::vector<T>& values) {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const T& value : values) array.push_back(encodeValue(value));
        return array;
    }

    static std::string dump(const nlohmann::ordered_json& json);
};

}  // namespace platform
