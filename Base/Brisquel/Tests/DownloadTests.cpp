// Material downloads against a loopback content server: one request per URL and destination
// file whatever the number of callers, files placed where the download started, results on
// the main queue.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "Core/Networking/EffectMaterialDownloader.h"
#include "HelperPickerFixture.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Networking/HTTPClientError.h"
#include "Platform/Testing/TestFiles.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;

// What one caller heard. `result` stays empty until the completion runs, and `calls` is counted
// apart from it so that a second completion would show.
struct Outcome {
    int calls = 0;
    std::optional<platform::Result<platform::URL>> result;
    std::vector<float> progress;
    bool allOnMain = true;
};

class DownloadMaterial : public HelperPickerFixture {
protected:
    // Call this on the main thread, since the thread it runs on is the one the callbacks are
    // compared with. Both callbacks hold `outcome` by reference, so it has to outlive the
    // download.
    void start(const std::string& path, Outcome& outcome) {
        const auto mainThread = std::this_thread::get_id();
        manager()->downloadMaterialPath(
            path,
            [&outcome, mainThread](float value) {
                outcome.progress.push_back(value);
                // The flag can only go from true to false, so one callback on another thread is
                // remembered to the end of the test.
                outcome.allOnMain = outcome.allOnMain && std::this_thread::get_id() == mainThread;
            },
            [&outcome, mainThread](const platform::Result<platform::URL>& result) {
                ++outcome.calls;
                outcome.result = result;
                outcome.allOnMain = outcome.allOnMain && std::this_thread::get_id() == mainThread;
            });
    }
    // Waits for the first completion, then lets the remaining work drain, so that a completion
    // delivered twice is counted before the test looks at `calls`.
    void finish(Outcome& outcome) {
        ASSERT_TRUE(runUntil([&] { return outcome.calls > 0; }));
        runUntilIdle();
    }
};

TEST_F(DownloadMaterial, StoresARelativePathUnderTheRootAndRemembersIt) {
    server->addBody("/olvex/a/b.png", "PNGDATA");
    Outcome outcome;
    start("a/b.png", outcome);
    EXPECT_EQ(outcome.calls, 0);  // never inside the call
    finish(outcome);
    ASSERT_TRUE(outcome.result && outcome.result->ok());
    const std::string expected = documents() + "/EffectMaterial/a/b.png";
    EXPECT_EQ(outcome.result->value().path(), expected);
    EXPECT_EQ(readFile(expected), "PNGDATA");
    // The entry is stored under the text the caller passed, "a/b.png", and not under the full URL,
    // which is what lets a later queryKey with the same text find it.
    EXPECT_EQ(cache()->memoryCache->objectForKey("a/b.png"), outcome.result->value());
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.allOnMain);
    // Only the range is checked. The loop also passes when no progress was reported, so nothing
    // here depends on how the body was split up.
    for (float value : outcome.progress) {
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
    }
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].rawPath, "/olvex/a/b.png");
}

TEST_F(DownloadMaterial, EmptyRootReplacesAnExistingFileAndCreatesFolders) {
    manager()->globleConfig.rootPath = "";
    // One target already holds a file and the other lies in folders that do not exist yet, so
    // placing a download has to replace in the first case and create "deep/er" in the second.
    writeFile(documents() + "/a/b.png", "old");
    server->addBody("/olvex/a/b.png", "new");
    server->addBody("/olvex/deep/er/c.png", "c");
    Outcome first, second;
    start("a/b.png", first);
    start("deep/er/c.png", second);
    finish(first);
    finish(second);
    ASSERT_TRUE(first.result->ok());
    ASSERT_TRUE(second.result->ok());
    EXPECT_EQ(readFile(documents() + "/a/b.png"), "new");
    EXPECT_EQ(readFile(documents() + "/deep/er/c.png"), "c");
}

