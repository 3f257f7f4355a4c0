// Times percent-decoding on the same inputs: whole un20 calls, both ways a host hands the text
// over, and decode_percent_into alone, beside peer decoders and memcpy. First checks that every
// one gives the same bytes; ends with a summary of speeds and ratios.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/decode_ours.h"
#include "bench/harness.h"
#include "bench/implementations.h"
#include "bench/inputs.h"
#include "bench/plugin_rig.h"
#include "bench/summary.h"

namespace bench {
namespace {

#if defined(_WIN32)
constexpr char kTarget[] = "windows (queldora.dll, 32-bit)";
#else
constexpr char kTarget[] = "native (libqueldora.so)";
#endif

// The plain loop stands in for libcurl where there is none; beside libcurl it only shows how
// the two compare.
#if defined(QUELDORA_BENCH_CURL)
constexpr bool kByteLoopIsPeer = false;
constexpr char kByteLoopWhat[] =
    "a plain loop, a byte at a time, into a new malloc'd buffer "
    "(libcurl's stand-in on Windows)";
#else
constexpr bool kByteLoopIsPeer = true;
constexpr char kByteLoopWhat[] =
    "a plain loop, a byte at a time, into a new malloc'd buffer "
    "(standing in for libcurl)";
#endif

struct Implementations {
    MemcpyCopy copy;
    OurDecoder ours;
    ByteLoop byte_loop;
    BoostUrl boost_url;
#if defined(QUELDORA_BENCH_CURL)
    CurlUnescape curl;
#endif
    PluginRig rig;
};

struct Case {
    Column column;
    // True when the implementation's output for text is right, given text decoded.
    std::function<bool(const std::string& text, const std::string& decoded)> agrees;
    std::function<Batch(const std::string& text)> batch;
};

template <typename Impl>
Case case_of(Column column, Impl* impl, bool decodes = true) {
    return {column,
            [impl, decodes](const std::string& text, const std::string& decoded) {
                return impl->run(text) == (decodes ? decoded : text);
            },
            [impl](const std::string& text) -> Batch {
                const std::string_view view = text;
                return [impl, view](std::uint64_t iterations) {
                    for (std::uint64_t i = 0; i < iterations; ++i) keep(impl->run(view).data());
                    return true;
                };
            }};
}

Case un20_case(Column column, const PluginRig* rig, Way way) {
    return {column,
            [rig, way](const std::string& text, const std::string& decoded) {
                return rig->line_for(way, text) == "result=" + decoded;
            },
            [rig, way](const std::string& text) -> Batch {
                const char* const host_text = text.c_str();
                return [rig, way, host_text](std::uint64_t iterations) {
                    rig->offer(way, host_text);
                    return rig->call(iterations);
                };
            }};
}

std::vector<Case> make_cases(Implementations* impls) {
    std::vector<Case> cases;
    cases.push_back(case_of({kMemcpy, "memcpy of the input into a kept buffer: the limit", false},
                            &impls->copy, false));
#if defined(QUELDORA_BENCH_CURL)
    cases.push_back(
        case_of({"curl", "libcurl: curl_easy_unescape, then curl_free", true}, &impls->curl));
#endif
    cases.push_back(case_of(
        {"boost_url", "Boost.URL: make_pct_string_view, then decode into a kept string", true},
        &impls->boost_url));
    cases.push_back(case_of({"byte_loop", kByteLoopWhat, kByteLoopIsPeer}, &impls->byte_loop));
    cases.push_back(case_of({kDecodeInto, "decode_percent_into alone, into a kept buffer", false},
                            &impls->ours));
    cases.push_back(
        un20_case({kUn20ByName, "whole un20 call, the text as the *XVR FILE NAME item", false},
                  &impls->rig, Way::file_name));
    cases.push_back(
        un20_case({kUn20ByInput, "whole un20 call, the text as the input parameter", false},
                  &impls->rig, Way::input));
    return cases;
}

// Every implementation must give the same bytes on every input before any is timed.
bool all_agree(const std::vector<Input>& inputs, const std::vector<Case>& cases) {
    for (const Input& input : inputs) {
        std::vector<char> out;
        std::size_t size = 0;
        if (!decode_ours(input.text, &out, &size)) {
            std::fprintf(stderr, "bench: input %s does not decode\n", input.name);
            return false;
        }
        const std::string decoded(out.data(), size);
        for (const Case& c : cases) {
            if (!c.agrees(input.text, decoded)) {
                std::fprintf(stderr, "bench: %s's output differs on input %s\n", c.column.name,
                             input.name);
                return false;
            }
        }
    }
    return true;
}

std::string time_text(double seconds) {
    char text[32];
    if (seconds >= 1e-3) {
        std::snprintf(text, sizeof text, "%9.3f ms", seconds * 1e3);
    } else if (seconds >= 1e-6) {
        std::snprintf(text, sizeof text, "%9.3f us", seconds * 1e6);
    } else {
        std::snprintf(text, sizeof text, "%9.2f ns", seconds * 1e9);
    }
    return text;
}

// Times the cases on each input that the filter lets through, all of an input's together;
// false when one went wrong.
bool time_all(const std::vector<Input>& inputs, const std::vector<Case>& cases,
              const Options& options, std::vector<Result>* results) {
    for (const Input& input : inputs) {
        const auto name_of = [&input](const Case& c) {
            return std::string(input.name) + "/" + c.column.name;
        };
        std::vector<const Case*> chosen;
        std::vector<Batch> batches;
        for (const Case& c : cases) {
            if (name_of(c).find(options.filter) == std::string::npos) continue;
            chosen.push_back(&c);
            batches.push_back(c.batch(input.text));
        }
        if (batches.empty()) continue;
        std::vector<Timing> timings;
        if (!measure_together(batches, options, &timings)) {
            std::fprintf(stderr, "bench: a case on %s went wrong while timed\n", input.name);
            return false;
        }
        for (std::size_t i = 0; i < timings.size(); ++i) {
            const Timing& timing = timings[i];
            const double gbps = static_cast<double>(input.text.size()) / timing.best / 1e9;
            std::printf("%-20s %10" PRIu64 " iterations  best %s  median %s  %8.3f GB/s\n",
                        name_of(*chosen[i]).c_str(), timing.iterations,
                        time_text(timing.best).c_str(), time_text(timing.median).c_str(), gbps);
            results->push_back({input.name, chosen[i]->column.name, timing});
        }
        std::fflush(stdout);
    }
    return true;
}

int run(const Options& options) {
    Implementations impls;
    std::string error;
    if (!impls.rig.open(&error)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return 1;
    }
#if defined(QUELDORA_BENCH_CURL)
    if (!impls.curl.ready()) {
        std::fprintf(stderr, "bench: libcurl did not start\n");
        return 1;
    }
#endif
    const std::vector<Input> inputs = make_inputs();
    const std::vector<Case> cases = make_cases(&impls);
    if (!all_agree(inputs, cases)) return 1;
    std::printf("%s: every implementation agrees on every input\n", kTarget);

    std::vector<Result> results;
    if (!time_all(inputs, cases, options, &results)) return 1;
    std::vector<Column> columns;
    columns.reserve(cases.size());
    for (const Case& c : cases) columns.push_back(c.column);
    print_summary(kTarget, inputs, columns, results);
    if (!options.csv_file.empty() && !write_csv(options.csv_file, inputs, columns, results)) {
        std::fprintf(stderr, "bench: can't write %s\n", options.csv_file.c_str());
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    bench::Options options;
    std::string error;
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(bench::options_help(), stdout);
        return 0;
    }
    if (!bench::parse_options(argc, argv, &options, &error)) {
        std::fprintf(stderr, "bench: %s\n%s", error.c_str(), bench::options_help());
        return 2;
    }
    return bench::run(options);
}
