// The silent host as the benchmark drives it: loaded once, handing each plugin the text
// either way a host does, counting lines, and watched for the checks before any timing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

enum class Way {
    file_name,  // as the "*XVR FILE NAME" item, with no parameters given
    input,      // as the "input" parameter itself, which does not begin with '*'
};

constexpr Way kWays[] = {Way::file_name, Way::input};

// The way's short name, as in case names: "by_name" or "by_input".
const char* way_name(Way way);

class SilentHost {
public:
    // Loads the silent host beside the program. Returns false, with the reason in *error,
    // when that fails. It stays loaded until the program ends, as a host's own module does.
    bool open(std::string* error);

    // The file name a plugin's un20 is given: the module to bind.
    const char* file() const { return path_.c_str(); }

    // Makes the host hand text over the given way from the next call on; text must outlive
    // those calls.
    void offer(Way way, const char* text) const;

    // The lines received so far.
    std::uint64_t line_count() const { return line_count_(); }

    // Starts watching (on) or ends it. While watched the host logs each call and overwrites
    // the text it handed out last as the next call comes.
    void watch(bool on) const { watch_(on ? 1 : 0); }
    // The watched calls so far, a line each: "getdata KEY" or "setdata".
    std::string transcript() const { return transcript_(); }
    // The last line received while watched, kept by the host until the next watch begins.
    std::string_view last_line() const { return last_line_(); }

private:
    std::string path_;
    void (*set_items_)(const char* input, const char* file_name) = nullptr;
    void (*watch_)(int on) = nullptr;
    const char* (*transcript_)() = nullptr;
    const char* (*last_line_)() = nullptr;
    std::uint64_t (*line_count_)() = nullptr;
};

}  // namespace bench
