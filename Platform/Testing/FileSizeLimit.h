#pragma once
// A full disk for the test process: while one lives, no file grows past a given size, and a
// write beyond it fails with EFBIG (SIGXFSZ is ignored meanwhile) instead of ending the process.
#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

namespace platform::testing_support {

class FileSizeLimit {
public:
    explicit FileSizeLimit(size_t maximumBytes);
    // Restores the previous limit and signal action.
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit is in force.
    bool isActive() const { return active_; }

private:
    struct rlimit previousLimit_ {};
    struct sigaction previousAction_ {};
    bool active_ = false;
};

}  // namespace platform::testing_support
