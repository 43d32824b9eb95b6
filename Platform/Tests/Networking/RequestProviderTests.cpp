// Request targets and the provider: the endpoint rule, tasks, queues and handles.
#include <gtest/gtest.h>

#include "NetworkingTestSupport.h"
#include "Platform/Networking/HTTPClientError.h"
#include "Platform/Networking/RequestProvider.h"

namespace platform {
namespace {

using testing_support::readFile;

// A target that answers from plain fields, so a test sets only what it cares about. Left alone, it
// makes a plain GET with no validation and no headers of its own.
struct TestTarget : RequestTarget {
    URL base;
    std::string targetPath;
    TargetTask targetTask = TargetTask::requestPlain();
    ValidationType targetValidation = ValidationType::none;
    std::optional<std::vector<std::pair<std::string, std::string>>> targetHeaders;

    URL baseURL() const override { return base; }
    std::string path() const override { return targetPath; }
    HTTPMethod method() const override { return HTTPMethod::get; }
    TargetTask task() const override { return targetTask; }
    std::optional<std::vector<std::pair<std::string, std::string>>> headers() const override { return targetHeaders; }
    ValidationType validation() const override { return targetValidation; }
};

TEST(RequestTargetTest, EndpointIsTheBaseForAnEmptyPathElseTheAppendedPath) {
    struct Case {
        const char* base;
        const char* path;
        const char* endpoint;
    };
    // An empty path must leave the base untouched, query included. Otherwise exactly one slash
    // joins the two, whether both sides bring one or neither does. In the appended path the space,
    // ? and # become %20, %3F and %23, while / stays a separator.
    const Case cases[] = {
        {"https://h.test/a/file.png?v=2", "", "https://h.test/a/file.png?v=2"},
        {"https://h.test", "/olvex/Edit/x.json", "https://h.test/olvex/Edit/x.json"},
        {"https://h.test/", "/olvex/x.json", "https://h.test/olvex/x.json"},
        {"https://h.test/base", "a b/c?d#e", "https://h.test/base/a%20b/c%3Fd%23e"},
    };
    for (const Case& c : cases) {
        TestTarget target;
        target.base = *URL::make(c.base);
        target.targetPath = c.path;
        EXPECT_EQ(endpointURL(target).absoluteString(), c.endpoint) << c.base << " + " << c.path;
    }
}

class RequestProviderTest : public testing_support::NetworkingFixture {
protected:
    // Holds the outcome of one request. The callback and the test share it through a shared_ptr,
    // so it stays alive even if the test stops waiting before the callback runs.
    struct Recorded {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<Result<TargetResponse>> result;
        // Starts true and is only ever cleared, so it means something only after wait() has
        // returned true.
        bool onExpectedQueue = true;
        // Returns at once if the result is already there, and false after ten seconds without one.
        bool wait() {
            std::unique_lock<std::mutex> lock(mutex);
            return changed.wait_for(lock, std::chrono::seconds(10), [this] { return result.has_value(); });
        }
    };
    // Pass null for `expected` to skip the queue check. The queue flag and the result are written
    // under the lock before the notification, so a woken test sees both.
    TargetCompletion recordInto(std::shared_ptr<Recorded> recorded, std::shared_ptr<DispatchQueue> expected) {
        return [recorded, expected](const Result<TargetResponse>& result) {
            std::lock_guard<std::mutex> lock(recorded->mutex);
            if (expected && !expected->isCurrent()) recorded->onExpectedQueue = false;
            recorded->result = result;
            recorded->changed.notify_all();
        };
    }
};

TEST_F(RequestProviderTest, PlainAndDownloadTasks) {
    server->addBody("/plain", "plain body");
    server->addBody("/file", "file body");
    server->addBody("/missing", "gone", 404);
    auto provider = RequestProvider<TestTarget>::make(nullptr, client);

    TestTarget plain;
    plain.base = *URL::make(server->tlsURL());
    plain.targetPath = "/plain";
    plain.targetHeaders = std::vector<std::pair<std::string, std::string>>{{"X-Test", "1"}};
    auto first = std::make_shared<Recorded>();
    // With no queue named by either the provider or the request, the completion is expected on the
    // client's default callback queue.
    provider->request(plain, nullptr, nullptr, recordInto(first, client->defaultCallbackQueue()));
    ASSERT_TRUE(first->wait());
    ASSERT_TRUE(first->result->ok());
    EXPECT_EQ(first->result->value().data, "plain body");
    EXPECT_EQ(first->result->value().statusCode, 200);
    EXPECT_TRUE(first->onExpectedQueue);
    EXPECT_TRUE(testing_support::leftoverTemporaryFiles().empty());
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headers.size(), 2u);  // Host and the target's own field

