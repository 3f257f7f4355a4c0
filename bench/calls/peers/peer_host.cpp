// The peers' binding: LoadLibraryA and GetProcAddress on Windows, dlopen and dlsym elsewhere.
#include "bench/calls/peers/peer_host.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace peer {
namespace {

constexpr std::int32_t kMinHostVersion = 20300;

std::atomic<bool> gate_passed{false};
std::atomic<qv_getdata_fn> bound_getdata{nullptr};
std::atomic<qv_setdata_fn> bound_setdata{nullptr};

void* load_module(const char* file_name) {
#if defined(_WIN32)
    return LoadLibraryA(file_name);
#else
    return dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
#endif
}

// The export called name, as the callback type Fn; null when there is none.
template <typename Fn>
Fn find(void* module, const char* name) {
#if defined(_WIN32)
    const FARPROC address = GetProcAddress(static_cast<HMODULE>(module), name);
#else
    void* const address = dlsym(module, name);
#endif
    Fn callback = nullptr;
    static_assert(sizeof callback == sizeof address, "code and data pointers differ in size");
    std::memcpy(&callback, &address, sizeof callback);
    return callback;
}

}  // namespace

bool host_for_call(const char* file_name, Host* host) {
    if (gate_passed.load(std::memory_order_acquire)) {
        host->getdata = bound_getdata.load(std::memory_order_relaxed);
        host->setdata = bound_setdata.load(std::memory_order_relaxed);
        return host->getdata != nullptr && host->setdata != nullptr;
    }
    if (file_name == nullptr) return false;
    void* const module = load_module(file_name);
    if (module == nullptr) return false;
    const auto getver = find<qv_getver_fn>(module, "qv_getver");
    host->getdata = find<qv_getdata_fn>(module, "qv_getdata");
    host->setdata = find<qv_setdata_fn>(module, "qv_setdata");
    if (getver == nullptr || getver() < kMinHostVersion) return false;
    bound_getdata.store(host->getdata, std::memory_order_relaxed);
    bound_setdata.store(host->setdata, std::memory_order_relaxed);
    gate_passed.store(true, std::memory_order_release);
    return host->getdata != nullptr && host->setdata != nullptr;
}

}  // namespace peer
