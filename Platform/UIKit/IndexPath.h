#pragma once
// The position of an item in a sectioned list: compared and hashed by both numbers,
// ordered section first.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

namespace platform {

struct IndexPath {
    int64_t section = 0;
    int64_t item = 0;

    auto operator<=>(const IndexPath&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const IndexPath& indexPath) {
    return out << "[" << indexPath.section << ", " << indexPath.item << "]";
}

}  // namespace platform

template <>
struct std::hash<platform::IndexPath> {
    size_t operator()(const platform::IndexPath& indexPath) const noexcept {
        const size_t s = std::hash<int64_t>()(indexPath.section);
        return s ^ (std::hash<int64_t>()(indexPath.item) + 0x9e3779b97f4a7c15ULL + (s << 6) + (s >> 2));
    }
};
