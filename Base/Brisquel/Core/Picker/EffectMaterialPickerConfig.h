#pragma once
// The picker library's process-wide settings: where materials are downloaded from, the
// folder under the user's documents folder that holds them, and whether found material
// files are also remembered in memory. A value: copied on assignment.
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/URL.h"

namespace brisquel {

struct EffectMaterialPickerConfig {
    // The content server's base URL: the build's content server origin (the CMake setting
    // CONTENT_SERVER_ORIGIN, an https origin) followed by "/olvex".
    static const std::string defalutBaseUrl;
    static const std::string defalutDocumentRootPath;  // "EffectMaterial"

    static EffectMaterialPickerConfig createDefault();
    // None (nothing made) when `baseUrl` is not an absolute http or https URL with a host:
    // materials are only ever fetched from a web server.
    static std::optional<EffectMaterialPickerConfig> createBaseUrl(std::string_view baseUrl, std::string rootPath,
                                                                   bool enableMemoryCache);

    // Base of every material path that is not itself an absolute http or https URL.
    platform::URL baseURL;
    // Relative to the documents folder; empty puts materials directly in it.
    std::string rootPath;
    bool enableMemoryCache = true;

    bool operator==(const EffectMaterialPickerConfig&) const = default;
};

// Whether `url` is an absolute http or https URL with a host.
bool isWebURL(const platform::URL& url);

}  // namespace brisquel
