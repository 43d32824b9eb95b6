/*
 * Converts a group to and from JSON under the same two keys in both directions, leaving each
 * element of imageList to ImageItem's own conversion and keeping the list's order.
 */
#include "Core/Model/ImageGroup.h"

#include <utility>

#include "Platform/Foundation/JSONEncoder.h"

namespace halcet {

ImageGroup::ImageGroup(std::string groupName, std::vector<ImageItem> imageList)
    : groupName(std::move(groupName)), imageList(std::move(imageList)) {}

ImageGroup::ImageGroup(const platform::JSONValue& decoder)
    : groupName(decoder["groupName"].stringValue()), imageList(decoder["imageList"].decodeArray<ImageItem>()) {}

void ImageGroup::encodeTo(nlohmann::ordered_json& encoder) const {
    encoder["groupName"] = groupName;
    encoder["imageList"] = platform::JSONEncoder::encodeArray(imageList);
}

}  // namespace halcet
