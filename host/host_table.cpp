// The host link's state, and bind_host, which fills it from the module the host names.
#include "host/host_table.h"

#include "host/platform.h"

namespace queldora {

SharedHostTable host_table;
std::atomic<bool> first_call{true};

namespace {
// A store lasts three writes; a reader or writer that still finds one under way after
// this many tries lets the storing thread run. A tuning value: any count works.
constexpr int kSpinsBeforeYield = 64;
}  // namespace

HostTable SharedHostTable::load_during_store() const {
    HostTable table;
    for (int spins = 0; !try_load(&table); ++spins) {
        if (spins >= kSpinsBeforeYield) platform_yield();
    }
    return table;
}

void SharedHostTable::store(const HostTable& table) {
    // From even to odd: only one store at a time gets past here. An odd sequence (another
    // store under way) never equals the even value tried, so the exchange fails and shows
    // the sequence as it is now.
    std::uint32_t current = sequence_.load(std::memory_order_relaxed) & ~1u;
    for (int spins = 0; !sequence_.compare_exchange_weak(
             current, current + 1, std::memory_order_acquire, std::memory_order_relaxed);
         ++spins) {
        current &= ~1u;
        if (spins >= kSpinsBeforeYield) platform_yield();
    }
    getdata_.store(table.getdata, std::memory_order_release);
    setdata_.store(table.setdata, std::memory_order_release);
    getver_.store(table.getver, std::memory_order_release);
    sequence_.store(current + 2, std::memory_order_release);
}

bool bind_host(const char* file_name, HostTable* bound) {
    void* module = platform_load_module(file_name);
    if (module == nullptr) return false;
    // The casts only restore each export's real type; a null stays null.
    const HostTable table{
        reinterpret_cast<qv_getdata_fn>(platform_find_export(module, "qv_getdata")),
        reinterpret_cast<qv_setdata_fn>(platform_find_export(module, "qv_setdata")),
        reinterpret_cast<qv_getver_fn>(platform_find_export(module, "qv_getver"))};
    host_table.store(table);
    *bound = table;
    return true;
}

bool host_version_ok(const HostTable& table) {
    return table.getver != nullptr && table.getver() >= min_host_version;
}

}  // namespace queldora
