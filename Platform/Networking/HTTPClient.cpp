#include "Platform/Networking/HTTPClient.h"

#include <curl/curl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/Dispatch/InFlightWork.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Networking/HTTPClientError.h"
#include "Platform/Networking/PrivateTemporaryFolder.h"

namespace platform {
namespace {

constexpr long kReceiveBufferSize = 100 * 1024;
constexpr double kProgressStep = 0.005;
constexpr int64_t kWritebackStep = 8 << 20;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter: std::tolower is undefined for negative values, which a plain char
        // above 127 can have.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Strips spaces and tabs at both ends, and CR and LF at the end only, since header lines arrive
// from curl with their line ending. Text of blanks alone gives an empty string.
std::string trim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                           text[end - 1] == '\n')) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

bool isDecimal(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The status code of a status line ("HTTP/1.1 200 OK"), or 0.
long statusOf(std::string_view line) {
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || line.size() < space + 4) return 0;
    const std::string_view code = line.substr(space + 1, 3);
    return isDecimal(code) ? std::stol(std::string(code)) : 0;
}

// The local port a socket is bound to, or -1.
int localPortOf(curl_socket_t socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// Bytes the connection has received so far (TLS records and header bytes included), or
// none when the kernel does not say.
std::optional<uint64_t> bytesReceivedOn(curl_socket_t socket) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return std::nullopt;
    if (length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) return std::nullopt;
    return info.tcpi_bytes_received;
}

class Transfer;

// The one worker: a curl multi handle and the thread that drives it. Leaked on purpose so
// no static destructor races the thread.
class Engine {
public:
    static Engine& instance() {
        static Engine* engine = new Engine();
        return *engine;
    }

    // Callable from any thread. The wakeup also counts when the worker is not polling yet: its
    // next curl_multi_poll then returns at once, so a transfer added between the swap and the poll
    // is not left waiting.
    void submit(std::shared_ptr<Transfer> transfer) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pending_.push_back(std::move(transfer));
        }
        curl_multi_wakeup(multi_);
    }

    // Only queues the wish, because curl handles may not be touched while the worker is using
    // them; run() does the removal.
    void requestCancel(std::shared_ptr<Transfer> transfer) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            cancels_.push_back(std::move(transfer));
        }
        curl_multi_wakeup(multi_);
    }

    // curl opens and closes its sockets through these, so the worker knows them all: a
    // request finds the connection it goes out on (new or kept alive) by its local port.
    static curl_socket_t openSocket(void* context, curlsocktype, curl_sockaddr* address) {
        const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (socket != CURL_SOCKET_BAD) static_cast<Engine*>(context)->sockets_.insert(socket);
        return socket;
    }
    static int closeSocket(void* context, curl_socket_t socket) {
        static_cast<Engine*>(context)->sockets_.erase(socket);
        return ::close(socket);
    }
    curl_socket_t socketOnLocalPort(int port) const {
        for (curl_socket_t socket : sockets_) {
            if (localPortOf(socket) == port) return socket;
        }
        return CURL_SOCKET_BAD;
    }
    bool isOpen(curl_socket_t socket) const { return sockets_.count(socket) != 0; }

private:
    Engine() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        // Started last, when multi_ is set, because run() uses it at once.
        std::thread([this] { run(); }).detach();
    }

    void run();

    std::mutex mutex_;
    std::vector<std::shared_ptr<Transfer>> pending_;
    std::vector<std::shared_ptr<Transfer>> cancels_;
    CURLM* multi_ = nullptr;
    std::unordered_map<CURL*, std::shared_ptr<Transfer>> active_;
    std::unordered_set<curl_socket_t> sockets_;  // worker only
};

class Transfer : public Cancellable, public std::enable_shared_from_this<Transfer> {
public:
    DownloadRequest request;
    HTTPClient::Settings settings;
    std::shared_ptr<DispatchQueue> queue;
    // In flight from creation until the outcome is on its queue.
    InFlightWork inFlight;

    // Worker-only state.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    int fd = -1;
    std::string temporaryPath;
    int64_t received = 0;
    int64_t writebackStarted = 0;  // bytes handed to the disk's writeback so far
    bool tooLarge = false;
    int writeErrno = 0;
    double lastProgress = -1;
    std::vector<std::pair<std::string, std::string>> headers;
    // When a byte last arrived on the connection; the idle time-out counts from here.
    std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
    curl_socket_t connection = CURL_SOCKET_BAD;  // the current request's
    std::optional<uint64_t> bytesOnConnection;
    bool idleTimedOut = false;
    // The header phase: from the start until the final response's header fields are in.
    std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();
    bool headerPhaseOver = false;
    bool headerTimedOut = false;

