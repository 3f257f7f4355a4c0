// The check, before any timing, that every plugin keeps the rules un20 keeps.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/calls/call_cases.h"
#include "bench/decoders/decode_ours.h"
#include "bench/harness/process_counters.h"

namespace bench {
namespace {

// What the host sees of one un20 call, given the text either way.
std::string expected_transcript(Way way) {
    std::string calls = "getdata *KEY INPUT\ngetdata *KEY SPACE\n";
    if (way == Way::file_name) calls += "getdata *XVR FILE NAME\n";
    return calls + "setdata\n";
}

// How far a call may leave the C runtime's heap from where it found it: room for what the
// allocator keeps of small blocks, far less than the line of a long input.
constexpr std::uint64_t kHeapSlack = std::uint64_t{64} << 10;

// Whether the call that plugin makes now leaves the heap as it found it, but for the slack:
// that it keeps no buffer from one call to the next.
bool keeps_nothing(const CallPlugin& plugin, const char* where) {
    std::uint64_t before = 0;
    std::uint64_t after = 0;
    if (!heap_bytes_in_use(&before)) return true;  // nothing to go by
    const bool sent = plugin.plugin->call(1);
    if (!heap_bytes_in_use(&after)) return true;
    const std::uint64_t moved = after > before ? after - before : before - after;
    if (sent && moved <= kHeapSlack) return true;
    std::fprintf(stderr, "bench: %s on %s %s, and the heap moved by %llu bytes\n",
                 plugin.column.name.c_str(), where, sent ? "sent a line" : "sent no line",
                 static_cast<unsigned long long>(moved));
    return false;
}

// Whether the call that plugin makes now, watched, asks the host what un20 asks and sends
// `line`, or for the floor `floor_line`, reading no text of the host's once the next host
// call came.
bool talks_as_un20(const SilentHost& host, const CallPlugin& plugin, Way way,
                   const std::string& line, const std::string& floor_line, const char* where) {
    host.watch(true);
    const bool sent = plugin.plugin->call(1);
    const std::string transcript = host.transcript();
    host.watch(false);
    const std::string_view sent_line = host.last_line();
    const char* const name = plugin.column.name.c_str();
    if (!sent || transcript != expected_transcript(way)) {
        std::fprintf(stderr, "bench: %s on %s asked the host:\n%sinstead of:\n%s", name, where,
                     transcript.c_str(), expected_transcript(way).c_str());
        return false;
    }
    const std::string_view expected = plugin.column.role == Role::floor ? floor_line : line;
    if (sent_line != expected) {
        std::size_t at = 0;
        while (at < sent_line.size() && at < expected.size() && sent_line[at] == expected[at]) {
            ++at;
        }
        std::fprintf(stderr,
                     "bench: %s on %s sent a line of %zu bytes, not the %zu-byte line expected; "
                     "they differ from byte %zu on\n",
                     name, where, sent_line.size(), expected.size(), at);
        return false;
    }
    return true;
}

}  // namespace

bool plugins_keep_rules(const std::vector<Input>& inputs, const Plugins& plugins) {
    for (const Input& input : inputs) {
        std::string decoded;
        if (!expected_decoding(input.name, input.text, &decoded)) return false;
        const std::string line = "result=" + decoded;
        // The floor decodes nothing: its line is the text as the host gave it.
        const std::string floor_line = "result=" + input.text;
        for (const Way way : kWays) {
            const std::string where = std::string(input.name) + " " + way_name(way);
            plugins.host().offer(way, input.text.c_str());
            for (const CallPlugin& plugin : plugins.all()) {
                if (!keeps_nothing(plugin, where.c_str()) ||
                    !talks_as_un20(plugins.host(), plugin, way, line, floor_line, where.c_str())) {
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace bench
