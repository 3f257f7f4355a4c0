// Runs an entry point's body so that nothing it throws can reach the host.
#pragma once

namespace queldora {

// Calls body(); any exception (out of memory above all) ends the call quietly, with
// whatever body had built already released by unwinding.
template <typename Body>
void run_guarded(Body body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

}  // namespace queldora
