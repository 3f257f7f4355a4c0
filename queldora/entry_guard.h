// Runs an entry point's body one call at a time, so that nothing it throws can reach the host.
#pragma once

#include <mutex>

namespace queldora {

// Held for the whole of each entry-point call: host threads calling at once take turns
// over host_table and first_call. Recursive, so a host callback that calls back into
// the plugin on the same thread goes ahead instead of deadlocking.
extern std::recursive_mutex entry_lock;

// Calls body() under entry_lock; any exception (out of memory above all) ends the call
// quietly, with whatever body had built already released by unwinding.
template <typename Body>
void run_guarded(Body body) noexcept {
    try {
        std::lock_guard<std::recursive_mutex> hold(entry_lock);
        body();
    } catch (...) {
    }
}

}  // namespace queldora
