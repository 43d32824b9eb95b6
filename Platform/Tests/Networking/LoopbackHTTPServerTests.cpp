// The loopback server's own routes where a client alone cannot tell what the server did:
// the reset route reads the request and answers with a reset, not a byte of a response.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "NetworkingTestSupport.h"
#include "Platform/Networking/HTTPClientError.h"

namespace platform {
namespace {

using testing_support::CallbackRecorder;

class LoopbackHTTPServerTest : public testing_support::NetworkingFixture {};

TEST_F(LoopbackHTTPServerTest, TheResetRouteReadsTheRequestAndResetsTheConnection) {
    server->addReset("/reset");

    // A plain socket sees the reset itself: no response byte, then ECONNRESET.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const timeval bound{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server->port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string request = "GET /reset?a=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    char buffer[256];
    const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
    const int receiveError = errno;
    ::close(fd);
    EXPECT_EQ(received, -1) << "received " << received << " bytes";
    EXPECT_EQ(receiveError, ECONNRESET);
    EXPECT_EQ(server->requestCount("/reset"), 1u) << "the request was read first";

    // The HTTP client sees a transport failure, over both listeners, and places nothing.
    for (const std::string& address : {server->url("/reset"), server->tlsURL("/reset")}) {
        SCOPED_TRACE(address);
        auto recorder = std::make_shared<CallbackRecorder>();
        const std::string destination = destinationFolder + "/reset";
        client->download(makeRequest(address, recorder, destination));
        ASSERT_TRUE(recorder->waitForCompletion());
        const DownloadResponse response = recorder->response();
        ASSERT_FALSE(response.result.ok());
        EXPECT_TRUE(isHTTPClientError(response.result.error(), HTTPClientErrorCode::transport))
            << response.result.error().description();
        EXPECT_FALSE(response.response.has_value());
        EXPECT_FALSE(std::filesystem::exists(destination));
    }
    EXPECT_EQ(server->requestCount("/reset"), 3u);
}

}  // namespace
}  // namespace platform
