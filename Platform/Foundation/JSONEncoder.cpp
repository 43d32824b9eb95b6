/*
 * Serializes an ordered tree on one line, leaving non-ASCII characters as UTF-8.
 */
#include "Platform/Foundation/JSONEncoder.h"

namespace platform {

std::string JSONEncoder::dump(const nlohmann::ordered_json& json) {
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace platform
