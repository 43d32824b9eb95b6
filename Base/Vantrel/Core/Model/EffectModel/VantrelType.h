#pragma once
// The kind of a timeline item: it picks the item's cell, container view and colour.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct VantrelType {
    enum Value { musicBox, music, pip };

    constexpr VantrelType(Value v) : value(v) {}
    constexpr operator Value() const { return value; }

    // "musicBox", "music", "pip".
    std::string rawValue() const;
    // Exact, case-sensitive match of a raw text; none for any other text.
    static std::optional<VantrelType> fromRawValue(std::string_view text);
    // Every case, in declaration order.
    static const std::vector<VantrelType>& allCases();

    Value value;
};

}  // namespace vantrel

template <>
struct std::hash<vantrel::VantrelType> {
    std::size_t operator()(const vantrel::VantrelType& type) const noexcept {
        return std::hash<std::string>()(type.rawValue());
    }
};
