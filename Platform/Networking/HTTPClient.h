#pragma once
// The HTTP client: downloads to files over libcurl, all transfers on one worker thread
// (one curl multi handle for the process).
//
// Rules every request follows: http and https only; at most 10 redirects, and from an
// https URL only to https; TLS peer and host verification always on; no signals; no
// environment proxy for loopback hosts; no header fields beyond the request's own. A declared
// length must be one plain decimal number that fits 63 bits (repeats only if equal), and the
// body must be as long; what is not an HTTP response fails as a bad response.
// The body goes to a new file in the private temporary folder and reaches its destination
// only after transport success and validation; every failure removes it, so a partial or
// refused body never reaches the destination and a previous file there stays intact.
//
// Callbacks: progress and the completion run on the request's callback queue; when it
// names none, on the client's default queue, which unless set is a serial background
// queue of the client (not the main queue). No callback runs inside download().
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Networking/Cancellable.h"
#include "Platform/Networking/DownloadRequest.h"

namespace platform {

// Holds a process-wide queue (DispatchQueue::main() or global()) where a queue pointer is
// expected.
std::shared_ptr<DispatchQueue> sharedQueue(DispatchQueue& processWideQueue);

class HTTPClient : public NSObject {
public:
    struct Settings {
        double connectTimeout = 60;  // seconds
        double idleTimeout = 60;     // seconds without a received byte; 0 or less: none
        // Seconds from the start until the final response's header fields are in, however
        // steadily they arrive; 0 or less: none.
        double headerTimeout = 60;
        // A PEM file of extra trusted certificates (tests' own authority).
        std::optional<std::string> trustedCertificatesFile;
    };

    // The process-wide client; never destroyed.
    static std::shared_ptr<HTTPClient> shared();
    static std::shared_ptr<HTTPClient> make();

    Settings settings() const;
    void setSettings(const Settings& settings);
    void setConnectTimeout(double seconds);
    void setIdleTimeout(double seconds);
    void setTrustedCertificatesFile(const std::optional<std::string>& path);

    // The queue for requests that name none; null restores the client's own serial queue.
    std::shared_ptr<DispatchQueue> defaultCallbackQueue() const;
    void setDefaultCallbackQueue(std::shared_ptr<DispatchQueue> queue);

    // Starts the download; the returned handle may be dropped without cancelling it.
    std::shared_ptr<Cancellable> download(DownloadRequest request);

    std::string className() const override { return "HTTPClient"; }

    HTTPClient();

private:
    mutable std::mutex mutex_;
    Settings settings_;
    std::shared_ptr<DispatchQueue> ownQueue_;
    std::shared_ptr<DispatchQueue> defaultQueue_;
};

}  // namespace platform
