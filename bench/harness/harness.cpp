// The timing harness: option parsing, batch sizing and the timed repetitions.
#include "bench/harness/harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/harness/process_counters.h"

namespace bench {
namespace {

// The value of "--name=value" in arg, or null when arg is not that option.
const char* value_of(const char* arg, const char* name) {
    const std::size_t size = std::strlen(name);
    // The '=' test keeps a longer option that merely starts with name from matching. In
    // "--csv=out.csv", size is 5, arg[5] is '=' and the value starts at arg + 6.
    if (std::strncmp(arg, name, size) != 0 || arg[size] != '=') return nullptr;
    return arg + size + 1;
}

// Only the batch call lies between the two clock readings, so whatever callers do around this
// function, such as reading fault counts, stays out of the time.
double seconds_for(const Batch& batch, std::uint64_t iterations, bool* ok) {
    const auto start = std::chrono::steady_clock::now();
    *ok = batch(iterations);
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(stop - start).count();
}

}  // namespace

bool parse_options(int argc, char** argv, Options* options, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = nullptr;
        char* end = nullptr;
        if (std::strcmp(arg, "--quick") == 0) {
            options->min_seconds = 0;
            options->repetitions = 1;
        } else if ((value = value_of(arg, "--min-time")) != nullptr) {
            options->min_seconds = std::strtod(value, &end);
            // An empty value leaves end at value, and leftover text leaves *end non-zero. NaN
            // fails every comparison, so it is caught by writing the test as not >= 0.
            if (end == value || *end != '\0' || !(options->min_seconds >= 0)) {
                *error = std::string("bad --min-time: ") + value;
                return false;
            }
        } else if ((value = value_of(arg, "--repetitions")) != nullptr) {
            const long n = std::strtol(value, &end, 10);
            // A number too big for long comes back from strtol as the largest or smallest long,
            // which this range also refuses. The lower bound of 1 gives measure_together at least
            // one time per case to sort and pick from.
            if (end == value || *end != '\0' || n < 1 || n > 1000) {
                *error = std::string("bad --repetitions: ") + value;
                return false;
            }
            options->repetitions = static_cast<int>(n);
        } else if ((value = value_of(arg, "--filter")) != nullptr) {
            options->filter = value;
        } else if ((value = value_of(arg, "--csv")) != nullptr) {
            options->csv_file = value;
        } else {
            *error = std::string("unknown option: ") + arg;
            return false;
        }
    }
    return true;
}

const char* options_help() {
    return "options:\n"
           "  --quick             one short pass over every case, to show it all works\n"
           "  --min-time=SECONDS  the least time of each timed batch (default 0.02)\n"
           "  --repetitions=N     timed rounds, a batch of each case in each; the best counts\n"
           "                      (default 25)\n"
           "  --filter=TEXT       only the cases whose input/kind/implementation holds TEXT,\n"
           "                      e.g. name29, by_input, un20_sse2 or name29/decoder/\n"
           "  --csv=FILE          also write the whole calls' speeds, GB/s per input, way and\n"
           "                      plugin\n";
}

std::string time_text(double seconds, int width, int decimals) {
    char text[32];
    if (seconds >= 1e-3) {
        std::snprintf(text, sizeof text, "%*.*f ms", width, decimals, seconds * 1e3);
    } else if (seconds >= 1e-6) {
        std::snprintf(text, sizeof text, "%*.*f us", width, decimals, seconds * 1e6);
    } else {
        // One decimal is taken off here, so decimals needs to be at least 1.
        std::snprintf(text, sizeof text, "%*.*f ns", width, decimals - 1, seconds * 1e9);
    }
    return text;
}

namespace {

// Grows the batch towards a little more than min_seconds; the last try also warms the
// caches and the allocator. One iteration, untried, when no least time is asked for (as
// --quick asks), whose one round then tries it. Returns 0 when a batch went wrong.
std::uint64_t batch_size(const Batch& batch, const Options& options) {
    if (options.min_seconds <= 0) return 1;
    std::uint64_t iterations = 1;
    bool ok = true;
    for (;;) {
        const double seconds = seconds_for(batch, iterations, &ok);
        // 0 can stand for failure because a working count starts at 1 and only grows.
        if (!ok) return 0;
        if (seconds >= options.min_seconds) return iterations;
        // Aims 20% past the least time so the next try is likely to be the last. If 100 iterations
        // took 0.004 s and 0.02 s is wanted, the factor is 0.02 * 1.2 / 0.004 = 6, giving 600.
        const double wanted = seconds > 0 ? options.min_seconds * 1.2 / seconds : 100.0;
        // The lower limit of 2 ensures progress when a try just misses; the upper limit of 100
        // stops a tiny first reading from being trusted too far.
        const double grown = static_cast<double>(iterations) * std::clamp(wanted, 2.0, 100.0);
        iterations = static_cast<std::uint64_t>(grown);
    }
}

}  // namespace

// Sizes every batch first, then runs the timed rounds, and only then touches *timings, so a false
// return leaves the caller's vector as it was.
bool measure_together(const std::vector<Batch>& batches, const Options& options,
                      std::vector<Timing>* timings) {
    std::vector<std::uint64_t> iterations;
    for (const Batch& batch : batches) {
        iterations.push_back(batch_size(batch, options));
        if (iterations.back() == 0) return false;
    }
    // per_iteration, faults and iterations all share the index of batches.
    std::vector<std::vector<double>> per_iteration(batches.size());
    std::vector<std::uint64_t> faults(batches.size(), 0);
    // Goes false at the first failed reading and stays so. The page count is then reported as
    // unknown for every case, not just the one being timed.
    bool faults_known = true;
    for (int round = 0; round < options.repetitions; ++round) {
        // The cases are the inner loop, so a slow spell of the machine falls on neighbouring cases
        // alike instead of on all the repetitions of one.
        for (std::size_t i = 0; i < batches.size(); ++i) {
            bool ok = true;
            std::uint64_t faults_before = 0;
            std::uint64_t faults_after = 0;
            // The call stands left of && so that the count is still read once faults_known is
            // false. A difference built on a failed reading is meaningless, but it is never
            // reported.
            faults_known = page_faults_so_far(&faults_before) && faults_known;
            const double seconds = seconds_for(batches[i], iterations[i], &ok);
            faults_known = page_faults_so_far(&faults_after) && faults_known;
            if (!ok) return false;
            per_iteration[i].push_back(seconds / static_cast<double>(iterations[i]));
            faults[i] += faults_after - faults_before;
        }
    }
    timings->clear();
    for (std::size_t i = 0; i < batches.size(); ++i) {
        std::vector<double>& times = per_iteration[i];
        std::sort(times.begin(), times.end());
        // Each round ran the same number of iterations, so 1000 iterations in 25 rounds make
        // 25000, and 50 faults over them come to 0.002 each.
        const double all_iterations = static_cast<double>(iterations[i]) * options.repetitions;
        const double faults_each =
            faults_known ? static_cast<double>(faults[i]) / all_iterations : -1;
        // After sorting, the front is the fastest batch. With 25 rounds the median is at index 12;
        // an even number of rounds takes the upper middle one.
        timings->push_back({times.front(), times[times.size() / 2], iterations[i], faults_each});
    }
    return true;
}

}  // namespace bench
