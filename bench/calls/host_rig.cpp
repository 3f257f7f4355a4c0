// Loading and driving the silent host for the benchmark.
#include "bench/calls/host_rig.h"

#include <cstring>

#include "qvhost/dynlib.h"

namespace bench {
namespace {

template <typename Fn>
bool find(void* library, const char* name, Fn* slot, std::string* error) {
    void* address = qvhost::dynlib_symbol(library, name);
    // C++ promises no portable cast from void* to a function pointer, so the address's bytes are
    // copied; the two must be the same size.
    std::memcpy(slot, &address, sizeof *slot);
    if (address == nullptr) *error = std::string("the silent host lacks ") + name;
    return address != nullptr;
}

}  // namespace

// These names are also the kind that results are filed under and looked up by.
const char* way_name(Way way) { return way == Way::file_name ? "by_name" : "by_input"; }

bool SilentHost::open(std::string* error) {
    path_ = qvhost::program_dir() + SILENT_HOST_FILE;
    void* host = qvhost::dynlib_open(path_, error);
    if (host == nullptr) return false;
    // The chain stops at the first symbol that is missing, so *error names that one.
    return find(host, "silent_host_set_items", &set_items_, error) &&
           find(host, "silent_host_watch", &watch_, error) &&
           find(host, "silent_host_transcript", &transcript_, error) &&
           find(host, "silent_host_last_line", &last_line_, error) &&
           find(host, "silent_host_line_count", &line_count_, error);
}

// Both slots are written in one call, so text offered earlier the other way is replaced too.
void SilentHost::offer(Way way, const char* text) const {
    if (way == Way::file_name) {
        set_items_("", text);
    } else {
        set_items_(text, "");
    }
}

}  // namespace bench