TEST_F(DownloadMaterial, CallersOfOneURLShareOneRequestAndItsResult) {
    // The gate keeps the first request unfinished until release(), so the second caller is sure to
    // join a running download and not to come after it has ended.
    auto gate = server->addGated("/olvex/shared.png", std::string(4096, 's'), 1024);
    Outcome first, second;
    start("shared.png", first);
    ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));
    start("shared.png", second);
    gate->release();
    finish(first);
    finish(second);
    EXPECT_EQ(server->requestCount("/olvex/shared.png"), 1u);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    ASSERT_TRUE(first.result->ok());
    ASSERT_TRUE(second.result->ok());
    EXPECT_EQ(first.result->value(), second.result->value());

    // Once finished, the URL starts a new request.
    Outcome again;
    // The file is on disk and in memory by now, yet a second request is expected: downloading does
    // not consult the cache, so a caller that wants the stored file has to query it first.
    start("shared.png", again);
    finish(again);
    EXPECT_EQ(server->requestCount("/olvex/shared.png"), 2u);
}

TEST_F(DownloadMaterial, RefusedStatusReachesEveryCallerAndLeavesTheCacheAlone) {
    server->addBody("/olvex/missing.png", "not here", 404);
    Outcome first, second;
    start("missing.png", first);
    // No gate is needed to make these two share. Completions arrive through the main queue, which
    // does not run between the two calls, so the first download is still registered.
    start("missing.png", second);
    finish(first);
    finish(second);
    for (Outcome* outcome : {&first, &second}) {
        ASSERT_FALSE(outcome->result->ok());
        EXPECT_TRUE(platform::isHTTPClientError(outcome->result->error(), platform::HTTPClientErrorCode::statusRefused));
    }
    // The refused response had a body, "not here". Neither memory nor disk may keep it, or the
    // error text would later be found as the material.
    EXPECT_FALSE(cache()->memoryCache->objectForKey("missing.png"));
    EXPECT_EQ(cache()->queryKey("missing.png"), std::nullopt);
    EXPECT_EQ(server->requestCount("/olvex/missing.png"), 1u);
}

TEST_F(DownloadMaterial, MemoryCacheSwitchIsReadWhenTheDownloadEnds) {
    auto gate = server->addGated("/olvex/late.png", "late", 1);
    Outcome outcome;
    start("late.png", outcome);
    ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));
    // The download began with the switch on, and the gate holds its end back until the switch is
    // off. An entry in memory afterwards would mean that the setting had been captured at the
    // start.
    manager()->globleConfig.enableMemoryCache = false;
    gate->release();
    finish(outcome);
    ASSERT_TRUE(outcome.result->ok());
    EXPECT_FALSE(cache()->memoryCache->objectForKey("late.png"));
}

TEST_F(DownloadMaterial, AbsoluteURLsGoUnderTheRootBySchemeServerAndPath) {
    const std::string url = server->url("/elsewhere/x.png");
    server->addBody("/elsewhere/x.png", "abs");
    Outcome outcome;
    start(url, outcome);
    finish(outcome);
    ASSERT_TRUE(outcome.result->ok());
    EXPECT_EQ(readFile(outcome.result->value().path()), "abs");
    auto found = cache()->queryKey(url);
    ASSERT_TRUE(found);
    EXPECT_TRUE(fs::equivalent(found->path(), outcome.result->value().path()));
    // This empties memory, so the second lookup has to work out the file's place from the URL text
    // alone. It agrees with the first only if the downloader and the cache map a URL to the same
    // path.
    manager()->handleMemoryWarning();
    found = cache()->queryKey(url);  // from disk: the same file
    ASSERT_TRUE(found);
    EXPECT_TRUE(fs::equivalent(found->path(), outcome.result->value().path()));
}

