/*
 * Composes the whole message once, at construction, so that what() only has to return a pointer
 * into a string the exception owns.
 */
#include "Platform/Foundation/JSONDecodingError.h"

#include <utility>

namespace platform {

DecodingError::DecodingError(Kind kind, std::string codingPath, std::string debugDescription)
    : kind_(kind), codingPath_(std::move(codingPath)), debugDescription_(std::move(debugDescription)) {
    // Reads the members because the parameters have already been moved from. An empty path prints
    // as "top level".
    description_ = std::string(kindName(kind_)) + " at " +
                   (codingPath_.empty() ? std::string("top level") : codingPath_) + ": " +
                   debugDescription_;
    // Keep the description on one line whatever the parser said.
    for (char& c : description_) {
        if (c == '\n' || c == '\r') c = ' ';
    }
}

const char* DecodingError::kindName(Kind kind) {
    switch (kind) {
        case Kind::dataCorrupted: return "dataCorrupted";
        case Kind::typeMismatch: return "typeMismatch";
        case Kind::keyNotFound: return "keyNotFound";
        case Kind::valueNotFound: return "valueNotFound";
    }
    // Reached only when the value matches no enumerator, for example after a cast.
    return "unknown";
}

}  // namespace platform
