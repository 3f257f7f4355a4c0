// What the benchmark times and what each timing gave, as the summaries read them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bench/harness/harness.h"
#include "bench/harness/inputs.h"

namespace bench {

// What an implementation is to the ratios.
enum class Role {
    peer,   // another implementation, which ours is measured against
    floor,  // the least a whole call can cost: the floor plugin, or memcpy for a decoder
    ours,   // the plugin's own code
    other,  // shown beside the rest, counted in no ratio
};

struct Column {
    std::string name;  // the short name, as in case names and the CSV
    std::string what;  // what it times, for the legend
    Role role;
};

// The kind of a case on the decoders alone.
extern const char* const kDecoderKind;

// One timed case: an implementation on an input, as the decoder alone (kind kDecoderKind)
// or as a whole un20 call taking the text one way (kind by_name or by_input). Its batch
// does `iterations` runs on text; text outlives it.
struct Case {
    std::string kind;
    Column column;
    std::function<Batch(const std::string& text)> batch;
};

struct Result {
    std::string input;
    std::string kind;
    std::string column;
    Timing timing;
};

// The timing of column's case of that kind on input, or null when it did not run.
const Timing* find_timing(const std::vector<Result>& results, const Input& input,
                          const std::string& kind, const std::string& column);

// Seconds per run of that case's fastest batch, or 0 when it did not run.
double best_seconds(const std::vector<Result>& results, const Input& input, const std::string& kind,
                    const std::string& column);

// GB/s of input (10^9 bytes per second) at `seconds` a run; 0 for 0.
double gb_per_second(const Input& input, double seconds);

// Whether any case ran on input.
bool ran_on(const std::vector<Result>& results, const Input& input);

}  // namespace bench
