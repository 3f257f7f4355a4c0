// One plugin the benchmark times: a module beside it that exports un20 as the host calls it,
// bound to the silent host by its first call.
#pragma once

#include <cstdint>
#include <string>

#include "bench/calls/host_rig.h"
#include "host/host_api.h"

namespace bench {

class BenchPlugin {
public:
    BenchPlugin() = default;
    BenchPlugin(const BenchPlugin&) = delete;
    BenchPlugin& operator=(const BenchPlugin&) = delete;

    // Loads the plugin at path, finds un20 and makes the first call, the one that binds
    // host. Returns false, with the reason in *error, when any of that fails. The plugin
    // stays loaded until the program ends.
    bool open(const std::string& path, const SilentHost* host, std::string* error);

    // Calls un20 `calls` times. Returns false unless each call sent one line.
    bool call(std::uint64_t calls) const;

private:
    typedef void(QV_STDCALL* entry_fn)(const char* file_name);
    entry_fn un20_ = nullptr;
    const SilentHost* host_ = nullptr;
};

}  // namespace bench
