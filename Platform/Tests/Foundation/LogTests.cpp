/*
 * Exercises three small foundation pieces: log capture under concurrent writers, the didCreate
 * hook that make runs on a new object, and a Result built from either a value or an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/Result.h"

using namespace platform;

TEST(Log, CaptureReceivesWholeLinesFromManyThreads) {
    std::vector<std::string> lines;
    std::mutex mutex;
    // The handler takes its own lock because it appends to a plain vector while four threads are
    // logging.
    setLogCapture([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) logLine("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (auto& thread : threads) thread.join();
    // Removes the handler before the test returns, since it refers to the local vector and mutex.
    setLogCapture({});
    ASSERT_EQ(lines.size(), 400u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    for (const auto& line : lines) EXPECT_EQ(line.rfind("thread ", 0), 0u);
}

namespace {
struct Probe : NSObject {
    std::weak_ptr<Probe> seenSelf;
    // Would store an empty pointer if the hook ran before a shared_ptr owned the object.
    void didCreate() override { seenSelf = weakSelf<Probe>(); }
};
}  // namespace

TEST(NSObject, MakeRunsDidCreateWithWeakSelfAvailable) {
    auto probe = make<Probe>();
    EXPECT_EQ(probe->seenSelf.lock(), probe);
}

TEST(Result, HoldsValueOrError) {
    Result<int> good(3);
    Result<int> bad(NSError("d", -1, "broken"));
    EXPECT_TRUE(good.ok());
    EXPECT_EQ(good.value(), 3);
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().code(), -1);
    EXPECT_EQ(bad.error().description(), "broken");
}
