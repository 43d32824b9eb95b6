#pragma once
// Is a material's file already on the device, and where? Asked with the material's source
// text; looks in a small memory cache of file URLs, then under the documents folder, and
// never answers with a URL whose file has gone. Only a regular file (after following a
// link) counts as a material: a folder or anything else at its place is no material.
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/NSCache.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/URL.h"

namespace brisquel {

class EffectMaterialCache : public platform::NSObject {
public:
    static constexpr int64_t kMemoryCountLimit = 100;

    static std::shared_ptr<EffectMaterialCache> make();
    EffectMaterialCache();

    std::string className() const override { return "EffectMaterialCache"; }

    // The local file URL of the material, or none. Reads the global configuration afresh;
    // a memory entry that no longer names a regular file is dropped.
    std::optional<platform::URL> queryKey(const std::string& key);

    // Keys are material source texts; values file URLs under the documents folder.
    const std::shared_ptr<platform::NSCache<std::string, platform::URL>> memoryCache;

private:
    std::optional<platform::URL> checkDiskKey(const std::string& key) const;
};

}  // namespace brisquel
