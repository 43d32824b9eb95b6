/*
 * Keeps one process-wide clock behind a mutex, starting as the steady clock. Readers get their own
 * shared_ptr, so a clock replaced meanwhile stays alive until they drop it.
 */
#include "Platform/Foundation/Clock.h"

#include <mutex>

#include "Platform/Foundation/SteadyClock.h"

namespace platform {
namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<Clock> clock;
};

// Never destroyed: worker threads may read the clock while the process exits.
Installed& installed() {
    static Installed* state = new Installed{{}, Clock::steady()};
    return *state;
}

}  // namespace

std::shared_ptr<Clock> Clock::steady() {
    static std::shared_ptr<Clock>* clock = new std::shared_ptr<Clock>(std::make_shared<SteadyClock>());
    return *clock;
}

std::shared_ptr<Clock> Clock::current() {
    auto& state = installed();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.clock;
}

void Clock::install(std::shared_ptr<Clock> clock) {
    auto& state = installed();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Null falls back to the steady clock, so current() has a clock to return.
    state.clock = clock ? std::move(clock) : steady();
}

}  // namespace platform
