/*
 * Compares seeks and prints them by reading only the payload that the case selects, so the unused
 * one never affects the result; progress values must be exactly equal, with no tolerance.
 */
#include "Core/VantrelSeekParam.h"

#include <sstream>

namespace vantrel {

bool VantrelSeekParam::operator==(const VantrelSeekParam& other) const {
    if (case_ != other.case_) return false;
    return case_ == Case::progress ? progress_ == other.progress_ : time_ == other.time_;
}

std::string VantrelSeekParam::description() const {
    std::ostringstream text;
    if (case_ == Case::progress) {
        text << "progress(" << progress_ << ")";
    } else {
        text << "millisecond(" << time_.description() << ")";
    }
    return text.str();
}

std::ostream& operator<<(std::ostream& os, const VantrelSeekParam& param) { return os << param.description(); }

}  // namespace vantrel
