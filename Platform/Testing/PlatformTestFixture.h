#pragma once
// The base fixture of platform and library tests: a manual clock, fresh standard folders
// (documents, application support, caches, temporary) under one temporary folder, and
// captured log lines. TearDown drops work left on the main run loop, restores the steady
// clock, the default folders and plain logging, and removes the folders.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Dispatch/ManualClock.h"

namespace platform {

class PlatformTestFixture : public ::testing::Test {
protected:
    // Real-time bound for waits on background work; generous so slow sanitizer runs pass.
    static constexpr double kDefaultTimeout = 10.0;

    void SetUp() override;
    void TearDown() override;

    // Drains the main queue, fires what is due and runs the end-of-turn hooks.
    void runUntilIdle();
    // Advances the manual clock (see ManualClock::advance).
    void advance(double seconds);
    // Runs the main loop until `predicate` holds or `timeoutSeconds` of real time pass;
    // never advances the manual clock. Returns whether it held.
    bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds = kDefaultTimeout);

    // The log lines written since SetUp (or the last clear), in order.
    std::vector<std::string> capturedLines() const;
    void clearCapturedLines();

    // The per-test folder that holds the standard folders.
    const std::string& rootFolder() const { return root_; }

    std::shared_ptr<ManualClock> clock;

private:
    struct Capture {
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<Capture> capture_ = std::make_shared<Capture>();
    std::string root_;
};

}  // namespace platform
