// Benchmarks decode_percent and whole un20 calls beside libcurl, Boost.URL and memcpy on
// the same bytes, then prints each one's speed and its time as a ratio to the best peer.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <boost/url/pct_string_view.hpp>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "decode/decode_percent.h"
#include "decode/decode_text.h"
#include "qvhost/dynlib.h"
#include "qvhost/stand_in_host.h"

namespace {

struct Input {
    const char* name;
    std::string text;
};

std::string repeat_to(const std::string& unit, std::size_t size) {
    std::string text;
    text.reserve(size);
    while (text.size() + unit.size() <= size) text += unit;
    return text;
}

std::vector<Input> make_inputs() {
    constexpr std::size_t k16MiB = 16u << 20;
    return {
        {"plain", repeat_to("The quick brown fox jumps over the lazy dog; ", k16MiB)},
        {"dense", repeat_to("%41", k16MiB)},
        {"names", repeat_to("My%20Song%20-%20Caf%C3%A9.mp3/", k16MiB)},
        {"name29", "My%20Song%20-%20Caf%C3%A9.mp3"},
    };
}

const char* const kImpls[] = {"memcpy", "curl_easy_unescape", "boost_url", "decode_percent_into",
                              "un20"};
const char* const kPeers[] = {"curl_easy_unescape", "boost_url"};

// Loads the plugin and the silent host once; the first un20 call binds.
struct PluginRig {
    qvhost::Plugin plugin;
    std::string host_path;
    void* host = nullptr;
    void (*set_file_name)(const char*) = nullptr;
    const char* (*capture)(int) = nullptr;

    bool open() {
        std::string error;
        const std::string here = qvhost::program_dir();
        if (plugin.open(here + QUELDORA_PLUGIN_FILE, &error) != qvhost::OpenStatus::ok) {
            std::fprintf(stderr, "bench: %s\n", error.c_str());
            return false;
        }
        host_path = here + SILENT_HOST_FILE;
        host = qvhost::dynlib_open(host_path, &error);
        if (host == nullptr) return false;
        set_file_name = reinterpret_cast<void (*)(const char*)>(
            qvhost::dynlib_symbol(host, "silent_host_set_file_name"));
        capture = reinterpret_cast<const char* (*)(int)>(
            qvhost::dynlib_symbol(host, "silent_host_capture"));
        return set_file_name != nullptr && capture != nullptr;
    }

