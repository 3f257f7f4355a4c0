// A small timing harness shared by the native and the Windows benchmark: a case runs in ever
// larger batches until one takes long enough, then that batch is timed several times over,
// taking turns with the other cases on the same input.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Options {
    double min_seconds = 0.02;  // the least time one timed batch takes
    int repetitions = 25;       // timed rounds: one batch of each case per round
    std::string filter;         // run only the cases whose "input/kind/implementation" holds this
    std::string csv_file;       // where to write the whole calls' speeds, if anywhere
};

// Reads --quick, --min-time=SECONDS, --repetitions=N, --filter=TEXT and --csv=FILE into
// *options. Returns false, with the reason in *error, on anything else or a bad value.
bool parse_options(int argc, char** argv, Options* options, std::string* error);

// The usage text for the options above.
const char* options_help();

// seconds in ms, us or ns, whichever suits, `width` characters wide before the unit, with
// `decimals` decimals (one fewer in ns).
std::string time_text(double seconds, int width, int decimals);

// Does the measured work `iterations` times; returns false when it went wrong.
using Batch = std::function<bool(std::uint64_t iterations)>;

struct Timing {
    double best = 0;               // seconds per iteration in the fastest timed batch
    double median = 0;             // seconds per iteration, the median of the timed batches
    std::uint64_t iterations = 0;  // iterations in each timed batch
    double faults = -1;            // page faults per iteration over the timed batches; -1: unknown
};

// Times each of batches as the options say, in rounds: each round times one batch of every
// case in turn, so that all of them meet the same noise of a shared machine, and each
// case's fastest batch stands for it; the process's page faults are counted around each
// timed batch, outside its time. Writes one Timing per batch to *timings. Returns false when
// a batch reported that it went wrong.
bool measure_together(const std::vector<Batch>& batches, const Options& options,
                      std::vector<Timing>* timings);

// Makes the compiler assume that what p points to is read here and that any memory may
// have been written, so work whose output nothing reads is still done.
inline void keep(const void* p) { asm volatile("" : : "g"(p) : "memory"); }

}  // namespace bench
