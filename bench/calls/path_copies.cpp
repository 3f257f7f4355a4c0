// Copying the real plugin for each decoding path and loading each copy on its path.
#include "bench/calls/path_copies.h"

#include <cstdlib>
#include <fstream>

#include "qvhost/dynlib.h"
#include "tests/support/process_environment.h"

namespace bench {
namespace {

// Runs one loop over the decoding paths and, inside it, over this build and the optional baseline:
// copy the plugin file under a name of its own, set the path variable, then load the copy. The
// variable is process-wide, so it changes with each load and a scope guard puts it back on return.
constexpr char kPathVariable[] = "QUELDORA_DECODE_PATH";

// file with "_" and suffix put before its extension.
std::string with_suffix(const std::string& file, const char* suffix) {
    // With suffix "ssse3", "libqueldora.so" has its last dot at 11 and gives
    // "libqueldora_ssse3.so"; a name without a dot gets the suffix at its end.
    const std::size_t dot = file.rfind('.');
    const std::size_t at = dot == std::string::npos ? file.size() : dot;
    return file.substr(0, at) + "_" + suffix + file.substr(at);
}

bool copy_file(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    // Closing flushes what is still buffered, so a failed last write shows in the check below. An
    // empty source fails too, since inserting no characters sets out's failbit.
    out.close();
    return in.good() && !out.fail();
}

// The variable's value as the program started, to put back once every copy is loaded.
class PathVariableKept {
public:
    PathVariableKept() {
        const char* const value = std::getenv(kPathVariable);
        had_ = value != nullptr;
        // Copied, because later changes to the environment may invalidate getenv's pointer.
        if (had_) value_ = value;
    }
    PathVariableKept(const PathVariableKept&) = delete;
    PathVariableKept& operator=(const PathVariableKept&) = delete;
    ~PathVariableKept() { set_environment(kPathVariable, had_ ? value_.c_str() : nullptr); }

private:
    bool had_ = false;
    std::string value_;
};

}  // namespace

bool open_path_copies(const SilentHost* host, std::vector<std::unique_ptr<PathPlugin>>* plugins,
                      std::string* error) {
    const std::string here = qvhost::program_dir();
    const char* const baseline_file = std::getenv("QUELDORA_BENCH_BASELINE");
    const std::string baseline = baseline_file != nullptr ? baseline_file : "";
    const PathVariableKept kept;
    for (const queldora::DecodePath path : queldora::kDecodePaths) {
        if (!queldora::decode_path_available(path)) continue;
        const char* const path_name = queldora::decode_path_name(path);
        for (const bool of_baseline : {false, true}) {
            if (of_baseline && baseline.empty()) continue;
            const std::string from = of_baseline ? baseline : here + QUELDORA_PLUGIN_FILE;
            auto plugin = std::make_unique<PathPlugin>();
            plugin->path = path;
            plugin->baseline = of_baseline;
            // The "_baseline" ending keeps the two copies for one path from overwriting each
            // other.
            plugin->file =
                with_suffix(QUELDORA_PLUGIN_FILE,
                            (std::string(path_name) + (of_baseline ? "_baseline" : "")).c_str());
            if (!copy_file(from, here + plugin->file)) {
                *error = "can't copy " + from + " to " + plugin->file;
                // Copies loaded before a failure stay in *plugins.
                return false;
            }
            set_environment(kPathVariable, path_name);
            if (!plugin->plugin.open(here + plugin->file, host, error)) return false;
            plugins->push_back(std::move(plugin));
        }
    }
    return true;
}

}  // namespace bench
