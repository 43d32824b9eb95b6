#pragma once
// One process-wide count of background work of the platform that has been queued and has not
// yet handed its outcome onward (dispatch blocks, image-generator batches, asset loads, HTTP
// transfers). An InFlightWork raises the count while it lives; a chain that hops across queues
// posts its next hop before the previous one lowers, so it never reads as idle on the way.
#include <cstddef>

namespace platform {

class InFlightWork {
public:
    // Raises the count.
    InFlightWork();
    // Lowers it, unless already released.
    ~InFlightWork();
    InFlightWork(InFlightWork&& other) noexcept;
    InFlightWork& operator=(InFlightWork&& other) noexcept;
    InFlightWork(const InFlightWork&) = delete;
    InFlightWork& operator=(const InFlightWork&) = delete;

    // Lowers the count now (once); later calls and the destructor do nothing.
    void release();

    // Work in flight across the process.
    static size_t count();

private:
    bool held_ = true;
};

}  // namespace platform
