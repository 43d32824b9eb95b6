#pragma once
// Runs request targets on an HTTP client. No plug-ins, no stubbing, no tracking: each
// request stands alone, and dropping the provider or the returned handle never cancels it.
// Callbacks run on the queue given to request(), else the provider's, else the client's
// default queue (a serial background queue unless the client was told otherwise).
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Networking/Cancellable.h"
#include "Platform/Networking/HTTPClient.h"
#include "Platform/Networking/HTTPClientError.h"
#include "Platform/Networking/RequestTarget.h"
#include "Platform/Networking/TargetResponse.h"

namespace platform {

using ProgressHandler = std::function<void(double fractionCompleted)>;
using TargetCompletion = std::function<void(const Result<TargetResponse>&)>;

// Turns a target into a client request (shared by every provider).
DownloadRequest makeDownloadRequest(const RequestTarget& target, std::shared_ptr<DispatchQueue> callbackQueue,
                                    ProgressHandler progress, TargetCompletion completion);

template <typename Target>
class RequestProvider {
    static_assert(std::is_base_of_v<RequestTarget, Target>, "a provider runs request targets");

public:
    static std::shared_ptr<RequestProvider> make(std::shared_ptr<DispatchQueue> callbackQueue = nullptr,
                                                 std::shared_ptr<HTTPClient> client = HTTPClient::shared()) {
        return std::make_shared<RequestProvider>(std::move(callbackQueue), std::move(client));
    }

    RequestProvider(std::shared_ptr<DispatchQueue> callbackQueue, std::shared_ptr<HTTPClient> client)
        : callbackQueue_(std::move(callbackQueue)), client_(std::move(client)) {}

    std::shared_ptr<Cancellable> request(const Target& target, std::shared_ptr<DispatchQueue> callbackQueue,
                                         ProgressHandler progress, TargetCompletion completion) {
        auto queue = callbackQueue ? std::move(callbackQueue) : callbackQueue_;
        return client_->download(makeDownloadRequest(target, std::move(queue), std::move(progress),
                                                     std::move(completion)));
    }

    const std::shared_ptr<HTTPClient>& client() const { return client_; }

private:
    std::shared_ptr<DispatchQueue> callbackQueue_;
    std::shared_ptr<HTTPClient> client_;
};

}  // namespace platform
