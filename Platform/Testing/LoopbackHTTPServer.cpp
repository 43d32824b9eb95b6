/*
 * Serves scripted HTTP and HTTPS responses on two loopback ports, including broken, slow and held
 * ones, and logs what clients ask for. The add methods store a handler under a path; a pre-routing
 * hook logs each request, looks its path up and runs the handler on the connection's thread. Both
 * listeners share one Impl, whose mutex guards the routes, the log, the gates and the stop flag.
 * Handlers that wait do so on a gate or on the stop condition, so stop() can wake them before it
 * joins the listener threads.
 */
#include "Platform/Testing/LoopbackHTTPServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace platform {
namespace {

// Upper bound for a handler that waits on a gate or for stop(), so a forgotten release cannot hold
// a server thread for ever.
constexpr std::chrono::seconds kLongestWait{60};

// The self-signed certificate and key, made once per process and kept for its life.
struct Certificate {
    X509* certificate = nullptr;
    EVP_PKEY* key = nullptr;
    // PEM copy of the certificate alone, without the key. Empty when the temporary folder could
    // not be made.
    std::string file;
};

bool addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is given as both issuer and subject because it signs itself. The subject key
    // identifier is a hash of its public key, so the key must be set before extensions are added.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed whether or not it was added.
    X509_EXTENSION_free(extension);
    return added;
}

// On failure the certificate pointer stays null, even if a key was made, and the server's
// constructor then leaves TLS out.
Certificate makeCertificate() {
    Certificate result;
    result.key = EVP_EC_gen("P-256");
    if (!result.key) return result;
    X509* certificate = X509_new();
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate, 2);
    std::random_device random;
    // The mask keeps 31 bits, so the serial number is never negative.
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), static_cast<long>(random() & 0x7fffffff));
    // Valid from an hour ago, which tolerates a small clock difference, until thirty days from
    // now.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 60L * 60 * 24 * 30);
    X509_set_pubkey(certificate, result.key);
    // This points into the certificate itself, so the entry added next changes the subject
    // directly, and the name must not be freed.
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    // Marked as a CA so that a client can load this same certificate as its trust root. The
    // alternative names cover the numeric address used by tlsURL and also localhost. The chain
    // stops at the first extension that fails.
    bool ok = addExtension(certificate, NID_basic_constraints, "critical,CA:TRUE") &&
              addExtension(certificate, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
              addExtension(certificate, NID_ext_key_usage, "serverAuth") &&
              addExtension(certificate, NID_subject_key_identifier, "hash") &&
              addExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    // Signed last, because the signature covers all the fields set above.
    ok = ok && X509_sign(certificate, result.key, EVP_sha256()) > 0;
    if (!ok) {
        X509_free(certificate);
        return result;
    }
    result.certificate = certificate;

    std::string folderPattern = (std::filesystem::temp_directory_path() / "loopback-ca-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer that ends
    // in a null byte.
    std::vector<char> buffer(folderPattern.begin(), folderPattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) return result;
    result.file = std::string(buffer.data()) + "/certificate.pem";
    if (FILE* out = std::fopen(result.file.c_str(), "w")) {
        PEM_write_X509(out, certificate);
        std::fclose(out);
    }
    return result;
}

const Certificate& certificate() {
    // Initialised once, even when several threads arrive together. The object is deliberately
    // never deleted, so the exit handler can still read the path from it.
    static const Certificate* made = [] {
        auto* value = new Certificate(makeCertificate());
        std::atexit([] {
            const Certificate& c = *made;
            if (!c.file.empty()) {
                // The error_code overload keeps a failed removal from throwing during process
                // exit.
                std::error_code ignored;
                std::filesystem::remove_all(std::filesystem::path(c.file).parent_path(), ignored);
            }
        });
        return value;
    }();
    return *made;
}

// The server's end of the connection `request` came in on, or -1. The handler runs on the
// thread that serves the connection, so the descriptor stays open while it looks.
int connectionOf(const httplib::Request& request) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string name = entry.path().filename().string();
        // Only purely numeric names are descriptors, and this test also keeps std::stoi from
        // throwing.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const int fd = std::stoi(name);
        sockaddr_in local{}, peer{};
        socklen_t length = sizeof local;
        // Descriptors that are not sockets fail here, and other address families are skipped.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET) continue;
        length = sizeof peer;
        // A listening socket has no peer, so it drops out at this point.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
        // Both ports are needed: all connections of one listener share the local port. A client in
        // the same process has the pair reversed: if the server's end is 8080 to 50000, the
        // client's end is 50000 to 8080 and does not match.
        if (ntohs(local.sin_port) == request.local_port && ntohs(peer.sin_port) == request.remote_port) return fd;
    }
    return -1;
}

