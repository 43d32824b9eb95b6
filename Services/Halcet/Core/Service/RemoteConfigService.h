#pragma once
// The configuration service: the host calls setup() once early, then
// fetchImageBgConfig().get() where it needs the configuration. The first successful fetch
// is kept for the rest of the process; a later download is served from the next start on.
// Known to the object runtime as class "Halcet" with class selector "shared" and instance
// selector "setup".
#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Core/Fetcher/RemoteConfigFetcher.h"
#include "Core/Service/RemoteConfigCache.h"
#include "Core/Service/RemoteConfigServiceProtocol.h"

namespace platform {
class ObjectRuntime;
}

namespace halcet {

class RemoteConfigService : public RemoteConfigServiceProtocol {
    struct Passkey {};

public:
    // The one instance: created on first use (thread-safe), never destroyed.
    static std::shared_ptr<RemoteConfigService> shared();

    // Runs once per service: one job on DispatchQueue::global() installs the default, then
    // starts the download. Later calls do nothing.
    void setup() override;
    // Starts at once on DispatchQueue::global(): the cached value, else the installed copy
    // decoded (and cached when it decodes), else none. After setup(), a fetch first waits
    // (at most firstLaunchWaitLimit()) until the default is installed, or that step has
    // failed, so a first launch gets the bundled default; it never waits for the download.
    std::future<std::optional<ImageBgConfig>> fetchImageBgConfig() override;

    std::string className() const override { return "Halcet"; }

    // Library-internal test hooks: a fresh service, and a wait (bounded) until the set-up
    // job and its download handling have finished.
    static std::shared_ptr<RemoteConfigService> makeForTesting();
    bool waitUntilSetupFinished(double timeoutSeconds);
    // Seconds of real time a fetch waits for the default's installation (5 by default).
    double firstLaunchWaitLimit() const;
    void setFirstLaunchWaitLimit(double seconds);

    // Registers "Halcet" with "shared" and "setup" (done once for the process-wide runtime
    // when the library loads; tests may register into their own runtime).
    static void registerInObjectRuntime(platform::ObjectRuntime& runtime);

    explicit RemoteConfigService(Passkey);

private:
    void syncRemote();
    void markSetupFinished();
    void markDefaultStepDone();
    void waitForDefaultStep();

    const std::shared_ptr<RemoteConfigFetcher> fetcher_;
    const std::shared_ptr<RemoteConfigCache> cache_;
    std::once_flag setupOnce_;
    std::mutex setupMutex_;
    std::condition_variable setupChanged_;
    bool setupFinished_ = false;
    // Set by setup() until its job has finished installing the default (or failed to).
    bool defaultStepPending_ = false;
    std::atomic<double> firstLaunchWaitSeconds_{5.0};
};

}  // namespace halcet
