#pragma once
// One clip of the host's main video: its identifier and its in- and out-point in its
// source. Clips play one after another in list order.
#include <memory>
#include <string>

#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel {

class VantrelVideoClip : public platform::NSObject {
public:
    static std::shared_ptr<VantrelVideoClip> make();
    VantrelVideoClip();

    std::string className() const override { return "VantrelVideoClip"; }

    // endClipTime − startClipTime.
    platform::CMTime clipDuration() const;
    // Same clipID text and equal start and end times (compared as times).
    bool isEqualOtherClip(const std::shared_ptr<VantrelVideoClip>& other) const;

    std::string clipID;
    platform::CMTime startClipTime = platform::CMTime::zero();
    platform::CMTime endClipTime = platform::CMTime::zero();
};

}  // namespace vantrel