// Swaps the connection for /dev/null under the same number, so the server library's own
// response and its close later go there and never touch another descriptor. Dropping the
// socket's last reference closes it (or resets it, with a zero linger time set).
void detachConnection(int fd) {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return;
    ::dup2(null, fd);
    ::close(null);
}

}  // namespace

// The flag is never cleared, so a release that comes before the handler arrives lets it pass
// without waiting.
void LoopbackHTTPServer::Gate::release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

// The test's side of the handshake: returns true at once if a handler has already arrived, and
// false on timeout.
bool LoopbackHTTPServer::Gate::waitUntilReached(double timeoutSeconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [this] { return reached_; });
}

// The handler's side: it reports its arrival first, which wakes waitUntilReached, and then waits.
// The wait gives up the mutex, so release() can get in. False means that the time ran out.
bool LoopbackHTTPServer::Gate::waitUntilReleased(double timeoutSeconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [this] { return released_; });
}

struct LoopbackHTTPServer::Impl {
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    std::unique_ptr<httplib::Server> plain;
    // Stays null when no certificate could be made.
    std::unique_ptr<httplib::SSLServer> tls;
    std::thread plainThread;
    std::thread tlsThread;

    // Guards `stopping`, `routes`, `gates` and `log`, and is the mutex used for waiting on
    // `stopped`.
    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    std::map<std::string, Handler> routes;
    // Kept so that stop() can release handlers still held at a gate.
    std::vector<std::shared_ptr<Gate>> gates;
    std::vector<LoggedRequest> log;

    // Waits until stop(), at most kLongestWait.
    void waitForStop() {
        std::unique_lock<std::mutex> lock(mutex);
        stopped.wait_for(lock, kLongestWait, [this] { return stopping; });
    }

    // Runs ahead of the library's own routing for every request on either port.
    httplib::Server::HandlerResponse handle(const httplib::Request& request, httplib::Response& response) {
        // Routes match without the query: "/a?x=1" looks up "/a". With no question mark, find
        // gives npos and the whole target is kept.
        const std::string path = request.target.substr(0, request.target.find('?'));
        // Copied under the lock but called after it is released. Some handlers lock the same mutex
        // themselves, and a slow one must not block other requests. The copy also survives a
        // replacement of its route.
        Handler handler;
        {
            std::lock_guard<std::mutex> lock(mutex);
            LoggedRequest logged;
            logged.method = request.method;
            logged.rawPath = request.target;
            for (const auto& [name, value] : request.headers) {
                // The server library files the connection's addresses among the headers.
                if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") {
                    continue;
                }
                logged.headers.emplace_back(name, value);
            }
            // Logged before the lookup, so requests that end in 404 are counted too.
            log.push_back(std::move(logged));
            auto found = routes.find(path);
            if (found != routes.end()) handler = found->second;
        }
        if (handler) {
            handler(request, response);
        } else {
            response.status = 404;
            response.set_content("Not Found", "text/plain");
        }
        return httplib::Server::HandlerResponse::Handled;
    }

    void configure(httplib::Server& server) {
        server.set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response& response) { return handle(request, response); });
        // One request per connection: stop() never waits for an idle kept-alive connection.
        server.set_keep_alive_max_count(1);
    }
};

