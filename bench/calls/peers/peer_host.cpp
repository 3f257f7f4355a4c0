// The peers' binding, through the plugin's own loading of modules (host/platform.h).
#include "bench/calls/peers/peer_host.h"

#include <atomic>
#include <cstdint>

#include "host/platform.h"

namespace peer {
namespace {

constexpr std::int32_t kMinHostVersion = 20300;

// The flag publishes the two pointers below: they are stored before its release store, so a call
// whose acquire load reads true reads them too, though their own loads and stores are relaxed.
std::atomic<bool> gate_passed{false};
std::atomic<qv_getdata_fn> bound_getdata{nullptr};
std::atomic<qv_setdata_fn> bound_setdata{nullptr};

// The export called name, as the callback type Fn; null when there is none.
template <typename Fn>
Fn find(void* module, const char* name) {
    return reinterpret_cast<Fn>(queldora::platform_find_export(module, name));
}

}  // namespace

bool host_for_call(const char* file_name, Host* host) {
    if (gate_passed.load(std::memory_order_acquire)) {
        host->getdata = bound_getdata.load(std::memory_order_relaxed);
        host->setdata = bound_setdata.load(std::memory_order_relaxed);
        // A null here was stored by the call that passed the gate, so a host lacking a callback is
        // refused on each later call without another look-up.
        return host->getdata != nullptr && host->setdata != nullptr;
    }
    if (file_name == nullptr) return false;
    void* const module = queldora::platform_load_module(file_name);
    if (module == nullptr) return false;
    const auto getver = find<qv_getver_fn>(module, "qv_getver");
    host->getdata = find<qv_getdata_fn>(module, "qv_getdata");
    host->setdata = find<qv_setdata_fn>(module, "qv_setdata");
    // 20299 is refused, 20300 passes. A refusal leaves the flag clear, so the next call starts
    // over from the module.
    if (getver == nullptr || getver() < kMinHostVersion) return false;
    bound_getdata.store(host->getdata, std::memory_order_relaxed);
    bound_setdata.store(host->setdata, std::memory_order_relaxed);
    gate_passed.store(true, std::memory_order_release);
    return host->getdata != nullptr && host->setdata != nullptr;
}

}  // namespace peer
