// Server responses through the HTTP client: each input is sent, as it is, by a loopback
// server in answer to one download, then the connection closes. Every download completes
// once; a failure leaves no file, and a success whose head declares one plain length has a
// file of exactly that length (which fits 63 bits). Inputs naming a redirect target are skipped, so the client
// only ever connects to this loopback server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "Fuzz/FuzzCheck.h"
#include "Fuzz/TempFolder.h"
#include "Platform/Networking/HTTPClient.h"

namespace {

using namespace platform;

std::string lowercase(std::string_view text) {
    std::string lower(text);
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Answers every connection with the current response, after reading the request's head.
class LoopbackServer {
public:
    LoopbackServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        FUZZ_CHECK(listener_ >= 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        FUZZ_CHECK(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        FUZZ_CHECK(::listen(listener_, 16) == 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        std::thread([this] { serve(); }).detach();
    }
    int port() const { return port_; }
    void setResponse(std::string response) {
        std::lock_guard<std::mutex> lock(mutex_);
        response_ = std::move(response);
    }

private:
    void serve() {
        for (;;) {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            std::string request;
            char buffer[4096];
            pollfd ready{connection, POLLIN, 0};
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 &&
                   ::poll(&ready, 1, 5000) == 1) {
                const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<size_t>(got));
            }
            std::string response;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                response = response_;
            }
            for (size_t sent = 0; sent < response.size();) {
                const ssize_t wrote = ::send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                if (wrote <= 0) break;
                sent += static_cast<size_t>(wrote);
            }
            ::shutdown(connection, SHUT_RDWR);
            ::close(connection);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::string response_;
};

// The one length the head declares (its digits), when it declares exactly one as plain
// digits and nothing else decides the body's length.
std::optional<std::string> declaredLength(const std::string& response) {
    const size_t end = response.find("\r\n\r\n");
    if (end == std::string::npos) return std::nullopt;
    const std::string head = lowercase(std::string_view(response).substr(0, end + 2));
    // A bare carriage return or line feed may end a line, or the head, as the client reads
    // it: no plain answer then.
    for (size_t at = 0; at < head.size(); ++at) {
        if (head[at] == '\n' && (at == 0 || head[at - 1] != '\r')) return std::nullopt;
        if (head[at] == '\r' && (at + 1 == head.size() || head[at + 1] != '\n')) return std::nullopt;
    }
    if (head.rfind("http/1.", 0) != 0 || head.find("transfer-encoding") != std::string::npos) return std::nullopt;
    const size_t space = head.find(' ');
    if (space == std::string::npos || space > head.find("\r\n")) return std::nullopt;
    const int status = std::atoi(head.c_str() + space + 1);
    if (status < 200 || status == 204 || status == 304) return std::nullopt;
    std::set<std::string> values;
    for (size_t line = head.find("\r\n") + 2; line < head.size();) {
        const size_t next = head.find("\r\n", line);
        const std::string field = head.substr(line, next - line);
        if (field.rfind("content-length:", 0) == 0) {
            std::string value = field.substr(15);
            value.erase(0, value.find_first_not_of(" \t"));
            value.erase(value.find_last_not_of(" \t") + 1);
            values.insert(value);
        }
        line = next + 2;
    }
    if (values.size() != 1) return std::nullopt;
    const std::string& value = *values.begin();
    if (value.empty() || !std::all_of(value.begin(), value.end(), ::isdigit)) return std::nullopt;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string response(reinterpret_cast<const char*>(data), size);
    if (lowercase(response).find("location") != std::string::npos) return 0;

    static LoopbackServer server;
    static TempFolder folder("http-response-fuzz");
    static const std::shared_ptr<HTTPClient> client = [] {
        auto made = HTTPClient::make();
        made->setConnectTimeout(5);
        made->setIdleTimeout(5);
        return made;
    }();
    server.setResponse(response);
    const std::string destination = folder.path() + "/body";
    std::filesystem::remove(destination);

    std::mutex mutex;
    std::condition_variable changed;
    int completions = 0;
    std::optional<DownloadResponse> outcome;
    DownloadRequest request;
    request.url = *URL::make("http://127.0.0.1:" + std::to_string(server.port()) + "/material");
    request.maximumBodySize = 1 << 20;
    request.destination = [&](const URL&, const HTTPResponse&) {
        return DownloadDestination{URL::fileURLWithPath(destination), DownloadOptions{true, false}};
    };
    request.completion = [&](const DownloadResponse& done) {
        std::lock_guard<std::mutex> lock(mutex);
        ++completions;
        outcome = done;
        changed.notify_all();
    };
    client->download(std::move(request));
    std::unique_lock<std::mutex> lock(mutex);
    FUZZ_CHECK(changed.wait_for(lock, std::chrono::seconds(30), [&] { return completions > 0; }));
    FUZZ_CHECK(completions == 1);

    const bool stored = std::filesystem::exists(destination);
    if (!outcome->result.ok()) {
        FUZZ_CHECK(!stored);
        return 0;
    }
    FUZZ_CHECK(stored && outcome->response.has_value());
    if (auto digits = declaredLength(response)) {
        // A length past 63 bits cannot be honoured, so it never succeeds.
        const std::string trimmed = digits->substr(std::min(digits->find_first_not_of('0'), digits->size()));
        FUZZ_CHECK(trimmed.size() < 19 || (trimmed.size() == 19 && trimmed <= "9223372036854775807"));
        FUZZ_CHECK(std::filesystem::file_size(destination) == std::stoull("0" + trimmed));
    }
    return 0;
}