LoopbackHTTPServer::LoopbackHTTPServer() : impl_(std::make_unique<Impl>()) {
    ::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the test process
    impl_->plain = std::make_unique<httplib::Server>();
    impl_->configure(*impl_->plain);
    port_ = impl_->plain->bind_to_any_port("127.0.0.1");
    // The port is bound before the thread starts, so port_ is already known here and the thread
    // only has to accept.
    if (port_ > 0) impl_->plainThread = std::thread([this] { impl_->plain->listen_after_bind(); });

    const Certificate& material = certificate();
    if (material.certificate && material.key) {
        impl_->tls = std::make_unique<httplib::SSLServer>(material.certificate, material.key);
        if (impl_->tls->is_valid()) {
            impl_->configure(*impl_->tls);
            tlsPort_ = impl_->tls->bind_to_any_port("127.0.0.1");
            if (tlsPort_ > 0) impl_->tlsThread = std::thread([this] { impl_->tls->listen_after_bind(); });
        }
    }
    // Bounded wait for both listeners to accept.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A listener that cannot start does not throw: the constructor returns after the five seconds,
    // and isRunning() then gives false.
    while (!isRunning() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

LoopbackHTTPServer::~LoopbackHTTPServer() { stop(); }

// Needs both listeners; one that runs alone gives false.
bool LoopbackHTTPServer::isRunning() const {
    return port_ > 0 && tlsPort_ > 0 && impl_->plain && impl_->plain->is_running() && impl_->tls &&
           impl_->tls->is_running();
}

std::string LoopbackHTTPServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LoopbackHTTPServer::tlsURL(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(tlsPort_) + path;
}

// Makes the certificate if no server has done so yet; the path is the same for all servers in the
// process.
const std::string& LoopbackHTTPServer::certificateFile() { return certificate().file; }

// As with the other add methods, a second call for the same path replaces the first. The handler
// owns its copy of the body, so it can answer any number of requests.
void LoopbackHTTPServer::addBody(const std::string& path, std::string body, int status, std::string contentType) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->routes[path] = [body = std::move(body), status, contentType = std::move(contentType)](
                              const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(body, contentType);
    };
}

void LoopbackHTTPServer::addTruncated(const std::string& path, std::string body, size_t declaredLength) {
    // Shared because the handler is copied for each request, and the content provider still reads
    // the body after the handler has returned.
    auto shared = std::make_shared<std::string>(std::move(body));
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->routes[path] = [shared, declaredLength](const httplib::Request&, httplib::Response& response) {
        response.status = 200;
        response.set_content_provider(declaredLength, "application/octet-stream",
                                      [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                                          // Returning false makes the library drop the connection.
                                          // With a 10-byte body declared as 100, the client gets
                                          // 10 bytes and then an end of stream 90 bytes too early.
                                          if (offset >= shared->size()) return false;  // hang up early
                                          sink.write(shared->data() + offset, std::min(length, shared->size() - offset));
                                          return true;
                                      });
    };
}

void LoopbackHTTPServer::addChunked(const std::string& path, std::vector<std::string> chunks, bool complete) {
    auto shared = std::make_shared<std::vector<std::string>>(std::move(chunks));
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->routes[path] = [shared, complete](const httplib::Request&, httplib::Response& response) {
        response.status = 200;
        response.set_chunked_content_provider("application/octet-stream",
                                              [shared, complete](size_t, httplib::DataSink& sink) {
                                                  for (const std::string& chunk : *shared) {
                                                      if (!sink.write(chunk.data(), chunk.size())) return false;
                                                  }
                                                  // Ends the connection without the terminating chunk,
                                                  // which is how a client can tell that a chunked body
                                                  // is incomplete.
                                                  if (!complete) return false;  // no last chunk
                                                  sink.done();
                                                  return true;
                                              });
    };
}

void LoopbackHTTPServer::addDrip(const std::string& path, std::string body, size_t pieceSize, double intervalSeconds) {
    auto shared = std::make_shared<std::string>(std::move(body));
    // A piece of zero bytes would never move the offset forward.
    pieceSize = std::max<size_t>(1, pieceSize);
    // The raw pointer stays valid because stop() joins the server threads before impl_ is
    // destroyed.
    Impl* impl = impl_.get();
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->routes[path] = [shared, pieceSize, intervalSeconds, impl](const httplib::Request&,
                                                                    httplib::Response& response) {
        response.status = 200;
        response.set_content_provider(
            shared->size(), "application/octet-stream",
            [shared, pieceSize, intervalSeconds, impl](size_t offset, size_t length, httplib::DataSink& sink) {
                {
                    std::unique_lock<std::mutex> wait(impl->mutex);
                    // Waits on the condition instead of sleeping, so stop() ends it early. The
                    // result is the predicate's value: false means that the interval simply passed
                    // and the next piece is due.
                    if (impl->stopped.wait_for(wait, std::chrono::duration<double>(intervalSeconds),
                                               [impl] { return impl->stopping; })) {
                        return false;
                    }
                }
                // Sent after the lock is released, so a slow client does not hold the mutex. Ten
                // bytes in pieces of 4 go out as 4, 4 and 2, with a wait before each, the first
                // included.
                const size_t piece = std::min({pieceSize, length, shared->size() - offset});
                return sink.write(shared->data() + offset, piece);
            });
    };
}

void LoopbackHTTPServer::addStall(const std::string& path, std::string firstBytes, size_t declaredLength) {
    auto shared = std::make_shared<std::string>(std::move(firstBytes));
    Impl* impl = impl_.get();
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->routes[path] = [shared, declaredLength, impl](const httplib::Request&, httplib::Response& response) {
        response.status = 200;
        // The stall needs declaredLength to be greater than the size of firstBytes; with equal
        // sizes the response is already complete and the waiting branch is not reached.
        response.set_content_provider(declaredLength, "application/octet-stream",
                                      [shared, impl](size_t offset, size_t length, httplib::DataSink& sink) {
                                          if (offset < shared->size()) {
                                              return sink.write(shared->data() + offset,
                                                                std::min(length, shared->size() - offset));
                                          }
                                          // Holds the connection open and silent until stop() or
                                          // the longest wait, then drops it.
                                          impl->waitForStop();
                                          return false;
                                      });
    };
}

std::shared_ptr<LoopbackHTTPServer::Gate> LoopbackHTTPServer::addGated(const std::string& path, std::string body,
                                                                       size_t bytesBeforeGate) {
    // One gate serves every request for this path: once released, later requests pass straight
    // through.
    auto gate = std::make_shared<Gate>();
    auto shared = std::make_shared<std::string>(std::move(body));
    bytesBeforeGate = std::min(bytesBeforeGate, shared->size());
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->gates.push_back(gate);
    impl_->routes[path] = [shared, gate, bytesBeforeGate](const httplib::Request&, httplib::Response& response) {
        response.status = 200;
        response.set_content_provider(
            shared->size(), "application/octet-stream",
            [shared, gate, bytesBeforeGate](size_t offset, size_t length, httplib::DataSink& sink) {
                // This write ends exactly at the gate, so that the next call arrives with the
                // offset tested below. With 10 bytes and the gate at 4, bytes 0 to 3 go out, the
                // handler waits at offset 4, and the other 6 follow.
                if (offset < bytesBeforeGate) {
                    return sink.write(shared->data() + offset, std::min(length, bytesBeforeGate - offset));
                }
                // Calls beyond the gate skip the wait. If the gate times out, the connection is
                // dropped with the body unfinished.
                if (offset == bytesBeforeGate &&
                    !gate->waitUntilReleased(static_cast<double>(kLongestWait.count()))) {
                    return false;
                }
                return sink.write(shared->data() + offset, std::min(length, shared->size() - offset));
            });
    };
    return gate;
}

void LoopbackHTTPServer::addRedirect(const std::string& path, std::string location, int status) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->routes[path] = [location = std::move(location), status](const httplib::Request&,
                                                                   httplib::Response& response) {
        response.status = status;
        response.set_header("Location", location);
    };
}