TEST_F(DownloadMaterial, PathsThatLeaveTheRootAndBadURLsAreRefusedWithoutARequest) {
    struct Case {
        std::string path;
        std::string rootPath;
    };
    // "a/../../escape.png" enters "a", returns to the root and ends one level above it. "x.png" is
    // harmless by itself and is refused because of its root, "../..". In the last case the climb
    // passes the server's own folder: read as path text it would end at
    // EffectMaterial/http:/escape.png, still below the root, and it is refused as well.
    const std::vector<Case> cases = {
        {"../escape.png", "EffectMaterial"},
        {"a/../../escape.png", "EffectMaterial"},
        {"x.png", "../.."},
        {"", "EffectMaterial"},
        {"https://bad host/x.png", "EffectMaterial"},
        {server->url("/a/../../escape.png"), "EffectMaterial"},
    };
    for (const auto& c : cases) {
        manager()->globleConfig.rootPath = c.rootPath;
        Outcome outcome;
        start(c.path, outcome);
        // A refusal needs no network, but it must still arrive after the call has returned, as a
        // real result does. Callers can then rely on a single order of events.
        EXPECT_EQ(outcome.calls, 0) << c.path;
        finish(outcome);
        ASSERT_FALSE(outcome.result->ok()) << c.path;
        EXPECT_EQ(outcome.result->error().domain(), "DownloadError") << c.path;
        EXPECT_EQ(outcome.result->error().code(), -1) << c.path;
    }
    // Checked after all the cases, so one request from any of them fails the test.
    EXPECT_TRUE(server->requests().empty());
    EXPECT_FALSE(fs::exists(fs::path(documents()).parent_path() / "escape.png"));
}

TEST_F(DownloadMaterial, ACallerJoiningFromInsideTheFinalFanOutStillGetsItsCompletion) {
    server->addBody("/olvex/again.png", "again");
    Outcome inner;
    int outerCalls = 0;
    // This caller passes no progress callback, so a null one has to be accepted.
    manager()->downloadMaterialPath("again.png", nullptr, [&](const platform::Result<platform::URL>&) {
        ++outerCalls;
        // This runs while the outer download is handing out its result. The finished download must
        // be forgotten before that begins; otherwise the new caller would be added to a list
        // already being worked through and might never be called. The two requests counted at the
        // end show that it started a download of its own.
        start("again.png", inner);
    });
    ASSERT_TRUE(runUntil([&] { return outerCalls == 1; }));
    finish(inner);
    EXPECT_EQ(outerCalls, 1);
    ASSERT_TRUE(inner.result->ok());
    EXPECT_EQ(server->requestCount("/olvex/again.png"), 2u);
}

TEST_F(DownloadMaterial, ARootChangedWhileADownloadRunsGivesTheNewCallerItsOwnRequestAndFile) {
    auto gate = server->addGated("/olvex/moved.png", "moved body", 2);
    Outcome first, second;
    start("moved.png", first);
    ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));
    // The URL stays the same and only the destination changes. Downloads are shared by URL and
    // file together; sharing by URL alone would give the second caller a file under
    // "EffectMaterial" when its root is "Other".
    manager()->globleConfig.rootPath = "Other";
    start("moved.png", second);
    gate->release();
    finish(first);
    finish(second);
    EXPECT_EQ(server->requestCount("/olvex/moved.png"), 2u);
    ASSERT_TRUE(first.result->ok());
    ASSERT_TRUE(second.result->ok());
    EXPECT_EQ(first.result->value().path(), documents() + "/EffectMaterial/moved.png");
    EXPECT_EQ(second.result->value().path(), documents() + "/Other/moved.png");
    EXPECT_EQ(readFile(documents() + "/EffectMaterial/moved.png"), "moved body");
    EXPECT_EQ(readFile(documents() + "/Other/moved.png"), "moved body");
    // Both downloads must leave the tables of tasks and callbacks. A leftover key would make a
    // later caller join a download that has already ended.
    EXPECT_EQ(EffectMaterialDownloader::shared()->taskKeyCount(), 0u);
    EXPECT_EQ(EffectMaterialDownloader::shared()->callbackKeyCount(), 0u);
}

