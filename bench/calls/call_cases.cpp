// Loading the plugins whose whole calls are timed, and their cases.
#include "bench/calls/call_cases.h"

#include <string>

#include "qvhost/dynlib.h"

namespace bench {
namespace {

struct PeerFile {
    const char* file;
    Column column;
};

}  // namespace

bool Plugins::open(std::string* error) {
    // The host comes first, since each plugin below is opened against it.
    if (!host_.open(error)) return false;
    const PeerFile peers[] = {
        {PEER_FLOOR_FILE,
         {"floor",
          "the floor plugin: un20's host calls, each text copied straight into a fresh line, "
          "nothing decoded (its line: the text as it came)",
          Role::floor}},
        {PEER_BYTE_LOOP_FILE,
         {"byte_loop",
          "a plugin with one libcurl-style loop (hex digits by table), texts and line on the "
          "stack up to 1 KiB, the heap beyond",
          Role::peer}},
        {PEER_BOOST_URL_FILE,
         {"boost_url",
          "a plugin with Boost.URL: texts copied into std::string, make_pct_string_view and "
          "decode into a fresh std::string line",
          Role::peer}},
    };
    const std::string here = qvhost::program_dir();
    for (const PeerFile& peer : peers) {
        peers_.push_back(std::make_unique<BenchPlugin>());
        if (!peers_.back()->open(here + peer.file, &host_, error)) return false;
        // all_ holds plain pointers; each plugin sits in its own heap block, so they stay good as
        // peers_ grows.
        all_.push_back({peer.column, peers_.back().get()});
    }
    if (!open_path_copies(&host_, &paths_, error)) return false;
    for (const std::unique_ptr<PathPlugin>& path : paths_) {
        const std::string name = queldora::decode_path_name(path->path);
        // For the ssse3 path this gives un20_ssse3, and un20_ssse3_baseline for the baseline's
        // copy, so the two stay apart in the results.
        all_.push_back(
            {{"un20_" + name + (path->baseline ? "_baseline" : ""),
              "un20 of " + path->file + ", loaded with QUELDORA_DECODE_PATH=" + name, Role::ours},
             &path->plugin});
    }
    return true;
}

// The cases keep pointers into plugins, so plugins must outlive them. The ways form the outer
// loop, so the by_name cases come before the by_input ones.
std::vector<Case> call_cases(const Plugins& plugins) {
    std::vector<Case> cases;
    const SilentHost* const host = &plugins.host();
    for (const Way way : kWays) {
        for (const CallPlugin& plugin : plugins.all()) {
            const BenchPlugin* const rig = plugin.plugin;
            cases.push_back(
                {way_name(way), plugin.column, [host, rig, way](const std::string& text) -> Batch {
                     // Points into the caller's string, which must stay alive and unchanged while
                     // the batch is in use.
                     const char* const host_text = text.c_str();
                     return [host, rig, way, host_text](std::uint64_t iterations) {
                         // The cases share one host, so each batch sets its own text again before
                         // calling; that costs one call per batch, not per iteration.
                         host->offer(way, host_text);
                         return rig->call(iterations);
                     };
                 }});
        }
    }
    return cases;
}

}  // namespace bench
