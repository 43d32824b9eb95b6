/*
 * Gives each new clip a fresh UUID text as clipID, derives its duration from the two times and
 * compares clips by value, so two newly made clips differ even when their times agree.
 */
#include "Core/Model/EffectModel/VantrelVideoClip.h"

#include "Platform/Foundation/UUID.h"

namespace vantrel {

std::shared_ptr<VantrelVideoClip> VantrelVideoClip::make() {
    return platform::make<VantrelVideoClip>();
}

VantrelVideoClip::VantrelVideoClip() : clipID(platform::UUID().uuidString()) {}

platform::CMTime VantrelVideoClip::clipDuration() const {
    return endClipTime - startClipTime;
}

bool VantrelVideoClip::isEqualOtherClip(const std::shared_ptr<VantrelVideoClip>& other) const {
    if (!other) return false;
    return clipID == other->clipID && startClipTime == other->startClipTime && endClipTime == other->endClipTime;
}

}  // namespace vantrel
