// Times percent-decoding on the same inputs: whole un20 calls of the real plugin on each
// decoding path beside peer plugins that keep the same rules and the floor, both ways a host
// hands the text over; and the decoders alone beside peer decoders and memcpy. First checks
// that every one gives the same bytes and that every plugin keeps the rules; ends with the
// summaries of speeds and ratios.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/calls/call_cases.h"
#include "bench/calls/call_summary.h"
#include "bench/decoders/decode_ours.h"
#include "bench/decoders/decoder_cases.h"
#include "bench/decoders/decoder_summary.h"
#include "bench/harness/harness.h"
#include "bench/harness/inputs.h"
#include "bench/harness/results.h"

namespace bench {
namespace {

#if defined(_WIN32)
constexpr char kTarget[] = "windows (queldora.dll, 32-bit)";
#else
constexpr char kTarget[] = "native (libqueldora.so)";
#endif

// Times the cases on each input that the filter lets through, all of an input's together;
// false when one went wrong.
bool time_all(const std::vector<Input>& inputs, const std::vector<Case>& cases,
              const Options& options, std::vector<Result>* results) {
    for (const Input& input : inputs) {
        const auto name_of = [&input](const Case& c) {
            return std::string(input.name) + "/" + c.kind + "/" + c.column.name;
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
            std::printf("%-32s %10" PRIu64 " iterations  best %s  median %s  %8.3f GB/s\n",
                        name_of(*chosen[i]).c_str(), timing.iterations,
                        time_text(timing.best, 9, 3).c_str(),
                        time_text(timing.median, 9, 3).c_str(), gb_per_second(input, timing.best));
            results->push_back({input.name, chosen[i]->kind, chosen[i]->column.name, timing});
        }
        std::fflush(stdout);
    }
    return true;
}

// The columns of the cases of one kind or the other, in order, each once.
std::vector<Column> columns_of(const std::vector<Case>& cases) {
    std::vector<Column> columns;
    for (const Case& c : cases) {
        bool seen = false;
        for (const Column& column : columns) seen = seen || column.name == c.column.name;
        if (!seen) columns.push_back(c.column);
    }
    return columns;
}

int run(const Options& options) {
    use_best_path();
    std::string error;
    Decoders decoders;
    Plugins plugins;
    if (!decoders_ready(decoders, &error) || !plugins.open(&error)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return 1;
    }
    const std::vector<Input> inputs = make_inputs();
    if (!decoders_agree(inputs, &decoders) || !plugins_keep_rules(inputs, plugins)) return 1;
    std::printf("%s: every decoder and plugin agrees on every input, both ways in\n", kTarget);

    const std::vector<Case> decoder = decoder_cases(&decoders);
    const std::vector<Case> calls = call_cases(plugins);
    std::vector<Case> cases = decoder;
    cases.insert(cases.end(), calls.begin(), calls.end());
    std::vector<Result> results;
    if (!time_all(inputs, cases, options, &results)) return 1;
    const std::vector<Column> call_columns = columns_of(calls);
    print_decoder_summary(kTarget, inputs, columns_of(decoder), results);
    print_call_summary(kTarget, inputs, call_columns, results);
    if (!options.csv_file.empty() &&
        !write_call_csv(options.csv_file, inputs, call_columns, results)) {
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
