/*
 * Serves the decoded background-image document from memory or from the installed copy on disk, and
 * runs the one-time job that installs the default and then starts the download. That job and the
 * fetches run separately on the global queue and meet in two flags under one mutex and one
 * condition variable: one holds fetches back while the default is being installed, the other ends
 * the bounded wait for the whole set-up. Download handling never touches the cache, so a value
 * cached earlier stays in use even after a newer file is installed.
 */
#include "Core/Service/RemoteConfigService.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/ObjectRuntime.h"

namespace halcet {

RemoteConfigService::RemoteConfigService(Passkey)
    : fetcher_(RemoteConfigFetcher::make()), cache_(RemoteConfigCache::make()) {}

std::shared_ptr<RemoteConfigService> RemoteConfigService::shared() {
    // The heap-held pointer is never deleted, so queue jobs still running while the process exits
    // don't lose the service.
    static std::shared_ptr<RemoteConfigService>* instance =
        new std::shared_ptr<RemoteConfigService>(platform::make<RemoteConfigService>(Passkey{}));
    return *instance;
}

std::shared_ptr<RemoteConfigService> RemoteConfigService::makeForTesting() {
    return platform::make<RemoteConfigService>(Passkey{});
}

void RemoteConfigService::setup() {
    std::call_once(setupOnce_, [this] {
        {
            // Raised on the caller's thread before the job is queued; raised inside the job, it
            // could let a fetch made right after setup() read the disk too early.
            std::lock_guard<std::mutex> lock(setupMutex_);
            defaultStepPending_ = true;
        }
        auto self = strongSelf<RemoteConfigService>();
        platform::DispatchQueue::global().async([self] {
            self->fetcher_->setupDefaultConfigFor(RemoteConfigAPI::imageBgConfig);
            self->markDefaultStepDone();
            self->syncRemote();
        });
    });
}

void RemoteConfigService::markDefaultStepDone() {
    std::lock_guard<std::mutex> lock(setupMutex_);
    defaultStepPending_ = false;
    setupChanged_.notify_all();
}

void RemoteConfigService::waitForDefaultStep() {
    // Without a prior setup() the flag is false and this returns at once. When the limit runs out
    // it also just returns, and the fetch reads whatever is on disk.
    std::unique_lock<std::mutex> lock(setupMutex_);
    setupChanged_.wait_for(lock, std::chrono::duration<double>(firstLaunchWaitLimit()),
                           [this] { return !defaultStepPending_; });
}

double RemoteConfigService::firstLaunchWaitLimit() const { return firstLaunchWaitSeconds_.load(); }

void RemoteConfigService::setFirstLaunchWaitLimit(double seconds) { firstLaunchWaitSeconds_.store(seconds); }

void RemoteConfigService::syncRemote() {
    std::weak_ptr<RemoteConfigService> weak = weakSelf<RemoteConfigService>();
    // Only a weak reference goes with the download, so a pending request doesn't keep the service
    // alive; if the service is gone, there is no one left to notify.
    fetcher_->syncRemoteConfigFor(RemoteConfigAPI::imageBgConfig, [weak] {
        if (auto self = weak.lock()) self->markSetupFinished();
    });
}

void RemoteConfigService::markSetupFinished() {
    std::lock_guard<std::mutex> lock(setupMutex_);
    setupFinished_ = true;
    setupChanged_.notify_all();
}

bool RemoteConfigService::waitUntilSetupFinished(double timeoutSeconds) {
    std::unique_lock<std::mutex> lock(setupMutex_);
    // False means the time ran out first, which is also the outcome when setup() was never called.
    return setupChanged_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [this] { return setupFinished_; });
}

std::future<std::optional<ImageBgConfig>> RemoteConfigService::fetchImageBgConfig() {
    auto promise = std::make_shared<std::promise<std::optional<ImageBgConfig>>>();
    auto future = promise->get_future();
    auto self = strongSelf<RemoteConfigService>();
    platform::DispatchQueue::global().async([promise, self] {
        const RemoteConfigAPI& api = RemoteConfigAPI::imageBgConfig;
        const auto& fetcher = self->fetcher_;
        const auto& cache = self->cache_;
        std::optional<ImageBgConfig> result;
        try {
            result = cache->valueFor<ImageBgConfig>(api);
            if (!result) {
                // A first launch: the default is being installed right now.
                self->waitForDefaultStep();
                // Off the cache's lock: read and decode the installed copy.
                result = fetcher->getConfigFor<ImageBgConfig>(api);
                // Only a success is stored, so after a failure the next fetch tries the disk
                // again. Two early fetches may both decode; the later store replaces the earlier.
                if (result) cache->store(api, *result);
            }
        } catch (...) {
            result.reset();  // getConfigFor never throws; nothing may escape a queue block
        }
        promise->set_value(std::move(result));
    });
    return future;
}

void RemoteConfigService::registerInObjectRuntime(platform::ObjectRuntime& runtime) {
    using platform::Result;
    using platform::RuntimeValue;
    runtime.registerClass("Halcet");
    runtime.registerClassMethod("Halcet", "shared", {}, [](const platform::ObjectRuntime::Arguments&) {
        return Result<RuntimeValue>(RuntimeValue(RemoteConfigService::shared()));
    });
    runtime.registerInstanceMethodOf<RemoteConfigService>(
        "Halcet", "setup", {},
        [](const std::shared_ptr<RemoteConfigService>& receiver, const platform::ObjectRuntime::Arguments&) {
            receiver->setup();
            return Result<RuntimeValue>(RuntimeValue());
        });
}

namespace {

// The class is known to the process-wide runtime from the moment the library is loaded;
// nothing else runs at load time (the service itself is made on first use).
const bool registeredInRuntime = [] {
    RemoteConfigService::registerInObjectRuntime(*platform::ObjectRuntime::shared());
    return true;
}();

}  // namespace

}  // namespace halcet
