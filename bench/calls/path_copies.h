// The real plugin once for each decoding path this processor has. A module loaded twice from
// one file is one module, with one path chosen as it loaded, so each path gets a copy of the
// plugin's file of its own, loaded with QUELDORA_DECODE_PATH naming that path.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bench/calls/host_rig.h"
#include "bench/calls/plugin_rig.h"
#include "decode/decode_paths.h"

namespace bench {

struct PathPlugin {
    queldora::DecodePath path;
    bool baseline;     // a copy of the plugin QUELDORA_BENCH_BASELINE names, not this build's
    std::string file;  // the copy's file name, beside the benchmark
    BenchPlugin plugin;
};

// Copies the real plugin beside the benchmark for each path in queldora::kDecodePaths that
// the processor has (libqueldora_ssse3.so, queldora_ssse3.dll) and loads each copy on its
// path, bound to host. Where the environment variable QUELDORA_BENCH_BASELINE names another
// build's plugin file, a copy of that one too on each path, to time the two side by side.
// Returns false, with the reason in *error, when any of that fails.
bool open_path_copies(const SilentHost* host, std::vector<std::unique_ptr<PathPlugin>>* plugins,
                      std::string* error);

}  // namespace bench