    // The response being read: its status, whether curl follows it elsewhere, its length.
    long blockStatus = 0;
    bool blockRedirects = false;
    std::optional<int64_t> declaredLength;
    // Why the header fields were refused (a length that cannot be trusted), if they were.
    std::string refusedHeader;
    // From a request sent, or a response's status line, until that head's empty line: a
    // transfer that ends with a head still open met something that is not an HTTP response.
    bool headOpen = false;

    // Worker: samples the connection's received-byte count; any change is activity.
    void noteConnectionBytes(std::chrono::steady_clock::time_point now) {
        if (connection == CURL_SOCKET_BAD || !Engine::instance().isOpen(connection)) return;
        const std::optional<uint64_t> bytes = bytesReceivedOn(connection);
        if (bytes && bytes != bytesOnConnection) {
            bytesOnConnection = bytes;
            lastActivity = now;
        }
    }

    bool isIdleTooLong(std::chrono::steady_clock::time_point now) const {
        return settings.idleTimeout > 0 && now - lastActivity > std::chrono::duration<double>(settings.idleTimeout);
    }
    bool isHeaderPhaseTooLong(std::chrono::steady_clock::time_point now) const {
        return !headerPhaseOver && settings.headerTimeout > 0 &&
               now - startedAt > std::chrono::duration<double>(settings.headerTimeout);
    }

    // Releases whatever is still held. finish() resets each of these fields after freeing it, so
    // nothing is freed twice.
    ~Transfer() override {
        if (fd >= 0) ::close(fd);
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    void cancel() override {
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            // A decided outcome stands, and a second cancel() must not queue the transfer again.
            if (decided_ || cancelRequested_) return;
            cancelRequested_ = true;
        }
        // Called after the lock is released, so stateMutex_ and the Engine's mutex are never held
        // together here.
        Engine::instance().requestCancel(shared_from_this());
    }

    bool isCancelled() const override {
        std::lock_guard<std::mutex> lock(stateMutex_);
        return cancelRequested_;
    }

    // Worker: fixes the outcome; returns whether a cancel got in first.
    bool decide() {
        std::lock_guard<std::mutex> lock(stateMutex_);
        decided_ = true;
        return cancelRequested_;
    }

    std::optional<NSError> start();
    // Worker: reports the outcome and releases the curl handle.
    void finish(CURLcode code, bool cancelledByHandle);

    static size_t onBody(char* data, size_t size, size_t count, void* context);
    static size_t onHeader(char* data, size_t size, size_t count, void* context);
    static int onRequest(void* context, char*, char*, int, int localPort);

private:
    void postProgress(double fraction);
    void postCompletion(DownloadResponse response);
    void removeTemporaryFile() {
        if (!temporaryPath.empty()) ::unlink(temporaryPath.c_str());
    }
    void conclude(CURLcode code, bool cancelledByHandle);
    std::optional<NSError> place(const URL& temporaryURL, const HTTPResponse& response, URL& destination);
    bool noteContentLength(std::string_view value);

    // Guards the two flags below, which callers' threads and the worker both use.
    mutable std::mutex stateMutex_;
    bool cancelRequested_ = false;
    bool decided_ = false;

    // Serialises the callbacks so progress never runs during or after the completion,
    // even on a concurrent queue.
    std::mutex callbackMutex_;
    bool completionStarted_ = false;
    double toldProgress_ = -1;  // the last fraction given to the progress callback

    // The fraction waiting to be told, and whether a post that tells it is queued.
    std::mutex progressMutex_;
    double pendingProgress_ = 0;
    bool progressPosted_ = false;
};

