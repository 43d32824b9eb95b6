#pragma once
// What a finished HTTP exchange answered: the final status, the final URL after
// redirects, and the final response's header fields in the order received.
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Foundation/URL.h"

namespace platform {

struct HTTPResponse {
    int64_t statusCode = 0;
    URL url;
    std::vector<std::pair<std::string, std::string>> headers;

    // The first field named `name`, compared case-insensitively.
    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const {
        for (const auto& [field, value] : headers) {
            if (field.size() != name.size()) continue;
            bool same = true;
            for (size_t i = 0; i < field.size() && same; ++i) {
                same = std::tolower(static_cast<unsigned char>(field[i])) ==
                       std::tolower(static_cast<unsigned char>(name[i]));
            }
            if (same) return value;
        }
        return std::nullopt;
    }
};

}  // namespace platform
