// The configuration target: its case values, the download to the private temporary
// folder, and the content-server origin setting.
#include <gtest/gtest.h>

#include <unordered_map>

#include "HalcetTestFixture.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Networking/HTTPClientError.h"
#include "Platform/Networking/RequestTarget.h"

namespace halcet {
namespace {

// Pins the raw value, name and request properties of the one case. A raw value outside the known
// range yields no case instead of a default one, tried on both sides with 1 and -1.
TEST(RemoteConfigAPITest, CaseValues) {
    const RemoteConfigAPI api = RemoteConfigAPI::imageBgConfig;
    EXPECT_EQ(api.rawValue(), 0);
    EXPECT_EQ(RemoteConfigAPI::fromRawValue(0), api);
    EXPECT_FALSE(RemoteConfigAPI::fromRawValue(1).has_value());
    EXPECT_FALSE(RemoteConfigAPI::fromRawValue(-1).has_value());
    ASSERT_EQ(RemoteConfigAPI::allCases().size(), 1u);
    EXPECT_EQ(RemoteConfigAPI::allCases()[0], api);
    EXPECT_EQ(api.description(), "imageBgConfig");
    // Using the type as a map key needs a hash that agrees with equality: the entry stored under a
    // copy must be found through the constant.
    std::unordered_map<RemoteConfigAPI, int> map{{api, 1}};
    EXPECT_EQ(map.at(RemoteConfigAPI::imageBgConfig), 1);

    EXPECT_EQ(api.method(), platform::HTTPMethod::get);
    // No status check takes place in the request layer, which is why a 404 reaches the caller as a
    // success in the download tests below.
    EXPECT_EQ(api.validation(), platform::ValidationType::none);
    EXPECT_FALSE(api.headers().has_value());
    EXPECT_TRUE(api.sampleData().empty());
    EXPECT_EQ(api.task().kind, platform::TargetTask::Kind::downloadDestination);
    EXPECT_EQ(api.task().maximumSize, 16 * 1024 * 1024);
}

class RemoteConfigDownloadTest : public HalcetTestFixture {
protected:
    // Turns the asynchronous download into a blocking call. The completion stores its result
    // before it signals, and the lock inside Signal makes that write visible to the waiting
    // thread. If no completion comes in time, the expectation fails and a placeholder error is
    // returned, so callers need not handle an empty result.
    platform::Result<platform::URL> download() {
        auto done = std::make_shared<Signal>();
        auto result = std::make_shared<std::optional<platform::Result<platform::URL>>>();
        RemoteConfigAPI::imageBgConfig.downloadCompletion([done, result](const platform::Result<platform::URL>& r) {
            *result = r;
            done->set();
        });
        EXPECT_TRUE(done->wait(kDefaultTimeout));
        return result->value_or(platform::Result<platform::URL>(platform::NSError("test", 0, "no completion")));
    }
    // The download goes to the private temporary folder, not to the documents folder where the
    // installed copy lives; moving it there is a later step of the fetcher.
    std::string expectedDestination() const {
        return *platform::PrivateTemporaryFolder::path() + "/RemoteConfig/Edit/Background/ImageBgConfig.json";
    }
};

TEST_F(RemoteConfigDownloadTest, FetchesTheExactServerPathIntoThePrivateFolder) {
    server->addBody(kServerPath, document(4));
    // An earlier file at the destination is replaced.
    writeFile(expectedDestination(), "earlier");
    const auto result = download();
    ASSERT_TRUE(result.ok()) << result.error().description();
    EXPECT_EQ(result.value().path(), expectedDestination());
    EXPECT_EQ(readFile(expectedDestination()), document(4));
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].rawPath, kServerPath);
    // Host is the one header sent, so a default header added by the client would fail here.
    ASSERT_EQ(requests[0].headers.size(), 1u);
    EXPECT_EQ(requests[0].headers[0].first, "Host");
}

