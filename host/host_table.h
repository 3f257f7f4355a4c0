// The library-wide link to the host: its callbacks, the first-call flag and the version gate.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/host_api.h"

namespace queldora {

// One slot per host callback; null where the module bound does not export it.
struct HostTable {
    qv_getdata_fn getdata;
    qv_setdata_fn setdata;
    qv_getver_fn getver;
};

// The slots found by the last successful bind_host, all null until then. They are
// published as one unit: load() never sees some slots from one binding and some from
// another, and neither load() nor store() ever waits on a caller that is inside the host.
class SharedHostTable {
public:
    // A copy of all three slots as one binding left them. Takes no lock.
    HostTable load() const {
        HostTable table;
        return try_load(&table) ? table : load_during_store();
    }
    // Replaces all three slots. Concurrent stores take turns for the three writes only.
    void store(const HostTable& table);

private:
    // One read of a sequence lock: each slot is written with release and read with
    // acquire, so a reader that sees any slot of a store also sees the odd sequence that
    // began it. False when a store was under way, *table then being of no use.
    bool try_load(HostTable* table) const {
        const std::uint32_t before = sequence_.load(std::memory_order_acquire);
        *table = HostTable{getdata_.load(std::memory_order_acquire),
                           setdata_.load(std::memory_order_acquire),
                           getver_.load(std::memory_order_acquire)};
        return (before & 1u) == 0 && sequence_.load(std::memory_order_relaxed) == before;
    }
    // load() when a store was under way: tries again until it reads between stores.
    HostTable load_during_store() const;

    // Odd while a store is under way; each store adds two.
    std::atomic<std::uint32_t> sequence_{0};
    std::atomic<qv_getdata_fn> getdata_{nullptr};
    std::atomic<qv_setdata_fn> setdata_{nullptr};
    std::atomic<qv_getver_fn> getver_{nullptr};
};

extern SharedHostTable host_table;

// True from the library's loading until un20 first passes the version gate, and so on every
// un20 call until then, not only the first: each binds the host's module and checks its
// version again. From the call that passes on, un20 takes host_table's callbacks. (The name
// is the one the host's rules give this flag.)
extern std::atomic<bool> first_call;

// The lowest qv_getver result the version gate accepts: host version 2.03.
constexpr std::int32_t min_host_version = 20300;

// Loads the host module named file_name, stores what it exports in every slot of
// host_table and gives the same slots in *bound. Returns false, with host_table and *bound
// unchanged, when the module can't be loaded.
bool bind_host(const char* file_name, HostTable* bound);

// The version gate: true when table has qv_getver and it reports min_host_version or more.
// Calls qv_getver at most once.
bool host_version_ok(const HostTable& table);

}  // namespace queldora
