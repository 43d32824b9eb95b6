#pragma once
// The picker library's process-wide state: the global configuration, the material cache,
// the resource bundle and the material download. Empties the memory cache and drops the
// bundle on a memory warning. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "Core/Picker/EffectMaterialPickerConfig.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"

namespace brisquel {

class EffectMaterialCache;

class EffectMaterialPickerManager : public platform::NSObject {
public:
    using DownloadProgress = std::function<void(float fractionCompleted)>;
    using DownloadCompletion = std::function<void(const platform::Result<platform::URL>&)>;

    // Created on first use, never destroyed.
    static std::shared_ptr<EffectMaterialPickerManager> shared();
    EffectMaterialPickerManager();
    void didCreate() override;

    std::string className() const override { return "EffectMaterialPickerManager"; }

    EffectMaterialPickerConfig globleConfig = EffectMaterialPickerConfig::createDefault();

    // The material cache, created on first use.
    const std::shared_ptr<EffectMaterialCache>& cache();

    // The library's resource bundle "BrisquelAssets.bundle", loaded on first use (with its log
    // lines) and kept until the next memory warning; none when it cannot be found or opened.
    std::shared_ptr<platform::Bundle> bundle();

    // Fetches the material `path` (relative to the base URL, or an absolute http or https
    // URL) into the root folder under the documents folder, both as they are at this call.
    // Progress and the completion (once) arrive on the main queue; a successful file is
    // remembered in the memory cache under `path` when enabled then. A text that does not
    // parse, a path that leaves the root folder and an unknown documents folder fail with
    // "DownloadError" -1 and make no request.
    void downloadMaterialPath(const std::string& path, DownloadProgress progress, DownloadCompletion completion);

    void handleMemoryWarning();

private:
    std::shared_ptr<EffectMaterialCache> cache_;
    std::shared_ptr<platform::Bundle> _bundle;
    platform::NotificationCenter::Token memoryWarningToken_;
};

}  // namespace brisquel
