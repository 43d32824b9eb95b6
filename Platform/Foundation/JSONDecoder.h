#pragma once
// Strict JSON decoding of a whole document into a type that decodes itself from a
// JSONValue (an explicit constructor taking `const JSONValue&`). Throws DecodingError.
#include <concepts>
#include <string_view>

#include "Platform/Foundation/JSONValue.h"

namespace platform {

template <typename T>
concept Decodable = std::constructible_from<T, const JSONValue&>;

class JSONDecoder {
public:
    // Parses `data` (no comments, no trailing text) and decodes the top level as T.
    template <Decodable T>
    T decodeFrom(std::string_view data) const {
        return T(JSONValue::parse(data));
    }
};

}  // namespace platform