TEST_F(DownloadMaterial, TwoTextsNamingOneURLAndOneFileShareOneRequest) {
    // "/x.png" appends to the base URL as "x.png" does, and "EffectMaterial//x.png" is the file
    // "EffectMaterial/x.png".
    auto gate = server->addGated("/olvex/x.png", "xx", 1);
    Outcome plain, slashed;
    start("x.png", plain);
    ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));
    // The second text differs from the first, so sharing has to be decided on the resolved URL and
    // file, not on the caller's string.
    start("/x.png", slashed);
    gate->release();
    finish(plain);
    finish(slashed);
    EXPECT_EQ(server->requestCount("/olvex/x.png"), 1u);
    ASSERT_TRUE(plain.result->ok());
    ASSERT_TRUE(slashed.result->ok());
    // The leading slash may survive as a doubled one in the second path, so the files are compared
    // and not their texts.
    EXPECT_TRUE(fs::equivalent(plain.result->value().path(), slashed.result->value().path()));
}

TEST_F(DownloadMaterial, TheFileLandsWhereTheDownloadStartedWhateverTheDocumentsFolderBecomes) {
    struct Case {
        const char* name;
        bool unset;
    };
    for (const Case& c : {Case{"changed", false}, Case{"unset", true}}) {
        const std::string started = documents();
        const std::string elsewhere = rootFolder() + "/documents-" + c.name;
        fs::create_directories(elsewhere);
        const std::string route = std::string("/olvex/") + c.name + ".png";
        auto gate = server->addGated(route, "in flight", 2);
        Outcome outcome;
        start(std::string(c.name) + ".png", outcome);
        ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout)) << c.name;
        // The folder changes while the body is held back, so the file is put in place after the
        // change. It still has to land under `started`, which means the destination was fixed when
        // the download began.
        platform::StandardFolders::setDocuments(c.unset ? "" : elsewhere);
        gate->release();
        finish(outcome);
        // Restored before the checks, because a failing ASSERT leaves the test at once, and
        // because the next round reads its starting folder from documents().
        platform::StandardFolders::setDocuments(started);

        ASSERT_TRUE(outcome.result->ok()) << c.name;
        const std::string expected = started + "/EffectMaterial/" + c.name + ".png";
        EXPECT_EQ(outcome.result->value().path(), expected) << c.name;
        EXPECT_EQ(readFile(expected), "in flight") << c.name;
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.name;
        // The finished file must have been moved, not copied with its temporary left behind.
        EXPECT_TRUE(platform::testing_support::leftoverTemporaryFiles().empty()) << c.name;
    }
}

TEST_F(DownloadMaterial, TextsAreSentPercentEncodedOnceWithoutHeadersOfTheirOwn) {
    struct Case {
        const char* text;
        const char* rawPath;
    };
    // Each text is plain, not already encoded. The lone "%" in "100%.png" is therefore sent as
    // "%25" and not read as the start of an escape, and a character beyond ASCII is encoded byte
    // by byte, C3 A9 becoming "%C3%A9". A hex escape in a C++ literal runs on through every hex
    // digit after it, so a new case must not put one directly behind such an escape.
    const Case cases[] = {
        {"with space.png", "/olvex/with%20space.png"},
        {"hash#tag.png", "/olvex/hash%23tag.png"},
        {"100%.png", "/olvex/100%25.png"},
        {"caf\xc3\xa9/\xe6\xb5\xb7.png", "/olvex/caf%C3%A9/%E6%B5%B7.png"},
    };
    for (const Case& c : cases) {
        server->addBody(c.rawPath, c.text);
        Outcome outcome;
        start(c.text, outcome);
        finish(outcome);
        ASSERT_TRUE(outcome.result->ok()) << c.text;
        // Encoding applies to the request only. The file and the cache key keep the caller's text,
        // so "with space.png" has a real space on disk.
        EXPECT_EQ(outcome.result->value().path(), documents() + "/EffectMaterial/" + c.text);
        EXPECT_EQ(readFile(documents() + "/EffectMaterial/" + c.text), c.text);
        EXPECT_EQ(cache()->queryKey(c.text), outcome.result->value()) << c.text;
    }
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    // Each download is finished before the next one starts, so the requests come in the order of
    // the cases and can be matched by index.
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].rawPath, cases[i].rawPath);
        ASSERT_EQ(requests[i].headers.size(), 1u) << cases[i].text;
        EXPECT_EQ(requests[i].headers[0].first, "Host");
    }
}

