/*
 * Builds the settings value in two ways: from the two built-in constants, or from a caller's text
 * that must parse and then pass isWebURL. The checked way leaves early with no value, so a
 * half-filled configuration never reaches the caller.
 */
#include "Core/Picker/EffectMaterialPickerConfig.h"

#include <algorithm>
#include <cctype>
#include <utility>

#ifndef BRISQUEL_CONTENT_SERVER_ORIGIN
#error "BRISQUEL_CONTENT_SERVER_ORIGIN is set by the build from CONTENT_SERVER_ORIGIN"
#endif

namespace brisquel {

const std::string EffectMaterialPickerConfig::defalutBaseUrl = BRISQUEL_CONTENT_SERVER_ORIGIN "/olvex";
const std::string EffectMaterialPickerConfig::defalutDocumentRootPath = "EffectMaterial";

bool isWebURL(const platform::URL& url) {
    std::string scheme = url.scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return (scheme == "http" || scheme == "https") && !url.host().empty();
}

EffectMaterialPickerConfig EffectMaterialPickerConfig::createDefault() {
    EffectMaterialPickerConfig config;
    config.baseURL = *platform::URL::make(defalutBaseUrl);  // the built-in constant always parses
    config.rootPath = defalutDocumentRootPath;
    config.enableMemoryCache = true;
    return config;
}

std::optional<EffectMaterialPickerConfig> EffectMaterialPickerConfig::createBaseUrl(std::string_view baseUrl,
                                                                                    std::string rootPath,
                                                                                    bool enableMemoryCache) {
    auto url = platform::URL::make(baseUrl);
    // The parse result is tested first because isWebURL needs a URL to look at.
    if (!url || !isWebURL(*url)) return std::nullopt;
    EffectMaterialPickerConfig config;
    config.baseURL = std::move(*url);
    config.rootPath = std::move(rootPath);
    config.enableMemoryCache = enableMemoryCache;
    return config;
}

}  // namespace brisquel
