#pragma once
// The free gaps of one track, in increasing time.
#include <cstdint>
#include <memory>
#include <vector>

#include "Core/Model/EffectModel/VantrelInterspace.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel {

class VantrelSectionInterspace : public platform::NSObject {
public:
    static std::shared_ptr<VantrelSectionInterspace> make();
    VantrelSectionInterspace() = default;

    std::string className() const override { return "VantrelSectionInterspace"; }

    std::vector<std::shared_ptr<VantrelInterspace>> interspaceList;
    int64_t section = 0;
};

}  // namespace vantrel
