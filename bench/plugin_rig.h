// The plugin and the silent host, loaded once, with un20 called either way a host hands the
// text over.
#pragma once

#include <cstdint>
#include <string>

#include "qvhost/stand_in_host.h"

namespace bench {

enum class Way {
    file_name,  // as the "*XVR FILE NAME" item, with no parameters given
    input,      // as the "input" parameter itself, which does not begin with '*'
};

class PluginRig {
public:
    // Loads the plugin and the silent host beside the program and makes the first call, the
    // one that binds. Returns false, with the reason in *error, when that fails.
    bool open(std::string* error);

    // Makes the host hand text over the given way from the next call on; text must outlive
    // those calls.
    void offer(Way way, const char* text) const;

    // Calls un20 `calls` times. Returns false unless each call sent one line.
    bool call(std::uint64_t calls) const;

    // The one line a single un20 call sends for text, handed over the given way.
    std::string line_for(Way way, const std::string& text) const;

private:
    qvhost::Plugin plugin_;
    std::string host_path_;
    void (*set_items_)(const char* input, const char* file_name) = nullptr;
    const char* (*capture_)(int on) = nullptr;
    std::uint64_t (*line_count_)() = nullptr;
};

}  // namespace bench
