#pragma once
// What a configuration document type provides: strict decoding, ordered encoding and a
// 64-bit signed `version` (newer documents have higher versions). A compile-time
// requirement, so any value type can satisfy it.
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "Platform/Foundation/JSONDecoder.h"
#include "Platform/Foundation/JSONEncoder.h"

namespace halcet {

template <typename T>
concept RemoteConfigModel = platform::Decodable<T> && platform::Encodable<T> && std::copy_constructible<T> &&
                            requires(const T& document) {
                                { document.version } -> std::convertible_to<int64_t>;
                                requires std::same_as<std::remove_cvref_t<decltype(T::version)>, int64_t>;
                            };

}  // namespace halcet
