/*
 * Creates an empty gap holder, with section 0 until it is set.
 */
#include "Core/Model/EffectModel/VantrelSectionInterspace.h"

namespace vantrel {

std::shared_ptr<VantrelSectionInterspace> VantrelSectionInterspace::make() {
    return platform::make<VantrelSectionInterspace>();
}

}  // namespace vantrel
