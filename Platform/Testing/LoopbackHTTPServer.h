#pragma once
// A test HTTP server inside the test process, on 127.0.0.1 only, with an ephemeral plain
// port and an ephemeral TLS port. The TLS certificate is self-signed, made at run time for
// IP 127.0.0.1 and "localhost"; clients trust it through certificateFile().
//
// Each server has its own route table (exact raw path, query ignored) and request log.
// Misbehaving routes (truncated, cut-off chunked, drip, stall, gate, reset, raw) exist to exercise
// clients; every wait inside them is bounded, and stop() releases them all.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

class LoopbackHTTPServer {
public:
    struct LoggedRequest {
        std::string method;
        std::string rawPath;  // the request target as sent, query included
        std::vector<std::pair<std::string, std::string>> headers;
    };

    // Holds a gated response until the test releases it (or the server stops).
    class Gate {
    public:
        void release();
        // Whether a request is waiting at the gate; waits at most `timeoutSeconds`.
        bool waitUntilReached(double timeoutSeconds);
        bool waitUntilReleased(double timeoutSeconds);

    private:
        std::mutex mutex_;
        std::condition_variable changed_;
        bool released_ = false;
        bool reached_ = false;
    };

    // Starts both listeners; isRunning() tells whether they came up.
    LoopbackHTTPServer();
    ~LoopbackHTTPServer();
    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;

    bool isRunning() const;
    int port() const { return port_; }
    int tlsPort() const { return tlsPort_; }
    // "http://127.0.0.1:<port>" + path, and the same for TLS with "https".
    std::string url(const std::string& path = "") const;
    std::string tlsURL(const std::string& path = "") const;
    // "https://127.0.0.1:<tls port>" (an origin: scheme, host and port).
    std::string tlsOrigin() const { return tlsURL(""); }

    // The PEM file of the self-signed certificate (made once per process).
    static const std::string& certificateFile();

    // Routes. A later route for the same path replaces the earlier one. Unrouted paths get 404.
    void addBody(const std::string& path, std::string body, int status = 200,
                 std::string contentType = "application/octet-stream");
    // Declares `declaredLength` bytes, sends `body` (shorter), then closes.
    void addTruncated(const std::string& path, std::string body, size_t declaredLength);
    // Chunked without a length; without `complete` the stream is cut after the chunks.
    void addChunked(const std::string& path, std::vector<std::string> chunks, bool complete);
    // Sends `body` in pieces of `pieceSize` bytes, `intervalSeconds` apart.
    void addDrip(const std::string& path, std::string body, size_t pieceSize, double intervalSeconds);
    // Declares `declaredLength`, sends `firstBytes`, then sends nothing until stop().
    void addStall(const std::string& path, std::string firstBytes, size_t declaredLength);
    // Sends the first `bytesBeforeGate` bytes of `body`, then waits for the gate.
    std::shared_ptr<Gate> addGated(const std::string& path, std::string body, size_t bytesBeforeGate);
    void addRedirect(const std::string& path, std::string location, int status = 302);
    // Reads the request, then resets the connection: no byte of a response is sent.
    void addReset(const std::string& path);
    // Plain port only: writes `response` on the connection as it stands (status line, header
    // fields and body, well-formed or not), in pieces of `pieceSize` bytes `intervalSeconds`
    // apart (0: all at once), then closes the connection.
    void addRaw(const std::string& path, std::string response, size_t pieceSize = 0, double intervalSeconds = 0);

    std::vector<LoggedRequest> requests() const;
    size_t requestCount(const std::string& path) const;

    // Releases every gate and stall, then stops both listeners (also done by the destructor).
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = -1;
    int tlsPort_ = -1;
};

}  // namespace platform