size_t Transfer::onBody(char* data, size_t size, size_t count, void* context) {
    auto* self = static_cast<Transfer*>(context);
    const size_t length = size * count;
    self->lastActivity = std::chrono::steady_clock::now();
    self->headerPhaseOver = true;
    // Counted here: bodies without a length slip past curl's own size limit.
    if (self->request.maximumBodySize &&
        self->received + static_cast<int64_t>(length) > *self->request.maximumBodySize) {
        self->tooLarge = true;
        return 0;
    }
    size_t written = 0;
    while (written < length) {
        ssize_t result = ::write(self->fd, data + written, length - written);
        if (result < 0) {
            if (errno == EINTR) continue;
            self->writeErrno = errno;
            return 0;
        }
        written += static_cast<size_t>(result);
    }
    self->received += static_cast<int64_t>(length);
    // The disk starts writing what has arrived while the rest comes in, so a durable
    // placement's final flush has only the tail left to wait for.
    if (self->received - self->writebackStarted >= kWritebackStep) {
        ::sync_file_range(self->fd, self->writebackStarted, self->received - self->writebackStarted,
                          SYNC_FILE_RANGE_WRITE);
        self->writebackStarted = self->received;
    }

    if (self->request.progress) {
        curl_off_t expected = -1;
        curl_easy_getinfo(self->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
        double fraction = 0;
        if (expected > 0) fraction = std::min(1.0, static_cast<double>(self->received) / static_cast<double>(expected));
        // Told in steps of at least half a percent (and always at the end): a large body
        // arrives in thousands of reads, and a post per read costs the callback queue a
        // wake-up each.
        const bool first = self->lastProgress < 0;
        if (fraction > self->lastProgress &&
            (first || fraction >= 1.0 || fraction - self->lastProgress >= kProgressStep)) {
            self->lastProgress = fraction;
            self->postProgress(fraction);
        }
    }
    return length;
}

size_t Transfer::onHeader(char* data, size_t size, size_t count, void* context) {
    auto* self = static_cast<Transfer*>(context);
    const size_t length = size * count;
    self->lastActivity = std::chrono::steady_clock::now();
    std::string_view line(data, length);
    if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
        // A new response (after a redirect or an interim status).
        self->headers.clear();
        self->blockStatus = statusOf(line);
        self->blockRedirects = false;
        self->declaredLength.reset();
        self->headOpen = true;
        return length;
    }
    if (line == "\r\n" || line == "\n") {
        self->headOpen = false;
        if (self->blockStatus >= 200 && !self->blockRedirects) self->headerPhaseOver = true;
        return length;
    }
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0) {
        std::string name = trim(line.substr(0, colon));
        std::string value = trim(line.substr(colon + 1));
        // Refused here, before curl trusts a length it cannot hold or the last of several.
        if (equalsIgnoringCase(name, "Content-Length") && !self->noteContentLength(value)) return 0;
        if (equalsIgnoringCase(name, "Location") && self->blockStatus / 100 == 3) self->blockRedirects = true;
        self->headers.emplace_back(std::move(name), std::move(value));
    }
    return length;
}

// One Content-Length field (a list of values allowed): every value must be a plain decimal
// number of at most 63 bits, and equal to every other one the response declares.
bool Transfer::noteContentLength(std::string_view field) {
    size_t begin = 0;
    while (begin <= field.size()) {
        const size_t comma = std::min(field.find(',', begin), field.size());
        const std::string value = trim(field.substr(begin, comma - begin));
        int64_t parsed = 0;
        bool fits = isDecimal(value);
        for (size_t i = 0; fits && i < value.size(); ++i) {
            fits = !__builtin_mul_overflow(parsed, 10, &parsed) && !__builtin_add_overflow(parsed, value[i] - '0', &parsed);
        }
        if (!fits) {
            refusedHeader = "the declared length is not a decimal number of at most 63 bits";
            return false;
        }
        if (declaredLength && *declaredLength != parsed) {
            refusedHeader = "conflicting declared lengths";
            return false;
        }
        declaredLength = parsed;
        begin = comma + 1;
    }
    return true;
}

int Transfer::onRequest(void* context, char*, char*, int, int localPort) {
    auto* self = static_cast<Transfer*>(context);
    self->headOpen = true;
    self->connection = Engine::instance().socketOnLocalPort(localPort);
    self->bytesOnConnection.reset();
    return CURL_PREREQFUNC_OK;
}

void Transfer::postProgress(double fraction) {
    {
        // One post at a time: a newer fraction replaces the one still waiting to be told.
        std::lock_guard<std::mutex> lock(progressMutex_);
        pendingProgress_ = fraction;
        if (progressPosted_) return;
        progressPosted_ = true;
    }
    auto self = shared_from_this();
    queue->async([self] {
        double newest;
        {
            std::lock_guard<std::mutex> lock(self->progressMutex_);
            newest = self->pendingProgress_;
            self->progressPosted_ = false;
        }
        std::lock_guard<std::mutex> lock(self->callbackMutex_);
        if (self->completionStarted_ || self->isCancelled()) return;
        // On a concurrent queue an older post may run after a newer one: never go back.
        if (!(newest > self->toldProgress_)) return;
        self->toldProgress_ = newest;
        if (self->request.progress) self->request.progress(newest);
    });
}

