#pragma once
// One background image of the configuration: its source file and its preview file, as the
// host names them.
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/JSONValue.h"

namespace halcet {

struct ImageItem {
    std::string srcFile;
    std::string previewFile;

    ImageItem(std::string srcFile, std::string previewFile);
    // Decodes "srcFile" and "previewFile" (both required strings).
    explicit ImageItem(const platform::JSONValue& decoder);
    void encodeTo(nlohmann::ordered_json& encoder) const;

    bool operator==(const ImageItem&) const = default;
};

}  // namespace halcet
