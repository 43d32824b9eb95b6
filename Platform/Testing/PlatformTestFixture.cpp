/*
 * Swaps process-wide state, namely the clock, the standard folders and the log capture, in SetUp
 * and puts it back in TearDown. Since that state is global, a subclass that overrides either
 * method has to call this one as well. The loop helpers forward to the main run loop or the manual
 * clock.
 */
#include "Platform/Testing/PlatformTestFixture.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/StandardFolders.h"

namespace platform {
namespace {

std::string makeTemporaryRoot() {
    std::error_code error;
    auto base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "platform-test-XXXXXX").string();
    // mkdtemp writes the real name into the string's own storage, so pattern is the folder's path
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

}  // namespace

void PlatformTestFixture::SetUp() {
    auto& loop = RunLoop::main();
    // Work queued before this test must not run under its clock.
    loop.discardPendingWork();
    clock = ManualClock::install();

    root_ = makeTemporaryRoot();
    // A failed ASSERT leaves SetUp at once, but GoogleTest still calls TearDown, which therefore
    // accepts an empty root_.
    ASSERT_FALSE(root_.empty()) << "cannot make a temporary folder";
    const std::filesystem::path root(root_);
    std::error_code error;
    for (const char* name : {"Documents", "Application Support", "Caches", "tmp"}) {
        std::filesystem::create_directories(root / name, error);
        ASSERT_FALSE(error) << "cannot make " << (root / name).string();
    }
    StandardFolders::setDocuments((root / "Documents").string());
    StandardFolders::setApplicationSupport((root / "Application Support").string());
    StandardFolders::setCaches((root / "Caches").string());
    StandardFolders::setTemporary((root / "tmp").string());

    // The callback holds the capture weakly, so a line logged after the fixture is gone is dropped
    // and does not touch freed memory.
    std::weak_ptr<Capture> weakCapture = capture_;
    setLogCapture([weakCapture](const std::string& line) {
        if (auto capture = weakCapture.lock()) {
            std::lock_guard<std::mutex> lock(capture->mutex);
            capture->lines.push_back(line);
        }
    });
}

void PlatformTestFixture::TearDown() {
    setLogCapture({});
    RunLoop::main().discardPendingWork();
    Clock::install(nullptr);
    clock.reset();
    StandardFolders::resetToDefaults();
    if (!root_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(root_, error);
        root_.clear();
    }
}

void PlatformTestFixture::runUntilIdle() { RunLoop::main().runUntilIdle(); }

void PlatformTestFixture::advance(double seconds) {
    if (clock) clock->advance(seconds);
}

bool PlatformTestFixture::runUntil(const std::function<bool()>& predicate, double timeoutSeconds) {
    return RunLoop::main().runUntil(predicate, timeoutSeconds);
}

std::vector<std::string> PlatformTestFixture::capturedLines() const {
    std::lock_guard<std::mutex> lock(capture_->mutex);
    return capture_->lines;
}

void PlatformTestFixture::clearCapturedLines() {
    std::lock_guard<std::mutex> lock(capture_->mutex);
    capture_->lines.clear();
}

}  // namespace platform
