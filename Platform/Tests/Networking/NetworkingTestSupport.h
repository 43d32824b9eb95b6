/*
 * Gives networking tests real HTTP traffic within one process. The fixture starts the server
 * before it makes the client, and a test then registers bodies on the server and asks for their
 * addresses. Requests built by makeRequest report to a CallbackRecorder, which a test waits on
 * before it reads the response. Callbacks and the test may run on different threads, so the
 * recorder guards its state with one mutex.
 */
#pragma once
// Shared pieces of the networking tests: a fixture with a loopback server and a client
// that trusts its certificate, and a recorder of one request's callbacks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Networking/HTTPClient.h"
#include "Platform/Networking/PrivateTemporaryFolder.h"
#include "Platform/Testing/LoopbackHTTPServer.h"
#include "Platform/Testing/PlatformTestFixture.h"
#include "Platform/Testing/TestFiles.h"

namespace platform::testing_support {

// Records progress and the completion of one request; waits are bounded.
class CallbackRecorder {
public:
    // Progress that arrives after a completion sets a flag that is not cleared again, so a test
    // can check the order of callbacks once everything is over.
    void onProgress(double fraction) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (completions_ > 0) progressAfterCompletion_ = true;
        progress_.push_back(fraction);
    }
    // Completions are counted, not just noted, so a test can tell that a request completed exactly
    // once. With several completions the last response is kept.
    void onCompletion(const DownloadResponse& response) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++completions_;
        response_ = response;
        changed_.notify_all();
    }
    // The predicate is checked before sleeping, so a completion that came earlier returns true at
    // once. False means the time ran out.
    bool waitForCompletion(double seconds = 10) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return completions_ > 0; });
    }
    int completions() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return completions_;
    }
    std::vector<double> progress() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return progress_;
    }
    bool progressAfterCompletion() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return progressAfterCompletion_;
    }
    // Needs a recorded completion: the optional is empty until then, so call waitForCompletion
    // first and check its result.
    DownloadResponse response() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return *response_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<double> progress_;
    int completions_ = 0;
    bool progressAfterCompletion_ = false;
    std::optional<DownloadResponse> response_;
};

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// Fills the body with a repeating sequence that starts 7, 138, 18. As 251 is prime, any 251
// neighbouring bytes all differ, so a lost or shifted piece shows up when bodies are compared.
inline std::string patternBody(size_t size) {
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>((i * 131 + 7) % 251);
    return body;
}

class NetworkingFixture : public PlatformTestFixture {
protected:
    void SetUp() override {
        PlatformTestFixture::SetUp();
        server = std::make_unique<LoopbackHTTPServer>();
        // A fatal failure here ends this SetUp, and gtest then skips the test body.
        ASSERT_TRUE(server->isRunning());
        client = HTTPClient::make();
        HTTPClient::Settings settings;
        settings.connectTimeout = 5;
        settings.idleTimeout = 1;
        // Without this certificate the client would have no reason to accept the server's TLS
        // addresses.
        settings.trustedCertificatesFile = LoopbackHTTPServer::certificateFile();
        client->setSettings(settings);
        destinationFolder = rootFolder() + "/destination";
        std::filesystem::create_directories(destinationFolder);
    }

    void TearDown() override {
        server->stop();  // releases gates before the folders go
        server.reset();
        PlatformTestFixture::TearDown();
    }

    // An address that does not parse is recorded as a failure with its text, and the test goes on
    // with a default URL instead of dereferencing an empty optional.
    static URL url(const std::string& text) {
        auto parsed = URL::make(text);
        EXPECT_TRUE(parsed.has_value()) << text;
        return parsed.value_or(URL());
    }

    // A request whose callbacks go to `recorder`, placed at `destination` with `options`.
    DownloadRequest makeRequest(const std::string& address, std::shared_ptr<CallbackRecorder> recorder,
                                const std::string& destination, DownloadOptions options = {true, true}) {
        DownloadRequest request;
        request.url = url(address);
        request.progress = [recorder](double fraction) { recorder->onProgress(fraction); };
        request.completion = [recorder](const DownloadResponse& response) { recorder->onCompletion(response); };
        // Path and options are captured by value, so the closure stays valid after makeRequest
        // returns. It places the file at the same path whatever the URL or response.
        request.destination = [destination, options](const URL&, const HTTPResponse&) {
            return DownloadDestination{URL::fileURLWithPath(destination, false), options};
        };
        return request;
    }

    std::unique_ptr<LoopbackHTTPServer> server;
    std::shared_ptr<HTTPClient> client;
    std::string destinationFolder;
};

}  // namespace platform::testing_support
