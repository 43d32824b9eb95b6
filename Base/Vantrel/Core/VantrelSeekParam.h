#pragma once
// A seek the editor asks of the host's player: a fraction of the video or a time. The
// editor itself only ever sends a time.
#include <ostream>
#include <string>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreMedia/CMTime.h"

namespace vantrel {

class VantrelSeekParam {
public:
    enum class Case { progress, millisecond };

    static VantrelSeekParam progress(platform::CGFloat value) { return VantrelSeekParam(Case::progress, value, {}); }
    static VantrelSeekParam millisecond(platform::CMTime time) { return VantrelSeekParam(Case::millisecond, 0, time); }

    Case kind() const { return case_; }
    // The payload of `progress` (0 for the other case).
    platform::CGFloat progressValue() const { return progress_; }
    // The payload of `millisecond` (zero for the other case).
    const platform::CMTime& time() const { return time_; }

    // Same case and payload (times compared as times).
    bool operator==(const VantrelSeekParam& other) const;
    // "progress(0.5)" or "millisecond(<time>)".
    std::string description() const;

private:
    VantrelSeekParam(Case c, platform::CGFloat progress, platform::CMTime time)
        : case_(c), progress_(progress), time_(time) {}
    Case case_;
    platform::CGFloat progress_;
    platform::CMTime time_;
};

std::ostream& operator<<(std::ostream& os, const VantrelSeekParam& param);

}  // namespace vantrel
