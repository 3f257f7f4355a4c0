// Whole un20 calls through the silent host: the peer plugins, the floor, and the real plugin
// on each decoding path, every one loaded beside the benchmark and timed both ways in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bench/calls/host_rig.h"
#include "bench/calls/path_copies.h"
#include "bench/calls/plugin_rig.h"
#include "bench/harness/inputs.h"
#include "bench/harness/results.h"

namespace bench {

struct CallPlugin {
    Column column;
    const BenchPlugin* plugin;
};

class Plugins {
public:
    // Loads the silent host, the peer plugins and a copy of the real plugin for each path,
    // and makes each plugin's first, binding call. False, with the reason in *error, when
    // any of that fails.
    bool open(std::string* error);

    const SilentHost& host() const { return host_; }
    // The floor, the peers, then un20 on each path.
    const std::vector<CallPlugin>& all() const { return all_; }

private:
    SilentHost host_;
    std::vector<std::unique_ptr<BenchPlugin>> peers_;
    std::vector<std::unique_ptr<PathPlugin>> paths_;
    std::vector<CallPlugin> all_;
};

// A case of kind by_name and one of kind by_input for each plugin.
std::vector<Case> call_cases(const Plugins& plugins);

// Whether every plugin keeps the rules on every input, both ways in: the same host calls in
// the same order as un20 makes, none of the host's texts read once the next host call has
// come, the line un20 sends (the floor: the text as it came), and the C runtime's heap as
// it was once the call is over. Prints what went wrong.
bool plugins_keep_rules(const std::vector<Input>& inputs, const Plugins& plugins);

}  // namespace bench