TEST_F(DownloadMaterial, AnAbsoluteTextWithAnEmptyRootLiesInTheDocumentsFolderBySchemeServerAndPath) {
    manager()->globleConfig.rootPath = "";
    const std::string text = server->url("/abs/y.png");
    server->addBody("/abs/y.png", "absolute");
    Outcome outcome;
    start(text, outcome);
    finish(outcome);
    ASSERT_TRUE(outcome.result->ok());
    // The scheme becomes the folder "http:" and the server, with its port, the folder below it.
    // Keeping the port in the name separates two servers on the same host.
    const std::string expected = documents() + "/http:/127.0.0.1:" + std::to_string(server->port()) + "/abs/y.png";
    EXPECT_TRUE(fs::equivalent(outcome.result->value().path(), expected));
    EXPECT_EQ(readFile(expected), "absolute");
    manager()->handleMemoryWarning();
    auto found = cache()->queryKey(text);  // from disk
    ASSERT_TRUE(found);
    EXPECT_TRUE(fs::equivalent(found->path(), expected));
}

TEST_F(DownloadMaterial, JoinersHearEveryLaterEventInTheOrderTheyJoined) {
    // The body is far larger than the 1024 given to the gate, which leaves room for progress to be
    // reported after B and C have joined.
    auto gate = server->addGated("/olvex/order.png", std::string(256 * 1024, 'o'), 1024);
    std::vector<std::string> heard;
    auto join = [&](const std::string& name) {
        // `name` is captured by value because it ends with this call to join(), while `heard`
        // lives as long as the test and collects from all the callers.
        manager()->downloadMaterialPath(
            "order.png", [&heard, name](float) { heard.push_back(name + " progress"); },
            [&heard, name](const platform::Result<platform::URL>& result) {
                heard.push_back(name + (result.ok() ? " done" : " failed"));
            });
    };
    join("A");
    ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));
    join("B");
    join("C");
    const size_t joined = heard.size();  // A may have heard progress before the others came
    gate->release();
    // C joined last, so its completion is the last entry to expect. The emptiness test comes first
    // because back() must not be called on an empty vector.
    ASSERT_TRUE(runUntil([&] { return !heard.empty() && heard.back() == "C done"; }));
    runUntilIdle();

    const std::vector<std::string> later(heard.begin() + static_cast<std::ptrdiff_t>(joined), heard.end());
    ASSERT_GE(later.size(), 3u);
    // Each later event reaches all three callers, so the entries come in groups of three; a
    // remainder would mean that somebody was left out.
    ASSERT_EQ(later.size() % 3, 0u);
    for (size_t i = 0; i < later.size(); i += 3) {
        // Drops the caller's letter and the space, so "A progress" gives "progress", and B and C
        // must have heard that same event next.
        const std::string event = later[i].substr(2);
        EXPECT_EQ(later[i], "A " + event) << i;
        EXPECT_EQ(later[i + 1], "B " + event) << i;
        EXPECT_EQ(later[i + 2], "C " + event) << i;
    }
    EXPECT_EQ(later.back(), "C done");
    EXPECT_EQ(server->requestCount("/olvex/order.png"), 1u);
}

