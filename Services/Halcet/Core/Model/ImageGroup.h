#pragma once
// A named group of background images, in the document's order.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Core/Model/ImageItem.h"
#include "Platform/Foundation/JSONValue.h"

namespace halcet {

struct ImageGroup {
    std::string groupName;
    std::vector<ImageItem> imageList;

    ImageGroup(std::string groupName, std::vector<ImageItem> imageList);
    // Decodes "groupName" (string) and "imageList" (array of items), both required.
    explicit ImageGroup(const platform::JSONValue& decoder);
    void encodeTo(nlohmann::ordered_json& encoder) const;

    bool operator==(const ImageGroup&) const = default;
};

}  // namespace halcet