void Transfer::postCompletion(DownloadResponse response) {
    auto self = shared_from_this();
    queue->async([self, response = std::move(response)] {
        std::function<void(const DownloadResponse&)> completion;
        {
            std::lock_guard<std::mutex> lock(self->callbackMutex_);
            self->completionStarted_ = true;
            completion = std::move(self->request.completion);
            // Drop the closures now: they may hold the handle, which holds them.
            self->request.completion = nullptr;
            self->request.progress = nullptr;
        }
        if (completion) completion(response);
    });
    inFlight.release();
}

std::optional<NSError> Transfer::start() {
    const URL& url = request.url;
    const bool https = equalsIgnoringCase(url.scheme(), "https");
    if ((!https && !equalsIgnoringCase(url.scheme(), "http")) || url.host().empty()) {
        return makeHTTPClientError(HTTPClientErrorCode::invalidURL, url, "");
    }
    auto file = PrivateTemporaryFolder::createFile("download-");
    if (!file) {
        return makeHTTPClientError(HTTPClientErrorCode::storingFile, url,
                                   "cannot create a temporary file: " + std::string(std::strerror(errno)));
    }
    fd = file->fd;
    temporaryPath = file->path;

    easy = curl_easy_init();
    if (!easy) return makeHTTPClientError(HTTPClientErrorCode::transport, url, "cannot create a transfer");
    const std::string text = url.absoluteString();
    curl_easy_setopt(easy, CURLOPT_URL, text.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (settings.trustedCertificatesFile) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, settings.trustedCertificatesFile->c_str());
    }
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max(1.0, settings.connectTimeout * 1000.0)));
    // The idle time-out is the worker's own (curl's low-speed check averages over seconds),
    // and so is the cap on the header phase.
    lastActivity = std::chrono::steady_clock::now();
    startedAt = lastActivity;
    if (request.maximumBodySize) {
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*request.maximumBodySize));
    }
    if (request.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    // curl's own "Accept: */*" goes; only the request's fields are sent.
    headerList = curl_slist_append(headerList, "Accept:");
    for (const auto& [name, value] : request.headers) {
        if (name.find_first_of(":\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) {
            return makeHTTPClientError(HTTPClientErrorCode::invalidURL, url, "malformed header field");
        }
        headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    // 100 KB reads instead of curl's 16 KB: a sixth of the reads and writes of a large body.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::onRequest);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Engine::openSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &Engine::instance());
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Engine::closeSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, &Engine::instance());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    return std::nullopt;
}

std::optional<NSError> Transfer::place(const URL& temporaryURL, const HTTPResponse& response, URL& destination) {
    const URL& url = request.url;
    auto destinationFunction = std::move(request.destination);
    request.destination = nullptr;
    if (!destinationFunction) {
        destination = temporaryURL;
        return std::nullopt;
    }
    DownloadDestination chosen;
    try {
        chosen = destinationFunction(temporaryURL, response);
    } catch (...) {
        return makeHTTPClientError(HTTPClientErrorCode::storingFile, url, "the destination could not be chosen");
    }
    const std::string path = chosen.destinationURL.path();
    if (!chosen.destinationURL.isFileURL() || path.empty() || path == "/") {
        return makeHTTPClientError(HTTPClientErrorCode::storingFile, url, "the destination is not a file URL");
    }
    if (chosen.options.createIntermediateDirectories) {
        const std::string parent = chosen.destinationURL.deletingLastPathComponent().path();
        if (!FileManager::isDirectory(parent)) {
            if (auto error = FileManager::createDirectory(parent, true)) {
                return makeHTTPClientError(HTTPClientErrorCode::storingFile, url, error->description());
            }
        }
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
            return makeHTTPClientError(HTTPClientErrorCode::storingFile, url, "an item that is not a file is in the way");
        }
        if (!chosen.options.removePreviousFile) {
            return makeHTTPClientError(HTTPClientErrorCode::storingFile, url, "a file already exists at the destination");
        }
    } else if (errno != ENOENT) {
        return makeHTTPClientError(HTTPClientErrorCode::storingFile, url, std::strerror(errno));
    }
    if (auto error = FileManager::replaceItem(path, temporaryPath, chosen.options.durable)) {
        return makeHTTPClientError(HTTPClientErrorCode::storingFile, url, error->description());
    }
    destination = chosen.destinationURL;
    return std::nullopt;
}

