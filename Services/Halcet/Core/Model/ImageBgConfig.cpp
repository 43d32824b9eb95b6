/*
 * Both parse functions end in the JSON decoding constructor, the URL form by way of the text form,
 * and encodeTo writes the same two keys that the constructor requires.
 */
#include "Core/Model/ImageBgConfig.h"

#include <string>
#include <utility>

#include "Core/Fetcher/RemoteConfigFetcher.h"
#include "Platform/Foundation/JSONDecoder.h"
#include "Platform/Foundation/JSONEncoder.h"

namespace halcet {

ImageBgConfig::ImageBgConfig(int64_t version, std::vector<ImageGroup> image)
    : version(version), image(std::move(image)) {}

ImageBgConfig::ImageBgConfig(const platform::JSONValue& decoder)
    : version(decoder["version"].int64Value()), image(decoder["image"].decodeArray<ImageGroup>()) {}

void ImageBgConfig::encodeTo(nlohmann::ordered_json& encoder) const {
    // The ordered encoder keeps insertion order, so version precedes image in the output; swapping
    // the lines would change the text but not the decoded value.
    encoder["version"] = version;
    encoder["image"] = platform::JSONEncoder::encodeArray(image);
}

ImageBgConfig ImageBgConfig::parseFrom(const platform::URL& url) {
    // The same capped read as the installed copy's: a file over the size limit is unreadable.
    return parseFrom(RemoteConfigFetcher::readDocument(url.path()));
}

ImageBgConfig ImageBgConfig::parseFrom(std::string_view data) {
    return platform::JSONDecoder().decodeFrom<ImageBgConfig>(data);
}

}  // namespace halcet