// The body is stored whatever the status. Whether it is usable is decided later, when the fetcher
// tries to read a version from it.
TEST_F(RemoteConfigDownloadTest, AnErrorStatusIsASuccessWithItsBody) {
    server->addBody(kServerPath, "not found", 404);
    const auto result = download();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(readFile(result.value().path()), "not found");
}

TEST_F(RemoteConfigDownloadTest, ARefusedConnectionReportsTheLayersError) {
    // Replaces the origin chosen in SetUp; nothing is expected to listen on port 1 of the loopback
    // address, so the connection is refused.
    ASSERT_TRUE(setContentServerOrigin("https://127.0.0.1:1"));
    const auto result = download();
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(platform::isHTTPClientError(result.error(), platform::HTTPClientErrorCode::transport))
        << result.error().description();
    EXPECT_TRUE(leftoverDownloads().empty());
}

TEST_F(RemoteConfigDownloadTest, AFileRemovedBeforeTheCheckIsNotFound) {
    server->addBody(kServerPath, document(4));
    // Completions run on this queue; the first block removes the file once it has been
    // placed, before the completion's own check runs.
    auto queue = platform::DispatchQueue::make("test.halcet.callbacks");
    platform::HTTPClient::shared()->setDefaultCallbackQueue(queue);
    const std::string destination = expectedDestination();
    // Has to be queued before download() starts, so that the completion lines up behind it. The
    // block polls until the file appears, for ten seconds at most, and then removes it; this
    // relies on the queue running one block at a time.
    queue->async([destination] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!platform::FileManager::fileExists(destination) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        (void)platform::FileManager::removeItem(destination);
    });
    const auto result = download();
    ASSERT_FALSE(result.ok());
    // The Halcet domain shows that the error comes from the target's own check after a successful
    // transfer, unlike the transport error of a refused connection.
    EXPECT_EQ(result.error().domain(), "Halcet");
    EXPECT_EQ(result.error().code(), -1);
    EXPECT_EQ(result.error().localizedDescription(), "File not found at expected path");
}

// An origin is scheme, host and optional port, with nothing after it: even a lone trailing slash
// is refused. Ports run from 1 to 65535, so 0 and 65536 are the nearest values outside, and a
// colon without a number is refused too.
TEST(ContentServerOriginTest, TheSetterAcceptsOnlyHttpsOrigins) {
    const std::string before = contentServerOrigin().absoluteString();
    const char* refused[] = {
        "",
        "http://content.test",
        "https://",
        "https://content.test/",
        "https://content.test/path",
        "https://content.test?query",
        "https://content.test#fragment",
        "https://user@content.test",
        "https://content.test:0",
        "https://content.test:65536",
        "https://content.test:",
        "https://con tent.test",
        "https://-content.test",
        "ftp://content.test",
        "HTTPS://content.test extra",
        "content.test",
    };
    for (const char* text : refused) {
        EXPECT_FALSE(setContentServerOrigin(text)) << text;
        // A refused text must leave the origin in force untouched, not clear it.
        EXPECT_EQ(contentServerOrigin().absoluteString(), before) << text;
    }
    for (const char* text : {"https://content.test", "https://127.0.0.1:8443", "https://a-b.c.test:1"}) {
        EXPECT_TRUE(setContentServerOrigin(text)) << text;
        // The text comes back unchanged, without an added slash.
        EXPECT_EQ(contentServerOrigin().absoluteString(), text);
    }
    // These tests have no fixture to restore the origin, so they reset it themselves.
    resetContentServerOrigin();
    EXPECT_EQ(contentServerOrigin().absoluteString(), before);
}

// The server path begins with a slash and the origin may not end with one, so plain joining gives
// exactly one slash between them. The port is kept.
TEST(ContentServerOriginTest, TheEndpointIsTheOriginFollowedByTheServerPath) {
    ASSERT_TRUE(setContentServerOrigin("https://content.test:8443"));
    EXPECT_EQ(platform::endpointURL(RemoteConfigAPI::imageBgConfig).absoluteString(),
              "https://content.test:8443/olvex/Edit/Background/ImageBgConfig.json");
    resetContentServerOrigin();
}

}  // namespace
}  // namespace halcet