// The order matters: the file is closed before it is placed, and the curl handle is freed only
// after conclude() has read the status and final URL from it. run() must have taken the handle off
// the multi handle first.
void Transfer::finish(CURLcode code, bool cancelledByHandle) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    conclude(code, cancelledByHandle);
    // Released here on the worker, never on a callback queue's thread.
    if (easy) {
        curl_easy_cleanup(easy);
        easy = nullptr;
    }
    if (headerList) {
        curl_slist_free_all(headerList);
        headerList = nullptr;
    }
}

void Transfer::conclude(CURLcode code, bool cancelledByHandle) {
    const URL& url = request.url;
    const bool cancelled = decide() || cancelledByHandle;
    auto fail = [&](NSError error, std::optional<HTTPResponse> response = std::nullopt) {
        removeTemporaryFile();
        request.destination = nullptr;
        postCompletion(DownloadResponse{Result<URL>(std::move(error)), std::move(response)});
    };
    if (cancelled) return fail(makeHTTPClientError(HTTPClientErrorCode::cancelled, url, ""));

    std::optional<HTTPResponse> response;
    long status = 0;
    if (easy) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status > 0) {
        HTTPResponse received;
        received.statusCode = status;
        received.url = url;
        char* effective = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
            if (auto parsed = URL::make(effective)) received.url = *parsed;
        }
        received.headers = headers;
        response = std::move(received);
    }

    // What is not an HTTP response: curl reports HTTP/0.9, a garbled status line, a line too
    // long to hold or a NUL byte within a line as an unsupported protocol, a weird server
    // reply or its out-of-memory, and a line that starts with a NUL byte, or a close within
    // the head, as success with no body.
    const bool unreadable = code == CURLE_OK || code == CURLE_UNSUPPORTED_PROTOCOL ||
                            code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_OUT_OF_MEMORY;
    if (unreadable && headOpen) return fail(makeHTTPClientError(HTTPClientErrorCode::badResponse, url, ""));

    if (code != CURLE_OK) {
        if (!refusedHeader.empty()) {
            return fail(makeHTTPClientError(HTTPClientErrorCode::transport, url, refusedHeader), response);
        }
        if (tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            return fail(makeHTTPClientError(HTTPClientErrorCode::tooLarge, url, ""), response);
        }
        if (code == CURLE_WRITE_ERROR && writeErrno != 0) {
            return fail(makeHTTPClientError(HTTPClientErrorCode::storingFile, url, std::strerror(writeErrno)), response);
        }
        if (idleTimedOut) {
            return fail(makeHTTPClientError(HTTPClientErrorCode::transport, url, "no data received within the idle time-out"),
                        response);
        }
        if (headerTimedOut) {
            return fail(makeHTTPClientError(HTTPClientErrorCode::transport, url,
                                            "the response's header fields did not arrive within the time-out"),
                        response);
        }
        if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_TOO_MANY_REDIRECTS) {
            return fail(makeHTTPClientError(HTTPClientErrorCode::redirectRefused, url, curl_easy_strerror(code)));
        }
        // curl's generic text only: its detailed messages may quote URLs.
        return fail(makeHTTPClientError(HTTPClientErrorCode::transport, url, curl_easy_strerror(code)));
    }
    if (!response) return fail(makeHTTPClientError(HTTPClientErrorCode::transport, url, "no response"));
    const bool bodyExpected = request.method != "HEAD" && response->statusCode != 204 && response->statusCode != 304;
    if (bodyExpected && declaredLength && received < *declaredLength) {
        return fail(makeHTTPClientError(HTTPClientErrorCode::transport, url, "the body is shorter than its declared length"),
                    response);
    }
    if (request.validation == ValidationType::successCodes &&
        (response->statusCode < 200 || response->statusCode > 299)) {
        return fail(makeHTTPClientError(HTTPClientErrorCode::statusRefused, url,
                                        "status code " + std::to_string(response->statusCode)),
                    response);
    }
    URL destination;
    if (auto error = place(URL::fileURLWithPath(temporaryPath, false), *response, destination)) {
        return fail(std::move(*error), response);
    }
    postCompletion(DownloadResponse{Result<URL>(destination), response});
}

