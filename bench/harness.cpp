// The timing harness: option parsing, batch sizing and the timed repetitions.
#include "bench/harness.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {
namespace {

// The value of "--name=value" in arg, or null when arg is not that option.
const char* value_of(const char* arg, const char* name) {
    // Compares the name first, so arg is known to hold at least size characters and arg[size] is
    // at worst its closing NUL. For "--min-time=0.5" and "--min-time", size is 10, arg[10] is '='
    // and "0.5" comes back; "--min-timer=1" has 'r' there and is not taken.
    const std::size_t size = std::strlen(name);
    if (std::strncmp(arg, name, size) != 0 || arg[size] != '=') return nullptr;
    return arg + size + 1;
}

// The batch's verdict goes out through ok and the time is returned even for a failed batch, so
// callers look at ok before using the seconds. steady_clock is used because it never steps back
// when the system time is set.
double seconds_for(const Batch& batch, std::uint64_t iterations, bool* ok) {
    const auto start = std::chrono::steady_clock::now();
    *ok = batch(iterations);
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(stop - start).count();
}

}  // namespace

// Works from left to right, so a repeated option's last value wins. After a false return, the
// options read before the bad one are already stored.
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
            // end == value catches an empty or non-numeric value, and *end catches trailing text
            // such as "0.5s". The negated comparison turns away NaN as well as negative numbers.
            if (end == value || *end != '\0' || !(options->min_seconds >= 0)) {
                *error = std::string("bad --min-time: ") + value;
                return false;
            }
        } else if ((value = value_of(arg, "--repetitions")) != nullptr) {
            const long n = std::strtol(value, &end, 10);
            // The range is checked on the long, before the cast to int. At least one repetition is
            // needed because measure takes the front of its list of times.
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
           "  --min-time=SECONDS  the least time of each timed batch (default 0.1)\n"
           "  --repetitions=N     timed batches per case; the best one counts (default 5)\n"
           "  --filter=TEXT       only the cases whose input/implementation holds TEXT\n"
           "  --csv=FILE          also write the speeds, GB/s per input and implementation\n";
}

bool measure(const Batch& batch, const Options& options, Timing* timing) {
    // Each untimed try grows the batch towards a little more than min_seconds; the last
    // try also warms the caches and the allocator.
    std::uint64_t iterations = 1;
    bool ok = true;
    for (;;) {
        const double seconds = seconds_for(batch, iterations, &ok);
        if (!ok) return false;
        // With min_seconds at 0, as --quick sets it, the first try already passes and the batch
        // stays at one iteration.
        if (seconds >= options.min_seconds) break;
        // If 1000 iterations took 0.02 s and 0.1 s is wanted, this is 0.1 * 1.2 / 0.02 = 6, so the
        // next try does 6000. A time too short for the clock to see gives the full factor of 100.
        const double wanted = seconds > 0 ? options.min_seconds * 1.2 / seconds : 100.0;
        // Growing at least twofold keeps the loop moving towards its end; at most a hundredfold
        // keeps one very short, imprecise reading from making a huge batch.
        const double grown = static_cast<double>(iterations) * std::clamp(wanted, 2.0, 100.0);
        iterations = static_cast<std::uint64_t>(grown);
    }
    std::vector<double> per_iteration;
    for (int i = 0; i < options.repetitions; ++i) {
        const double seconds = seconds_for(batch, iterations, &ok);
        if (!ok) return false;
        per_iteration.push_back(seconds / static_cast<double>(iterations));
    }
    std::sort(per_iteration.begin(), per_iteration.end());
    timing->best = per_iteration.front();
    // Five repetitions give index 2, the middle one; an even number gives the upper of the two
    // middle times.
    timing->median = per_iteration[per_iteration.size() / 2];
    timing->iterations = iterations;
    return true;
}

}  // namespace bench
