#pragma once
// The state of a task; the host gives each number its meaning.
#include <cstdint>
#include <optional>

namespace nuvarin {

enum class OVAIGCEnhanceStatus : int64_t {
    status0 = 0,
    status1 = 1,
    status2 = 2,
    status3 = 3,
    status4 = 4,
};

inline int64_t rawValue(OVAIGCEnhanceStatus status) { return static_cast<int64_t>(status); }

// None outside 0...4.
inline std::optional<OVAIGCEnhanceStatus> OVAIGCEnhanceStatusFromRawValue(int64_t value) {
    if (value < 0 || value > 4) return std::nullopt;
    return static_cast<OVAIGCEnhanceStatus>(value);
}

// A supplied plain number: outside 0...4 it is status0.
inline OVAIGCEnhanceStatus OVAIGCEnhanceStatusFromNumber(int64_t value) {
    return OVAIGCEnhanceStatusFromRawValue(value).value_or(OVAIGCEnhanceStatus::status0);
}

}  // namespace nuvarin