// Statuses handed straight to a running download's handlers, as its request would.
class DownloadStatusSeam : public DownloadMaterial {
protected:
    // Leaves one download held at the gate with two callers on it, so that a test can deliver a
    // status by hand before the real request ends.
    void SetUp() override {
        DownloadMaterial::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // about here before the server is used.
        if (HasFatalFailure()) return;
        gate = server->addGated("/olvex/seam.png", "seam", 1);
        start("seam.png", first);
        start("seam.png", second);
        ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));
        // The key must be built from the same URL and destination file as start() led to. Any
        // difference would name another download, and the statuses delivered by the tests would
        // miss the two callers.
        key = EffectMaterialDownloader::keyFor(*platform::URL::make(server->url("/olvex/seam.png")),
                                               platform::URL::fileURLWithPath(documents() + "/EffectMaterial/seam.png"));
        // Two callers, yet one key in each table: the second start joined the first.
        ASSERT_EQ(downloader()->taskKeyCount(), 1u);
        ASSERT_EQ(downloader()->callbackKeyCount(), 1u);
    }
    void TearDown() override {
        // The gate is null when SetUp stopped early. Otherwise it is released even after a failed
        // test, so that the held request can end.
        if (gate) gate->release();
        // A request the downloader has forgotten still runs and owns a temporary file. Waiting for
        // that file to go keeps the request from running on into the base TearDown and the next
        // test.
        runUntil([&] { return platform::testing_support::leftoverTemporaryFiles().empty(); });
        runUntilIdle();
        DownloadMaterial::TearDown();
    }
    static std::shared_ptr<EffectMaterialDownloader> downloader() { return EffectMaterialDownloader::shared(); }

    std::shared_ptr<platform::LoopbackHTTPServer::Gate> gate;
    Outcome first, second;
    EffectMaterialDownloader::Key key;
};

TEST_F(DownloadStatusSeam, AFailureWithoutAnErrorReachesEveryCallerAsDownloadErrorMinusOne) {
    // The run loop is not turned before the checks, so delivering a status must call every caller
    // before it returns.
    downloader()->deliverStatusForKey(key, EffectMaterialDownloadStatus::failed(std::nullopt));
    for (Outcome* outcome : {&first, &second}) {
        ASSERT_EQ(outcome->calls, 1);
        ASSERT_FALSE(outcome->result->ok());
        EXPECT_EQ(outcome->result->error(), platform::NSError("DownloadError", -1));
    }
    EXPECT_EQ(downloader()->taskKeyCount(), 0u);
    EXPECT_EQ(downloader()->callbackKeyCount(), 0u);
    // The request itself still ends, and reaches nobody.
    gate->release();
    // No caller is left to wait for, so the file itself shows that the request ended. The counts
    // below then prove that its late result called nobody a second time.
    ASSERT_TRUE(runUntil([&] { return readFile(documents() + "/EffectMaterial/seam.png") == "seam"; }));
    runUntilIdle();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
}

TEST_F(DownloadStatusSeam, PossibleAndBeginDoNothingAndCancelForgetsTheDownload) {
    downloader()->deliverStatusForKey(key, EffectMaterialDownloadStatus::possible());
    downloader()->deliverStatusForKey(key, EffectMaterialDownloadStatus::begin());
    EXPECT_EQ(downloader()->taskKeyCount(), 1u);
    EXPECT_EQ(downloader()->callbackKeyCount(), 1u);
    downloader()->deliverStatusForKey(key, EffectMaterialDownloadStatus::cancel());
    EXPECT_EQ(downloader()->taskKeyCount(), 0u);
    EXPECT_EQ(downloader()->callbackKeyCount(), 0u);
    // Cancelling drops the callbacks without calling them, so whoever cancels must not expect a
    // completion.
    EXPECT_EQ(first.calls + second.calls, 0);

    // Forgotten: the same material starts a request of its own. (The forgotten request still
    // runs, and may end first.)
    Outcome again;
    start("seam.png", again);
    // The forgotten request is still held at the gate but no longer counted; the one key belongs
    // to the new download.
    EXPECT_EQ(downloader()->taskKeyCount(), 1u);
    gate->release();
    finish(again);
    ASSERT_TRUE(again.result->ok());
    // Polled, not read once: if the forgotten request ends first, `again` may have its result
    // before the server has counted the second request.
    EXPECT_TRUE(runUntil([&] { return server->requestCount("/olvex/seam.png") == 2; }));
    EXPECT_EQ(first.calls + second.calls, 0);
}

}  // namespace
}  // namespace brisquel