    TestTarget download;
    // The base holds the whole address and the path stays empty, so the endpoint rule uses the
    // base as it is.
    download.base = *URL::make(server->url("/file"));
    // The fixture makes only destinationFolder, so the f folder inside it has to be created by the
    // download.
    const std::string destination = destinationFolder + "/f/file";
    download.targetTask = TargetTask::downloadDestination([destination](const URL&, const HTTPResponse&) {
        return DownloadDestination{URL::fileURLWithPath(destination, false), {true, true}};
    });
    auto serial = DispatchQueue::make("provider.test");
    auto second = std::make_shared<Recorded>();
    // A queue named in the request is used for the completion in place of the client's default.
    provider->request(download, serial, nullptr, recordInto(second, serial));
    ASSERT_TRUE(second->wait());
    ASSERT_TRUE(second->result->ok());
    EXPECT_EQ(second->result->value().fileURL->path(), destination);
    EXPECT_EQ(readFile(destination), "file body");
    EXPECT_TRUE(second->onExpectedQueue);

    // The copy keeps the download task and with it the same destination, where the file from the
    // previous step already lies.
    TestTarget refused = download;
    refused.base = *URL::make(server->url("/missing"));
    // The 404 has to be refused because of this setting; the target's default is no validation.
    refused.targetValidation = ValidationType::successCodes;
    auto third = std::make_shared<Recorded>();
    provider->request(refused, nullptr, nullptr, recordInto(third, nullptr));
    ASSERT_TRUE(third->wait());
    ASSERT_FALSE(third->result->ok());
    EXPECT_TRUE(isHTTPClientError(third->result->error(), HTTPClientErrorCode::statusRefused));
    // The refused body "gone" must not have replaced the earlier file.
    EXPECT_EQ(readFile(destination), "file body");
}

TEST_F(RequestProviderTest, TheProvidersQueueIsUsedWhenTheRequestNamesNone) {
    server->addBody("/plain", "x");
    auto queue = DispatchQueue::make("provider.own");
    auto provider = RequestProvider<TestTarget>::make(queue, client);
    TestTarget plain;
    plain.base = *URL::make(server->url("/plain"));
    auto recorded = std::make_shared<Recorded>();
    // The queue argument is null, so the completion must arrive on the queue the provider was made
    // with.
    provider->request(plain, nullptr, nullptr, recordInto(recorded, queue));
    provider.reset();  // dropping the provider does not cancel
    ASSERT_TRUE(recorded->wait());
    EXPECT_TRUE(recorded->result->ok());
    EXPECT_TRUE(recorded->onExpectedQueue);
}

TEST_F(RequestProviderTest, CancelThroughTheHandle) {
    // The gate keeps the body from being completed, so the request is sure to be unfinished when
    // it is cancelled.
    auto gate = server->addGated("/gated", std::string(5000, 'g'), 1000);
    auto provider = RequestProvider<TestTarget>::make(nullptr, client);
    TestTarget target;
    target.base = *URL::make(server->url("/gated"));
    auto recorded = std::make_shared<Recorded>();
    auto handle = provider->request(target, nullptr, nullptr, recordInto(recorded, nullptr));
    // Cancelling only after the server has reached the gate makes this a test of a request under
    // way, not of one that never started.
    ASSERT_TRUE(gate->waitUntilReached(10));
    handle->cancel();
    // The gate is still closed here, so the completion must come from the cancel itself and not
    // from the response ending.
    ASSERT_TRUE(recorded->wait());
    gate->release();
    ASSERT_FALSE(recorded->result->ok());
    EXPECT_TRUE(isHTTPClientError(recorded->result->error(), HTTPClientErrorCode::cancelled));
    EXPECT_TRUE(handle->isCancelled());
}

}  // namespace
}  // namespace platform
