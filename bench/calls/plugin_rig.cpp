// Loading a plugin for the benchmark and calling its un20.
#include "bench/calls/plugin_rig.h"

#include <cstring>

#include "qvhost/dynlib.h"

namespace bench {

bool BenchPlugin::open(const std::string& path, const SilentHost* host, std::string* error) {
    void* library = qvhost::dynlib_open(path, error);
    if (library == nullptr) return false;
    void* address = qvhost::dynlib_symbol(library, "un20");
    if (address == nullptr) {
        *error = path + " exports no un20";
        return false;
    }
    std::memcpy(&un20_, &address, sizeof un20_);
    host_ = host;
    host_->offer(Way::input, "x");
    if (!call(1)) {
        *error = "the first un20 call of " + path + " sent no line";
        return false;
    }
    return true;
}

bool BenchPlugin::call(std::uint64_t calls) const {
    const entry_fn un20 = un20_;
    const char* const file = host_->file();
    const std::uint64_t before = host_->line_count();
    for (std::uint64_t i = 0; i < calls; ++i) un20(file);
    return host_->line_count() - before == calls;
}

}  // namespace bench
