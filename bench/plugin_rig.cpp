// Loading the plugin and the silent host for the benchmark, and calling un20.
#include "bench/plugin_rig.h"

#include <cstring>

#include "qvhost/dynlib.h"

namespace bench {
namespace {

// Loads the plugin and the silent host, then drives un20 and checks it by the host's line counter.
// open must succeed before the other methods are used, as they call through the pointers it looks
// up here. The address is copied bytewise into the typed slot.
template <typename Fn>
bool find(void* library, const char* name, Fn* slot, std::string* error) {
    void* address = qvhost::dynlib_symbol(library, name);
    std::memcpy(slot, &address, sizeof *slot);
    if (address == nullptr) *error = std::string("the silent host lacks ") + name;
    return address != nullptr;
}

}  // namespace

bool PluginRig::open(std::string* error) {
    const std::string here = qvhost::program_dir();
    if (plugin_.open(here + QUELDORA_PLUGIN_FILE, error) != qvhost::OpenStatus::ok) return false;
    host_path_ = here + SILENT_HOST_FILE;
    // Stays loaded until the program ends, as a host's own module does.
    void* host = qvhost::dynlib_open(host_path_, error);
    if (host == nullptr) return false;
    if (!find(host, "silent_host_set_items", &set_items_, error) ||
        !find(host, "silent_host_capture", &capture_, error) ||
        !find(host, "silent_host_line_count", &line_count_, error)) {
        return false;
    }
    // Comes after the look-ups because call reads line_count_.
    if (!call(1)) {
        *error = "the first un20 call sent no line";
        return false;
    }
    return true;
}

void PluginRig::offer(Way way, const char* text) const {
    // The other item is emptied, so a text from an earlier offer cannot be picked up.
    if (way == Way::file_name) {
        set_items_("", text);
    } else {
        set_items_(text, "");
    }
}

bool PluginRig::call(std::uint64_t calls) const {
    const qvhost::Plugin::entry_fn un20 = plugin_.un20_entry();
    const char* const file = host_path_.c_str();
    const std::uint64_t before = line_count_();
    for (std::uint64_t i = 0; i < calls; ++i) un20(file);
    // Compares totals, since the counter runs on from earlier calls.
    return line_count_() - before == calls;
}

std::string PluginRig::line_for(Way way, const std::string& text) const {
    offer(way, text.c_str());
    capture_(1);
    const bool sent = call(1);
    // Copies the line while switching capture off. If nothing was sent, the host still holds an
    // older line, hence the empty result below.
    std::string line = capture_(0);
    return sent ? line : std::string();
}

}  // namespace bench