void LoopbackHTTPServer::addReset(const std::string& path) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->routes[path] = [](const httplib::Request& request, httplib::Response&) {
        const int fd = connectionOf(request);
        if (fd < 0) return;
        // With a zero linger time, dropping the socket's last reference sends a reset.
        const linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        // Must follow the linger setting, since this swap is what closes the socket.
        detachConnection(fd);
    };
}

void LoopbackHTTPServer::addRaw(const std::string& path, std::string response, size_t pieceSize,
                                double intervalSeconds) {
    auto shared = std::make_shared<std::string>(std::move(response));
    // Zero means everything in one piece, and it must not reach the loop below as a step of zero.
    if (pieceSize == 0) pieceSize = shared->size();
    Impl* impl = impl_.get();
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->routes[path] = [shared, pieceSize, intervalSeconds, impl](const httplib::Request& request,
                                                                    httplib::Response&) {
        const int fd = connectionOf(request);
        if (fd < 0) return;
        // Writes straight to the socket, past the library, so the text has to contain its own
        // status line and headers and may be malformed on purpose.
        for (size_t offset = 0; offset < shared->size(); offset += pieceSize) {
            // There is no wait before the first piece, unlike addDrip. Ten bytes in pieces of 4
            // start at offsets 0, 4 and 8, with two waits.
            if (offset > 0 && intervalSeconds > 0) {
                std::unique_lock<std::mutex> wait(impl->mutex);
                if (impl->stopped.wait_for(wait, std::chrono::duration<double>(intervalSeconds),
                                           [impl] { return impl->stopping; })) {
                    break;
                }
            }
            const size_t piece = std::min(pieceSize, shared->size() - offset);
            // A short or failed send ends the response; MSG_NOSIGNAL turns a closed connection
            // into an error instead of a signal.
            if (::send(fd, shared->data() + offset, piece, MSG_NOSIGNAL) != static_cast<ssize_t>(piece)) break;
        }
        // Reached however the loop ends. It closes the connection and keeps the library's own
        // response from following the raw bytes.
        detachConnection(fd);
    };
}

