// Material downloads against a loopback content server: one request per URL whatever the
// number of callers, files placed under the root folder, results on the main queue.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "Core/Networking/EffectMaterialDownloader.h"
#include "HelperPickerFixture.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Networking/HTTPClientError.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int calls = 0;
    std::optional<platform::Result<platform::URL>> result;
    std::vector<float> progress;
    bool allOnMain = true;
};

class DownloadMaterial : public HelperPickerFixture {
protected:
    void start(const std::string& path, Outcome& outcome) {
        const auto mainThread = std::this_thread::get_id();
        manager()->downloadMaterialPath(
            path,
            [&outcome, mainThread](float value) {
                outcome.progress.push_back(value);
                outcome.allOnMain = outcome.allOnMain && std::this_thread::get_id() == mainThread;
            },
            [&outcome, mainThread](const platform::Result<platform::URL>& result) {
                ++outcome.calls;
                outcome.result = result;
                outcome.allOnMain = outcome.allOnMain && std::this_thread::get_id() == mainThread;
            });
    }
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
    EXPECT_EQ(cache()->memoryCache->objectForKey("a/b.png"), outcome.result->value());
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.allOnMain);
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
    start("shared.png", again);
    finish(again);
    EXPECT_EQ(server->requestCount("/olvex/shared.png"), 2u);
}

TEST_F(DownloadMaterial, RefusedStatusReachesEveryCallerAndLeavesTheCacheAlone) {
    server->addBody("/olvex/missing.png", "not here", 404);
    Outcome first, second;
    start("missing.png", first);
    start("missing.png", second);
    finish(first);
    finish(second);
    for (Outcome* outcome : {&first, &second}) {
        ASSERT_FALSE(outcome->result->ok());
        EXPECT_TRUE(platform::isHTTPClientError(outcome->result->error(), platform::HTTPClientErrorCode::statusRefused));
    }
    EXPECT_FALSE(cache()->memoryCache->objectForKey("missing.png"));
    EXPECT_EQ(cache()->queryKey("missing.png"), std::nullopt);
    EXPECT_EQ(server->requestCount("/olvex/missing.png"), 1u);
}

TEST_F(DownloadMaterial, MemoryCacheSwitchIsReadWhenTheDownloadEnds) {
    auto gate = server->addGated("/olvex/late.png", "late", 1);
    Outcome outcome;
    start("late.png", outcome);
    ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));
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
        EXPECT_EQ(outcome.calls, 0) << c.path;
        finish(outcome);
        ASSERT_FALSE(outcome.result->ok()) << c.path;
        EXPECT_EQ(outcome.result->error().domain(), "DownloadError") << c.path;
        EXPECT_EQ(outcome.result->error().code(), -1) << c.path;
    }
    EXPECT_TRUE(server->requests().empty());
    EXPECT_FALSE(fs::exists(fs::path(documents()).parent_path() / "escape.png"));
}

TEST_F(DownloadMaterial, ACallerJoiningFromInsideTheFinalFanOutStillGetsItsCompletion) {
    server->addBody("/olvex/again.png", "again");
    Outcome inner;
    int outerCalls = 0;
    manager()->downloadMaterialPath("again.png", nullptr, [&](const platform::Result<platform::URL>&) {
        ++outerCalls;
        start("again.png", inner);
    });
    ASSERT_TRUE(runUntil([&] { return outerCalls == 1; }));
    finish(inner);
    EXPECT_EQ(outerCalls, 1);
    ASSERT_TRUE(inner.result->ok());
    EXPECT_EQ(server->requestCount("/olvex/again.png"), 2u);
}

}  // namespace
}  // namespace brisquel
