// The HTTP client: byte-exact downloads, progress, partial bodies, destination options,
// redirects, cancelling, callback queues and placement across filesystems.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

#include "NetworkingTestSupport.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Networking/HTTPClientError.h"
#include "Platform/Testing/FileSizeLimit.h"

namespace platform {
namespace {

using testing_support::CallbackRecorder;
using testing_support::leftoverTemporaryFiles;
using testing_support::patternBody;
using testing_support::readFile;
using testing_support::writeFile;

// server, client and destinationFolder used below come from NetworkingFixture; the empty subclass
// only gives the suite its own name.
class HTTPClientTest : public testing_support::NetworkingFixture {};

TEST_F(HTTPClientTest, NormalDownloadIsByteExactAndAddsNoHeaders) {
    const std::string body = patternBody(300 * 1024);
    // Registered and requested in percent-encoded form, so a client that decoded or encoded the
    // path again would miss the route or fail the rawPath check.
    server->addBody("/files/a%20b.bin", body);
    auto recorder = std::make_shared<CallbackRecorder>();
    const std::string destination = destinationFolder + "/sub/a.bin";
    client->download(makeRequest(server->tlsURL("/files/a%20b.bin?x=1"), recorder, destination));
    ASSERT_TRUE(recorder->waitForCompletion());

    const DownloadResponse response = recorder->response();
    ASSERT_TRUE(response.result.ok()) << response.result.error().description();
    EXPECT_EQ(response.result.value().path(), destination);
    ASSERT_TRUE(response.response.has_value());
    EXPECT_EQ(response.response->statusCode, 200);
    EXPECT_EQ(response.response->url.absoluteString(), server->tlsURL("/files/a%20b.bin?x=1"));
    EXPECT_EQ(response.response->valueForHTTPHeaderField("content-length"), std::to_string(body.size()));
    EXPECT_TRUE(readFile(destination) == body) << "size " << readFile(destination).size();
    EXPECT_TRUE(leftoverTemporaryFiles().empty());

    // The server's own record shows what went over the wire: one request, its target untouched
    // including the query, and Host as the only header.
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].rawPath, "/files/a%20b.bin?x=1");
    ASSERT_EQ(requests[0].headers.size(), 1u);
    EXPECT_EQ(requests[0].headers[0].first, "Host");
}

TEST_F(HTTPClientTest, ProgressStaysInRangeNeverDecreasesAndPrecedesTheCompletion) {
    // The drip body is 16 pieces of 4096 bytes with pauses, enough for several progress calls; the
    // chunked one, 6000 bytes in three chunks, announces no total length.
    server->addDrip("/drip", patternBody(64 * 1024), 4096, 0.005);
    server->addChunked("/chunked", {patternBody(1000), patternBody(2000), patternBody(3000)}, true);
    struct Case {
        const char* path;
        bool lengthKnown;
    };
    for (const Case& c : {Case{"/drip", true}, Case{"/chunked", false}}) {
        auto recorder = std::make_shared<CallbackRecorder>();
        client->download(makeRequest(server->url(c.path), recorder, destinationFolder + c.path));
        ASSERT_TRUE(recorder->waitForCompletion()) << c.path;
        ASSERT_TRUE(recorder->response().result.ok()) << c.path;
        const auto progress = recorder->progress();
        ASSERT_FALSE(progress.empty()) << c.path;
        EXPECT_FALSE(recorder->progressAfterCompletion()) << c.path;
        for (size_t i = 0; i < progress.size(); ++i) {
            EXPECT_GE(progress[i], 0.0);
            EXPECT_LE(progress[i], 1.0);
            if (i > 0) {
                EXPECT_GE(progress[i], progress[i - 1]);
            }
            // Without a length there is nothing to divide by, so the fraction stays 0 to the end
            // and the last value is not 1.
            if (!c.lengthKnown) {
                EXPECT_EQ(progress[i], 0.0);
            }
        }
        if (c.lengthKnown) {
            EXPECT_EQ(progress.back(), 1.0);
            EXPECT_GT(progress.size(), 2u);
        }
    }
}