void Engine::run() {
    for (;;) {
        std::vector<std::shared_ptr<Transfer>> starting;
        std::vector<std::shared_ptr<Transfer>> cancelling;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            starting.swap(pending_);
            cancelling.swap(cancels_);
        }
        for (auto& transfer : starting) {
            if (auto error = transfer->start()) {
                // Reported through the queue like any other outcome, never inline.
                if (transfer->decide()) {
                    transfer->finish(CURLE_OK, true);
                } else {
                    if (transfer->fd >= 0) {
                        ::close(transfer->fd);
                        transfer->fd = -1;
                    }
                    if (!transfer->temporaryPath.empty()) ::unlink(transfer->temporaryPath.c_str());
                    auto queue = transfer->queue;
                    auto completion = std::move(transfer->request.completion);
                    queue->async([transfer, completion, error = *error] {
                        if (completion) completion(DownloadResponse{Result<URL>(error), std::nullopt});
                    });
                    transfer->inFlight.release();
                }
                continue;
            }
            curl_multi_add_handle(multi_, transfer->easy);
            active_[transfer->easy] = transfer;
        }
        for (auto& transfer : cancelling) {
            auto found = active_.find(transfer->easy);
            if (transfer->easy == nullptr || found == active_.end()) continue;
            curl_multi_remove_handle(multi_, transfer->easy);
            active_.erase(found);
            transfer->finish(CURLE_ABORTED_BY_CALLBACK, true);
        }

        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            auto found = active_.find(easy);
            curl_multi_remove_handle(multi_, easy);
            if (found == active_.end()) continue;
            auto transfer = found->second;
            active_.erase(found);
            transfer->finish(code, false);
        }
        // Transfers that received nothing for too long, or whose header fields take too
        // long, end as transport failures.
        const auto now = std::chrono::steady_clock::now();
        std::vector<std::shared_ptr<Transfer>> overdue;
        for (auto& [easy, transfer] : active_) {
            transfer->noteConnectionBytes(now);
            transfer->idleTimedOut = transfer->isIdleTooLong(now);
            transfer->headerTimedOut = !transfer->idleTimedOut && transfer->isHeaderPhaseTooLong(now);
            if (transfer->idleTimedOut || transfer->headerTimedOut) overdue.push_back(transfer);
        }
        for (auto& transfer : overdue) {
            curl_multi_remove_handle(multi_, transfer->easy);
            active_.erase(transfer->easy);
            transfer->finish(CURLE_OPERATION_TIMEDOUT, false);
        }
        curl_multi_poll(multi_, nullptr, 0, active_.empty() ? 1000 : 50, nullptr);
    }
}

}  // namespace

std::shared_ptr<DispatchQueue> sharedQueue(DispatchQueue& processWideQueue) {
    // No owner: the process-wide queues are never destroyed.
    return std::shared_ptr<DispatchQueue>(std::shared_ptr<void>(), &processWideQueue);
}

HTTPClient::HTTPClient() : ownQueue_(DispatchQueue::make("HTTPClient.callbacks")) {}

std::shared_ptr<HTTPClient> HTTPClient::shared() {
    // Allocated and never freed, so the client stays usable while other static objects are being
    // destroyed.
    static std::shared_ptr<HTTPClient>* client = new std::shared_ptr<HTTPClient>(make());
    return *client;
}

std::shared_ptr<HTTPClient> HTTPClient::make() { return platform::make<HTTPClient>(); }

HTTPClient::Settings HTTPClient::settings() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return settings_;
}

void HTTPClient::setSettings(const Settings& settings) {
    std::lock_guard<std::mutex> lock(mutex_);
    settings_ = settings;
}

void HTTPClient::setConnectTimeout(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    settings_.connectTimeout = seconds;
}

void HTTPClient::setIdleTimeout(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    settings_.idleTimeout = seconds;
}

void HTTPClient::setTrustedCertificatesFile(const std::optional<std::string>& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    settings_.trustedCertificatesFile = path;
}

std::shared_ptr<DispatchQueue> HTTPClient::defaultCallbackQueue() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return defaultQueue_ ? defaultQueue_ : ownQueue_;
}

void HTTPClient::setDefaultCallbackQueue(std::shared_ptr<DispatchQueue> queue) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaultQueue_ = std::move(queue);
}

std::shared_ptr<Cancellable> HTTPClient::download(DownloadRequest request) {
    auto transfer = std::make_shared<Transfer>();
    // Read before the request is moved away on the next line. The queue and settings are fixed
    // here, so later changes to the client affect only later downloads. Each getter locks mutex_
    // itself, so it must not be held here.
    transfer->queue = request.callbackQueue ? request.callbackQueue : defaultCallbackQueue();
    transfer->request = std::move(request);
    transfer->settings = settings();
    Engine::instance().submit(transfer);
    return transfer;
}

}  // namespace platform
