#pragma once
// The background-image configuration: a version and the image groups, in order.
// Decoding is strict: keys exact, every key required and non-null, types checked; unknown
// keys are ignored. Only decoding and reading the file throw.
#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Core/Model/ImageGroup.h"
#include "Core/Model/RemoteConfigModel.h"
#include "Platform/Foundation/JSONDecodingError.h"
#include "Platform/Foundation/JSONValue.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/URL.h"

namespace halcet {

struct ImageBgConfig {
    int64_t version;
    std::vector<ImageGroup> image;

    ImageBgConfig(int64_t version, std::vector<ImageGroup> image);
    // Decodes "version" (integer) and "image" (array of groups), both required.
    explicit ImageBgConfig(const platform::JSONValue& decoder);
    void encodeTo(nlohmann::ordered_json& encoder) const;

    // Reads the whole file and decodes it. Throws the read error (platform::NSError) or
    // the decoding error (platform::DecodingError), unchanged.
    static ImageBgConfig parseFrom(const platform::URL& url);
    // Decodes the bytes. Throws platform::DecodingError.
    static ImageBgConfig parseFrom(std::string_view data);

    bool operator==(const ImageBgConfig&) const = default;
};

static_assert(RemoteConfigModel<ImageBgConfig>);

}  // namespace halcet