// Progress waiting on a callback queue that is not served is one post, told the newest
// fraction when the queue runs, and still before the completion.
TEST_F(HTTPClientTest, ProgressWaitingOnABusyQueueIsOnePostWithTheNewestFraction) {
    server->addBody("/large", patternBody(2 * 1024 * 1024));
    auto recorder = std::make_shared<CallbackRecorder>();
    auto queue = DispatchQueue::make("tests.progress");
    std::promise<void> placed;
    std::promise<void> release;
    // A shared_future can be copied into the block. The wait ends on release, after 30 seconds, or
    // when the promise is destroyed by an early return of the test, so the queue is not blocked
    // for good.
    auto released = release.get_future().share();
    queue->async([released] { released.wait_for(std::chrono::seconds(30)); });  // the queue is busy
    auto request = makeRequest(server->url("/large"), recorder, destinationFolder + "/large.bin");
    request.callbackQueue = queue;
    // Taken out before the member is replaced, since the new destination callback still calls the
    // one makeRequest supplied.
    auto choose = std::move(request.destination);
    // Chosen on the worker once the whole body is in: every progress post has been made.
    request.destination = [&placed, choose](const URL& temporary, const HTTPResponse& response) {
        placed.set_value();
        return choose(temporary, response);
    };
    client->download(std::move(request));
    // While the first block holds the queue no progress can be delivered. Releasing it before the
    // destination was chosen could let an early fraction through, and the test would then see more
    // than one value.
    ASSERT_EQ(placed.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    release.set_value();
    ASSERT_TRUE(recorder->waitForCompletion());
    ASSERT_TRUE(recorder->response().result.ok());
    // One value of 1.0 for a body of 2 MiB means that later fractions replaced the waiting one
    // instead of queueing behind it.
    EXPECT_EQ(recorder->progress(), std::vector<double>{1.0});
    EXPECT_FALSE(recorder->progressAfterCompletion());
}

// Bodies that must never reach the destination, with and without a previous file there.
TEST_F(HTTPClientTest, PartialOrRefusedBodiesNeverReachTheDestination) {
    const std::string body = patternBody(20000);
    // Each route breaks off in its own way: 5000 of 20000 declared bytes, two chunks without the
    // closing one, and 100 bytes followed by a stall.
    server->addTruncated("/truncated", body.substr(0, 5000), body.size());
    server->addChunked("/cut-chunked", {body.substr(0, 3000), body.substr(3000, 3000)}, false);
    server->addStall("/stall", body.substr(0, 100), body.size());
    server->addBody("/large", body);
    // Chunked data declares no length, so here the limit can be noticed only by counting received
    // bytes; for /large the Content-Length already tells.
    server->addChunked("/large-chunked", {body.substr(0, 10000), body.substr(10000)}, true);
    server->addBody("/missing", "not here", 404);
    server->addBody("/broken", "server error", 500);
    struct Case {
        const char* path;
        std::optional<int64_t> maximum;
        HTTPClientErrorCode code;
        bool hasResponse;
    };
    // The limit of 19999 is one byte below the body of 20000, the smallest excess that must be
    // refused.
    const Case cases[] = {
        {"/truncated", std::nullopt, HTTPClientErrorCode::transport, true},
        {"/cut-chunked", std::nullopt, HTTPClientErrorCode::transport, true},
        {"/stall", std::nullopt, HTTPClientErrorCode::transport, true},
        {"/large", 19999, HTTPClientErrorCode::tooLarge, true},
        {"/large-chunked", 19999, HTTPClientErrorCode::tooLarge, true},
        {"/missing", std::nullopt, HTTPClientErrorCode::statusRefused, true},
        {"/broken", std::nullopt, HTTPClientErrorCode::statusRefused, true},
    };
    for (const Case& c : cases) {
        // Both starting states matter: a failure must neither create a file nor touch one that is
        // already there.
        for (bool previousFile : {false, true}) {
            SCOPED_TRACE(std::string(c.path) + (previousFile ? " over a previous file" : " to no file"));
            const std::string destination = destinationFolder + c.path + (previousFile ? "-old" : "-none");
            if (previousFile) writeFile(destination, "previous");
            auto recorder = std::make_shared<CallbackRecorder>();
            DownloadRequest request = makeRequest(server->url(c.path), recorder, destination);
            // Set for all cases, though only the 404 and 500 responses are expected to be refused
            // by it.
            request.validation = ValidationType::successCodes;
            request.maximumBodySize = c.maximum;
            client->download(std::move(request));
            ASSERT_TRUE(recorder->waitForCompletion());
            const DownloadResponse response = recorder->response();
            ASSERT_FALSE(response.result.ok());
            EXPECT_TRUE(isHTTPClientError(response.result.error(), c.code)) << response.result.error().description();
            // A refused status still hands over the response, so that the caller can read the
            // code.
            if (c.code == HTTPClientErrorCode::statusRefused) {
                ASSERT_TRUE(response.response.has_value());
                EXPECT_GE(response.response->statusCode, 400);
            }
            if (previousFile) {
                EXPECT_EQ(readFile(destination), "previous");
            } else {
                EXPECT_FALSE(FileManager::itemExists(destination));
            }
            EXPECT_TRUE(leftoverTemporaryFiles().empty());
        }
    }
}

TEST_F(HTTPClientTest, WithoutValidationAnErrorStatusIsASuccess) {
    server->addBody("/missing", "not here", 404);
    auto recorder = std::make_shared<CallbackRecorder>();
    const std::string destination = destinationFolder + "/missing";
    // The request keeps the validation makeRequest gave it, so the 404 body is stored like any
    // other; the test above gets statusRefused for the same answer because it asks for
    // successCodes.
    client->download(makeRequest(server->url("/missing"), recorder, destination));
    ASSERT_TRUE(recorder->waitForCompletion());
    const DownloadResponse response = recorder->response();
    ASSERT_TRUE(response.result.ok());
    EXPECT_EQ(response.response->statusCode, 404);
    EXPECT_EQ(readFile(destination), "not here");
}

TEST_F(HTTPClientTest, DestinationOptions) {
    server->addBody("/new", "new body");
    enum class Existing { nothing, file, link, folder, missingParent };
    struct Case {
        const char* name;
        Existing existing;
        // The two flags are, in order, replacing what exists and creating missing parent folders,
        // as the cases below use them.
        DownloadOptions options;
        bool succeeds;
    };
    // Replacing covers files and links but not folders: the last case sets both flags and still
    // fails. The flags do not stand in for each other, as an existing file with only folder
    // creation allowed is refused.
    const Case cases[] = {
        {"replace a file", Existing::file, {true, false}, true},
        {"replace a link (the link, not its target)", Existing::link, {true, false}, true},
        {"create missing folders", Existing::missingParent, {false, true}, true},
        {"plain placement", Existing::nothing, {false, false}, true},
        {"missing folders without creating them", Existing::missingParent, {false, false}, false},
        {"existing file without replace", Existing::file, {false, true}, false},
        {"a folder in the way", Existing::folder, {true, true}, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = destinationFolder + "/case" + std::to_string(index++);
        std::filesystem::create_directories(base);
        std::string destination = base + "/file";
        const std::string linkTarget = base + "/target";
        switch (c.existing) {
            case Existing::nothing: break;
            case Existing::file: writeFile(destination, "previous"); break;
            case Existing::link:
                writeFile(linkTarget, "target");
                // The link points at a real file, so a write that followed it would succeed and be
                // seen only in the target's contents.
                std::filesystem::create_symlink(linkTarget, destination);
                break;
            case Existing::folder:
                std::filesystem::create_directories(destination);
                // A file inside shows whether the folder was emptied or removed on the way to the
                // failure.
                writeFile(destination + "/inside", "kept");
                break;
            // Nothing is created here: a and b are both missing, so creating only the last folder
            // would not do.
            case Existing::missingParent: destination = base + "/a/b/file"; break;
        }
        auto recorder = std::make_shared<CallbackRecorder>();
        client->download(makeRequest(server->url("/new"), recorder, destination, c.options));
        ASSERT_TRUE(recorder->waitForCompletion());
        const DownloadResponse response = recorder->response();
        EXPECT_EQ(response.result.ok(), c.succeeds);
        if (c.succeeds) {
            EXPECT_EQ(readFile(destination), "new body");
            // Reading through a link would also give the new body, so the path itself must be
            // checked to be no link.
            EXPECT_FALSE(FileManager::isSymbolicLink(destination));
        } else {
            // All three refusals come as storingFile, that is, as a failure to place the file and
            // not of the transfer.
            EXPECT_TRUE(isHTTPClientError(response.result.error(), HTTPClientErrorCode::storingFile));
        }
        if (c.existing == Existing::link) {
            EXPECT_EQ(readFile(linkTarget), "target");
        }
        if (c.existing == Existing::file && !c.succeeds) {
            EXPECT_EQ(readFile(destination), "previous");
        }
        if (c.existing == Existing::folder) {
            EXPECT_EQ(readFile(destination + "/inside"), "kept");
        }
        EXPECT_TRUE(leftoverTemporaryFiles().empty());
    }
}

TEST_F(HTTPClientTest, Redirects) {
    server->addBody("/target", "arrived");
    // A path without scheme or host resolves against the address that was asked, so the same route
    // stays on TLS or on plain HTTP.
    server->addRedirect("/to-target", "/target");
    server->addRedirect("/to-file", "file:///etc/hostname");
    // An absolute address on the plain server. Reached over TLS it would drop the encryption, and
    // is refused.
    server->addRedirect("/to-plain", server->url("/target"));
    // Points at itself, so following ends only when the client gives up; that counts as a refused
    // redirect as well.
    server->addRedirect("/loop", "/loop");
    struct Case {
        std::string address;
        std::optional<HTTPClientErrorCode> failure;
    };
    const Case cases[] = {
        {server->url("/to-target"), std::nullopt},
        {server->tlsURL("/to-target"), std::nullopt},
        {server->url("/to-file"), HTTPClientErrorCode::redirectRefused},
        {server->tlsURL("/to-plain"), HTTPClientErrorCode::redirectRefused},
        {server->url("/loop"), HTTPClientErrorCode::redirectRefused},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const std::string destination = destinationFolder + "/redirect" + std::to_string(index++);
        auto recorder = std::make_shared<CallbackRecorder>();
        client->download(makeRequest(c.address, recorder, destination));
        ASSERT_TRUE(recorder->waitForCompletion());
        const DownloadResponse response = recorder->response();
        if (!c.failure) {
            ASSERT_TRUE(response.result.ok()) << response.result.error().description();
            EXPECT_EQ(readFile(destination), "arrived");
            EXPECT_EQ(response.response->url.path(), "/target");
        } else {
            ASSERT_FALSE(response.result.ok());
            EXPECT_TRUE(isHTTPClientError(response.result.error(), *c.failure)) << response.result.error().description();
            EXPECT_FALSE(FileManager::itemExists(destination));
        }
    }
    // Two visits come from the two successful cases. A third would mean that the refused step from
    // TLS to plain HTTP had been requested after all.
    EXPECT_EQ(server->requestCount("/target"), 2u);
}

// Responses whose length or status line cannot be trusted: none may count as a download.
TEST_F(HTTPClientTest, UntrustworthyLengthsAndStatusLinesFailAndPlaceNothing) {
    // The body is 106 bytes long, the number the Content-Length fields below are built around.
    const std::string body = patternBody(106);
    // The caller's fields must end in their own CRLF; the one added here is the blank line that
    // closes the head.
    auto withHeader = [&](const std::string& fields) { return "HTTP/1.1 200 OK\r\n" + fields + "\r\n" + body; };
    // Built by count, because a literal "\0" converted as a C string would be empty and the cases
    // would lose their NUL.
    const std::string nul(1, '\0');
    struct Case {
        const char* path;
        std::string response;  // sent as it stands, then the connection closes
        std::optional<HTTPClientErrorCode> failure;
    };
    // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds, and the longer
    // value exceeds 64 bits altogether. Lengths that disagree (106 and 3), carry a sign or
    // trailing text fail as transport, while repeated equal ones count as a single 106. Faults in
    // the status line or header syntax, and a head that ends early, give badResponse instead.
    const Case cases[] = {
        {"/beyond-64-bits", withHeader("Content-Length: 99999999999999999999999\r\n"), HTTPClientErrorCode::transport},
        {"/just-beyond-63-bits", withHeader("Content-Length: 9223372036854775808\r\n"), HTTPClientErrorCode::transport},
        {"/shorter-than-declared", withHeader("Content-Length: 200\r\n"), HTTPClientErrorCode::transport},
        {"/two-lengths", withHeader("Content-Length: 106\r\nContent-Length: 3\r\n"), HTTPClientErrorCode::transport},
        {"/two-lengths-in-one-field", withHeader("Content-Length: 106, 3\r\n"), HTTPClientErrorCode::transport},
        {"/signed-length", withHeader("Content-Length: +106\r\n"), HTTPClientErrorCode::transport},
        {"/length-with-text", withHeader("Content-Length: 106 bytes\r\n"), HTTPClientErrorCode::transport},
        {"/same-length-twice", withHeader("Content-Length: 106\r\ncontent-length: 106, 106\r\n"), std::nullopt},
        {"/garbage-status", "GARBAGE\r\n\r\n" + body, HTTPClientErrorCode::badResponse},
        {"/no-status-line", body, HTTPClientErrorCode::badResponse},
        {"/status-code-of-four-digits", "HTTP/1.1 2000 OK\r\nContent-Length: 106\r\n\r\n" + body,
         HTTPClientErrorCode::badResponse},
        {"/over-long-status-line", "HTTP/1.1 200 " + std::string(300000, 'O'), HTTPClientErrorCode::badResponse},
        {"/nul-starts-a-header-line", withHeader(nul + "X-Padding: a\r\nContent-Length: 106\r\n"),
         HTTPClientErrorCode::badResponse},
        {"/nul-inside-a-header-line", withHeader("X-Padding: a" + nul + "b\r\nContent-Length: 106\r\n"),
         HTTPClientErrorCode::badResponse},
        {"/nul-after-an-interim-response",
         "HTTP/1.1 100 Continue\r\n\r\n" + withHeader(nul + "Content-Length: 106\r\n"), HTTPClientErrorCode::badResponse},
        {"/head-cut-short", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n", HTTPClientErrorCode::badResponse},
    };
    for (const Case& c : cases) server->addRaw(c.path, c.response);
    // The garbage arrives after a followed redirect here; it must be reported as a bad response
    // and not as a refused redirect.
    server->addRedirect("/redirect-to-garbage", "/garbage-status");

    std::vector<std::pair<std::string, std::optional<HTTPClientErrorCode>>> requests;
    for (const Case& c : cases) requests.emplace_back(c.path, c.failure);
    requests.emplace_back("/redirect-to-garbage", HTTPClientErrorCode::badResponse);
    for (const auto& [path, failure] : requests) {
        for (bool previousFile : {false, true}) {
            SCOPED_TRACE(path + (previousFile ? " over a previous file" : " to no file"));
            const std::string destination = destinationFolder + path + (previousFile ? "-old" : "-none");
            if (previousFile) writeFile(destination, "previous");
            auto recorder = std::make_shared<CallbackRecorder>();
            client->download(makeRequest(server->url(path), recorder, destination));
            ASSERT_TRUE(recorder->waitForCompletion());
            const DownloadResponse response = recorder->response();
            if (!failure) {
                ASSERT_TRUE(response.result.ok()) << response.result.error().description();
                EXPECT_TRUE(readFile(destination) == body);
                // A success replaces the file in both rounds, so the checks for a failed download
                // below do not apply.
                continue;
            }
            ASSERT_FALSE(response.result.ok());
            const std::string description = response.result.error().description();
            EXPECT_TRUE(isHTTPClientError(response.result.error(), *failure)) << description;
            if (*failure == HTTPClientErrorCode::badResponse) {
                EXPECT_NE(description.find("bad response from the server"), std::string::npos) << description;
            }
            EXPECT_EQ(description.find("redirect refused"), std::string::npos) << description;
            // An absent file reads as an empty string, so the existence check that follows is
            // needed to tell it from an empty file.
            EXPECT_EQ(readFile(destination), previousFile ? "previous" : "");
            EXPECT_EQ(FileManager::itemExists(destination), previousFile);
            EXPECT_TRUE(leftoverTemporaryFiles().empty());
        }
    }
}

// The idle time-out counts every byte received, even within a header line; the header
// phase as a whole still has its own cap.
TEST_F(HTTPClientTest, TheIdleTimeOutCountsEveryByteAndTheHeaderPhaseHasACap) {
    // Starts from the current settings so that the others keep their values, and is applied before
    // the downloads start.
    HTTPClient::Settings settings = client->settings();
    settings.idleTimeout = 0.6;
    settings.headerTimeout = 5;
    client->setSettings(settings);
    // A byte every 0.03 s: the padding line alone takes longer than the idle time-out, all
    // the header lines together less than the header cap.
    const std::string fields = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nX-Padding: " + std::string(30, 'a') + "\r\n";
    // Sent one byte at a time. The padding line has 43 bytes and takes about 1.3 s, over the idle
    // 0.6 s; the whole head has 81 bytes and takes about 2.4 s, under the cap of 5 s.
    server->addRaw("/dribbled", fields + "\r\nbody", 1, 0.03);
    // About 10000 bytes at this pace would need some 300 s, so the cap must end it, since no
    // single gap is long enough for the idle time-out.
    server->addRaw("/endless-header", fields + "X-Padding: " + std::string(10000, 'a'), 1, 0.03);

    auto dribbled = std::make_shared<CallbackRecorder>();
    client->download(makeRequest(server->url("/dribbled"), dribbled, destinationFolder + "/dribbled"));
    auto endless = std::make_shared<CallbackRecorder>();
    client->download(makeRequest(server->url("/endless-header"), endless, destinationFolder + "/endless"));

    ASSERT_TRUE(dribbled->waitForCompletion());
    ASSERT_TRUE(dribbled->response().result.ok()) << dribbled->response().result.error().description();
    EXPECT_EQ(readFile(destinationFolder + "/dribbled"), "body");

    ASSERT_TRUE(endless->waitForCompletion());
    const DownloadResponse response = endless->response();
    ASSERT_FALSE(response.result.ok());
    EXPECT_TRUE(isHTTPClientError(response.result.error(), HTTPClientErrorCode::transport));
    // A stalled transfer is a transport error too, so only the text shows that it was the header
    // cap.
    EXPECT_NE(response.result.error().description().find("header fields did not arrive"), std::string::npos)
        << response.result.error().description();
    EXPECT_FALSE(FileManager::itemExists(destinationFolder + "/endless"));
}

TEST_F(HTTPClientTest, CancellingAGatedTransferGivesOneCancelledCompletion) {
    // The gate holds the body back after its first part, so the cancel is sure to meet a running
    // transfer rather than a finished one.
    auto gate = server->addGated("/gated", patternBody(10000), 2000);
    auto recorder = std::make_shared<CallbackRecorder>();
    const std::string destination = destinationFolder + "/gated";
    auto handle = client->download(makeRequest(server->url("/gated"), recorder, destination));
    ASSERT_TRUE(gate->waitUntilReached(10));
    EXPECT_FALSE(handle->isCancelled());
    handle->cancel();
    EXPECT_TRUE(handle->isCancelled());
    ASSERT_TRUE(recorder->waitForCompletion());
    // Released only now: the completion had to come while the server was still holding the rest.
    gate->release();
    handle->cancel();  // after the completion: nothing

    const DownloadResponse response = recorder->response();
    ASSERT_FALSE(response.result.ok());
    EXPECT_TRUE(isHTTPClientError(response.result.error(), HTTPClientErrorCode::cancelled));
    EXPECT_FALSE(recorder->progressAfterCompletion());
    EXPECT_EQ(recorder->completions(), 1);
    EXPECT_FALSE(FileManager::itemExists(destination));
    EXPECT_TRUE(leftoverTemporaryFiles().empty());
}

TEST_F(HTTPClientTest, DroppingTheHandleAndTheClientStillCompletes) {
    const std::string body = patternBody(10000);
    auto gate = server->addGated("/gated", body, 2000);
    auto recorder = std::make_shared<CallbackRecorder>();
    const std::string destination = destinationFolder + "/gated";
    {
        // The returned handle is discarded at once and the only client reference held here ends
        // with the block, while the gate keeps the transfer from finishing first. The running
        // download must keep alive what it needs.
        auto temporaryClient = HTTPClient::make();
        temporaryClient->download(makeRequest(server->url("/gated"), recorder, destination));
    }
    ASSERT_TRUE(gate->waitUntilReached(10));
    gate->release();
    ASSERT_TRUE(recorder->waitForCompletion());
    ASSERT_TRUE(recorder->response().result.ok());
    EXPECT_TRUE(readFile(destination) == body) << "size " << readFile(destination).size();
}

TEST_F(HTTPClientTest, CallbacksRunOnTheNamedQueueNeverInsideTheCall) {
    server->addBody("/body", patternBody(5000));
    auto serial = DispatchQueue::make("test.callbacks");
    enum class Where { serial, main, clientDefault };
    for (Where where : {Where::serial, Where::main, Where::clientDefault}) {
        auto recorder = std::make_shared<CallbackRecorder>();
        // The flag and counters are shared and captured by value, so a callback that comes late
        // still has valid objects to use.
        auto insideCall = std::make_shared<std::atomic<bool>>(false);
        auto wrongQueue = std::make_shared<std::atomic<int>>(0);
        auto inline_ = std::make_shared<std::atomic<int>>(0);
        auto expected = where == Where::serial ? serial
                        : where == Where::main ? sharedQueue(DispatchQueue::main())
                                               : client->defaultCallbackQueue();
        // Inside the call means on the calling thread before download() returned; a callback
        // on another queue's thread may legitimately run before the caller clears the flag.
        const auto caller = std::this_thread::get_id();
        // inline_ counts callbacks run by the caller before download() returned, wrongQueue those
        // off the expected queue or, unless main was asked for, on the main thread. Counting
        // instead of asserting lets the test thread report the result.
        auto check = [=] {
            if (*insideCall && std::this_thread::get_id() == caller) ++*inline_;
            if (!expected->isCurrent()) ++*wrongQueue;
            if (where != Where::main && isMainThread()) ++*wrongQueue;
        };
        DownloadRequest request = makeRequest(server->url("/body"), recorder, destinationFolder + "/body");
        request.progress = [recorder, check](double fraction) {
            check();
            recorder->onProgress(fraction);
        };
        request.completion = [recorder, check](const DownloadResponse& response) {
            // Checked before it is recorded: onCompletion lets the waiting test go on, and it
            // reads the counters straight after.
            check();
            recorder->onCompletion(response);
        };
        // Left out for the last case so that the client has to fall back on its own default queue.
        if (where != Where::clientDefault) request.callbackQueue = expected;
        *insideCall = true;
        client->download(std::move(request));
        *insideCall = false;
        // The test's own thread serves the main queue, so it has to keep running it; a blocking
        // wait here would hold up the very callback it waits for.
        if (where == Where::main) {
            ASSERT_TRUE(runUntil([&] { return recorder->completions() == 1; }));
        } else {
            ASSERT_TRUE(recorder->waitForCompletion());
        }
        EXPECT_TRUE(recorder->response().result.ok());
        EXPECT_EQ(*wrongQueue, 0);
        EXPECT_EQ(*inline_, 0);
    }
}

TEST_F(HTTPClientTest, ImmediateFailuresStillArriveLaterAndHideQueryAndFragment) {
    // Port 1 on loopback: nothing listens there.
    struct Case {
        std::string address;
        HTTPClientErrorCode code;
        std::string shown;
    };
    // Only the first address passes the URL check and fails on connecting; the others are turned
    // down for their scheme or for having none.
    const Case cases[] = {
        {"http://127.0.0.1:1/x/y?secret=1#frag", HTTPClientErrorCode::transport, "http://127.0.0.1:1/x/y"},
        {"ftp://127.0.0.1/file?secret=1", HTTPClientErrorCode::invalidURL, "ftp://127.0.0.1/file"},
        {"file:///etc/hostname?secret=1", HTTPClientErrorCode::invalidURL, "file:///etc/hostname"},
        {"/relative/only?secret=1", HTTPClientErrorCode::invalidURL, "/relative/only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        auto recorder = std::make_shared<CallbackRecorder>();
        DownloadRequest request = makeRequest(c.address, recorder, destinationFolder + "/never");
        // On the main queue nothing can be delivered until runUntil serves it, so the count of 0
        // right after download() does not depend on timing, while a callback made inside the call
        // would show.
        request.callbackQueue = sharedQueue(DispatchQueue::main());
        client->download(std::move(request));
        EXPECT_EQ(recorder->completions(), 0);
        ASSERT_TRUE(runUntil([&] { return recorder->completions() == 1; }));
        const NSError error = recorder->response().result.error();
        EXPECT_TRUE(isHTTPClientError(error, c.code)) << error.description();
        EXPECT_NE(error.description().find(c.shown), std::string::npos) << error.description();
        EXPECT_EQ(error.description().find("secret"), std::string::npos) << error.description();
        EXPECT_EQ(error.description().find("frag"), std::string::npos) << error.description();
        EXPECT_EQ(error.description().find('\n'), std::string::npos);
    }
}

TEST_F(HTTPClientTest, PlacesFilesAcrossFilesystems) {
    const std::string body = patternBody(40000);
    server->addBody("/body", body);

    // Through the seam: the first rename reports EXDEV, so the file is copied and flushed.
    {
        // EXDEV is what rename gives for two filesystems, so this drives the copying path on any
        // machine.
        FileManager::injectFailure(FileManager::FaultPoint::rename, EXDEV);
        auto recorder = std::make_shared<CallbackRecorder>();
        const std::string destination = destinationFolder + "/seam";
        writeFile(destination, "previous");
        client->download(makeRequest(server->url("/body"), recorder, destination));
        ASSERT_TRUE(recorder->waitForCompletion());
        // Cleared before the result is asserted, because a failing ASSERT leaves the test and
        // would carry the fault into later ones.
        FileManager::injectFailure(FileManager::FaultPoint::rename, 0);
        ASSERT_TRUE(recorder->response().result.ok()) << recorder->response().result.error().description();
        EXPECT_TRUE(readFile(destination) == body) << "size " << readFile(destination).size();
        EXPECT_TRUE(leftoverTemporaryFiles().empty());
    }
    // A copy that cannot be written keeps the previous file and leaves nothing behind.
    {
        FileManager::injectFailure(FileManager::FaultPoint::rename, EXDEV);
        FileManager::injectFailure(FileManager::FaultPoint::write, ENOSPC);
        auto recorder = std::make_shared<CallbackRecorder>();
        const std::string destination = destinationFolder + "/full";
        writeFile(destination, "previous");
        client->download(makeRequest(server->url("/body"), recorder, destination));
        ASSERT_TRUE(recorder->waitForCompletion());
        FileManager::injectFailure(FileManager::FaultPoint::rename, 0);
        FileManager::injectFailure(FileManager::FaultPoint::write, 0);
        ASSERT_FALSE(recorder->response().result.ok());
        EXPECT_EQ(readFile(destination), "previous");
        EXPECT_TRUE(leftoverTemporaryFiles().empty());
        std::vector<std::string> names;
        // Lists the destination folder itself, since a half-written copy could lie beside the
        // final file; "seam" is there from the block above.
        for (const auto& entry : std::filesystem::directory_iterator(destinationFolder)) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names.size(), 2u);  // "seam" and "full" only: no sibling left
    }
    // A real second filesystem, when the machine has one.
    {
        const std::string other = "/dev/shm";
        struct stat temporaryInfo {}, otherInfo {};
        // Skips unless both folders can be inspected, lie on different devices and the second is
        // writable. GTEST_SKIP returns from the test, so this block has to stay last, after the
        // checks that run everywhere.
        if (::stat(PrivateTemporaryFolder::path().value_or("/").c_str(), &temporaryInfo) != 0 ||
            ::stat(other.c_str(), &otherInfo) != 0 || temporaryInfo.st_dev == otherInfo.st_dev ||
            ::access(other.c_str(), W_OK) != 0) {
            GTEST_SKIP() << "no second writable filesystem";
        }
        // mkdtemp fills in the X characters in place, so this must be a writable array and no
        // pointer to a string literal.
        char pattern[] = "/dev/shm/http-client-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        const std::string destination = std::string(pattern) + "/placed";
        auto recorder = std::make_shared<CallbackRecorder>();
        client->download(makeRequest(server->url("/body"), recorder, destination));
        ASSERT_TRUE(recorder->waitForCompletion());
        EXPECT_TRUE(recorder->response().result.ok());
        EXPECT_TRUE(readFile(destination) == body) << "size " << readFile(destination).size();
        std::filesystem::remove_all(pattern);
    }
}

TEST_F(HTTPClientTest, AFailingBodyWriteLeavesNoPartialFile) {
    // Four times the limit set below, so the write fails part-way and not at the start or the end.
    server->addBody("/body", patternBody(256 * 1024));
    // Files over 64 KiB cannot grow.
    auto fullDisk = std::make_unique<testing_support::FileSizeLimit>(64 * 1024);
    // Without an active limit the download would succeed and the checks would say nothing about
    // failing writes.
    ASSERT_TRUE(fullDisk->isActive());

    auto recorder = std::make_shared<CallbackRecorder>();
    const std::string destination = destinationFolder + "/body";
    client->download(makeRequest(server->url("/body"), recorder, destination));
    const bool completed = recorder->waitForCompletion();
    // The limit is lifted before the first assertion after the download, so it covers the transfer
    // and nothing later.
    fullDisk.reset();

    ASSERT_TRUE(completed);
    ASSERT_FALSE(recorder->response().result.ok());
    // A local write error is storingFile, the same code as a failed placement, and not a transport
    // error.
    EXPECT_TRUE(isHTTPClientError(recorder->response().result.error(), HTTPClientErrorCode::storingFile));
    EXPECT_FALSE(FileManager::itemExists(destination));
    EXPECT_TRUE(leftoverTemporaryFiles().empty());
}

}  // namespace
}  // namespace platform
