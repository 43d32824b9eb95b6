/*
 * Lowers the process's file size limit for the object's lifetime.
 */
#include "Platform/Testing/FileSizeLimit.h"

namespace platform::testing_support {

FileSizeLimit::FileSizeLimit(size_t maximumBytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previousAction_);
    ::getrlimit(RLIMIT_FSIZE, &previousLimit_);
    // Starts from the previous limits so that the hard limit stays unchanged; the destructor can
    // then raise the soft one again.
    struct rlimit limit = previousLimit_;
    limit.rlim_cur = static_cast<rlim_t>(maximumBytes);
    active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit() {
    if (active_) ::setrlimit(RLIMIT_FSIZE, &previousLimit_);
    ::sigaction(SIGXFSZ, &previousAction_, nullptr);
}

}  // namespace platform::testing_support
