// A downloaded background-image configuration into its model. Decoding either fails with its
// decoding error (nothing else may escape) or gives a model that encodes to a document
// decoding to the same model.
#include <cstdint>
#include <optional>
#include <string_view>

#include "Core/Model/ImageBgConfig.h"
#include "Fuzz/FuzzCheck.h"
#include "Platform/Foundation/JSONDecodingError.h"
#include "Platform/Foundation/JSONEncoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<halcet::ImageBgConfig> config;
    try {
        config = halcet::ImageBgConfig::parseFrom(text);
    } catch (const platform::DecodingError&) {
        return 0;
    }
    const std::string encoded = platform::JSONEncoder().encode(*config);
    const auto again = halcet::ImageBgConfig::parseFrom(encoded);
    FUZZ_CHECK(again == *config);
    return 0;
}