    std::string line_for(const std::string& text) const {
        set_file_name(text.c_str());
        capture(1);
        plugin.un20(host_path.c_str());
        return capture(0);
    }
};

PluginRig rig;
CURL* curl = nullptr;

std::string curl_decode(const std::string& text) {
    int size = 0;
    char* out = curl_easy_unescape(curl, text.data(), static_cast<int>(text.size()), &size);
    std::string decoded(out, static_cast<std::size_t>(size));
    curl_free(out);
    return decoded;
}

std::string boost_decode(const std::string& text) {
    return boost::urls::make_pct_string_view(text).value().decode();
}

// Every implementation must give the same bytes before any is timed.
bool agree(const Input& input) {
    const queldora::DecodeOutcome ours = queldora::decode_percent(input.text, " ");
    bool ok = ours.ok && curl_decode(input.text) == ours.text &&
              boost_decode(input.text) == ours.text &&
              rig.line_for(input.text) == "result=" + ours.text;
    if (!ok) std::fprintf(stderr, "bench: outputs differ on input %s\n", input.name);
    return ok;
}

void register_input(const Input& input) {
    const std::string& text = input.text;
    const auto bytes = static_cast<std::int64_t>(text.size());
    const std::string prefix = std::string(input.name) + "/";

    benchmark::RegisterBenchmark((prefix + "memcpy").c_str(),
                                 [&text, bytes](benchmark::State& state) {
                                     std::vector<char> out(text.size() + 1);
                                     for (auto _ : state) {
                                         std::memcpy(out.data(), text.data(), text.size());
                                         benchmark::DoNotOptimize(out.data());
                                         benchmark::ClobberMemory();
                                     }
                                     state.SetBytesProcessed(state.iterations() * bytes);
                                 });
    benchmark::RegisterBenchmark(
        (prefix + "curl_easy_unescape").c_str(), [&text, bytes](benchmark::State& state) {
            for (auto _ : state) {
                int size = 0;
                char* out =
                    curl_easy_unescape(curl, text.data(), static_cast<int>(text.size()), &size);
                benchmark::DoNotOptimize(out);
                curl_free(out);
            }
            state.SetBytesProcessed(state.iterations() * bytes);
        });
    benchmark::RegisterBenchmark(
        (prefix + "boost_url").c_str(), [&text, bytes](benchmark::State& state) {
            for (auto _ : state) {
                std::string out = boost::urls::make_pct_string_view(text).value().decode();
                benchmark::DoNotOptimize(out.data());
            }
            state.SetBytesProcessed(state.iterations() * bytes);
        });
    benchmark::RegisterBenchmark(
        (prefix + "decode_percent_into").c_str(), [&text, bytes](benchmark::State& state) {
            std::size_t bound = 0;
            queldora::decode_bound(text, " ", &bound);
            std::vector<char> out(bound + 1);
            for (auto _ : state) {
                const queldora::DecodeResult result =
                    queldora::decode_percent_into(text, " ", out.data(), bound);
                benchmark::DoNotOptimize(result.size);
                benchmark::ClobberMemory();
            }
            state.SetBytesProcessed(state.iterations() * bytes);
        });
    benchmark::RegisterBenchmark((prefix + "un20").c_str(),
                                 [&text, bytes](benchmark::State& state) {
                                     rig.set_file_name(text.c_str());
                                     for (auto _ : state) rig.plugin.un20(rig.host_path.c_str());
                                     state.SetBytesProcessed(state.iterations() * bytes);
                                 });
}

// Passes the runs to the console as usual and keeps each one's time per iteration.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;  // "input/impl" -> real seconds per iteration

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.iterations > 0 && run.run_type == Run::RT_Iteration) {
                seconds[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void print_summary(const std::vector<Input>& inputs, const CollectingReporter& reporter) {
    std::printf(
        "\nspeed in GB/s (10^9 bytes of input per second); ratio = time / best peer's time\n");
    std::printf("%-8s %10s", "input", "bytes");
    for (const char* impl : kImpls) std::printf(" %20s", impl);
    std::printf(" %12s %12s\n", "un20:peer", "decode:peer");
    for (const Input& input : inputs) {
        auto time_of = [&](const char* impl) {
            auto found = reporter.seconds.find(std::string(input.name) + "/" + impl);
            return found == reporter.seconds.end() ? 0.0 : found->second;
        };
        std::printf("%-8s %10zu", input.name, input.text.size());
        for (const char* impl : kImpls) {
            const double t = time_of(impl);
            std::printf(" %20.2f", t > 0 ? static_cast<double>(input.text.size()) / t / 1e9 : 0.0);
        }
        double best_peer = 0;
        for (const char* peer : kPeers) {
            const double t = time_of(peer);
            if (t > 0 && (best_peer == 0 || t < best_peer)) best_peer = t;
        }
        std::printf(" %11.2fx %11.2fx\n", best_peer > 0 ? time_of("un20") / best_peer : 0.0,
                    best_peer > 0 ? time_of("decode_percent_into") / best_peer : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // --quick: one short pass over everything, to show the benchmark still works.
    std::vector<char*> args;
    static char quick_time[] = "--benchmark_min_time=0.001";
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            args.push_back(quick_time);
        } else {
            args.push_back(argv[i]);
        }
    }
    int arg_count = static_cast<int>(args.size());
    benchmark::Initialize(&arg_count, args.data());

    curl_global_init(CURL_GLOBAL_DEFAULT);
    curl = curl_easy_init();
    if (curl == nullptr || !rig.open()) return 1;
    rig.plugin.un20(rig.host_path.c_str());  // the first call binds

    static const std::vector<Input> inputs = make_inputs();
    for (const Input& input : inputs) {
        if (!agree(input)) return 1;
        register_input(input);
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary(inputs, reporter);
    benchmark::Shutdown();
    curl_easy_cleanup(curl);
    curl_global_cleanup();
    return 0;
}