std::vector<LoopbackHTTPServer::LoggedRequest> LoopbackHTTPServer::requests() const {
    // Returns a copy taken under the lock, so the caller can read it while requests still arrive.
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->log;
}

size_t LoopbackHTTPServer::requestCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return static_cast<size_t>(std::count_if(impl_->log.begin(), impl_->log.end(), [&](const LoggedRequest& r) {
        // Compares without the query, as the route lookup does, and counts both ports together.
        return r.rawPath.substr(0, r.rawPath.find('?')) == path;
    }));
}

// Wakes the waiting handlers first, then stops the listeners and joins their threads. The
// destructor calls it too; after an earlier call the threads are no longer joinable and are
// skipped.
void LoopbackHTTPServer::stop() {
    std::vector<std::shared_ptr<Gate>> gates;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        // Set under the mutex, so a handler about to wait either sees the flag or is already
        // waiting when the notification comes.
        impl_->stopping = true;
        gates = impl_->gates;
    }
    impl_->stopped.notify_all();
    // Without this, a handler held at a gate would keep its thread busy, and the joins below could
    // take up to the longest wait.
    for (auto& gate : gates) gate->release();
    if (impl_->plain) impl_->plain->stop();
    if (impl_->tls) impl_->tls->stop();
    if (impl_->plainThread.joinable()) impl_->plainThread.join();
    if (impl_->tlsThread.joinable()) impl_->tlsThread.join();
}

}  // namespace platform
