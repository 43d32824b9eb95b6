/*
 * Turns each kind into its raw text and back. The way back compares the text with rawValue() of
 * each entry of allCases(), so a new kind needs both a switch case and a list entry.
 */
#include "Core/Model/EffectModel/VantrelType.h"

namespace vantrel {

std::string VantrelType::rawValue() const {
    switch (value) {
        case musicBox: return "musicBox";
        case music: return "music";
        case pip: return "pip";
    }
    return {};
}

std::optional<VantrelType> VantrelType::fromRawValue(std::string_view text) {
    for (const auto& type : allCases()) {
        if (type.rawValue() == text) return type;
    }
    return std::nullopt;
}

const std::vector<VantrelType>& VantrelType::allCases() {
    static const std::vector<VantrelType> cases{musicBox, music, pip};
    return cases;
}

}  // namespace vantrel
