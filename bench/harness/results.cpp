// Looking up the benchmark's results.
#include "bench/harness/results.h"

#include <algorithm>

namespace bench {

// Searches the list of results by input, kind and column, and turns what it finds into seconds and
// speeds. A missing case passes along as null, then as 0 seconds, then as 0 GB/s.
const char* const kDecoderKind = "decoder";

const Timing* find_timing(const std::vector<Result>& results, const Input& input,
                          const std::string& kind, const std::string& column) {
    // The first match wins, and the returned pointer is into results, valid only while that vector
    // is left unchanged.
    for (const Result& result : results) {
        if (result.input == input.name && result.kind == kind && result.column == column) {
            return &result.timing;
        }
    }
    return nullptr;
}

double best_seconds(const std::vector<Result>& results, const Input& input, const std::string& kind,
                    const std::string& column) {
    const Timing* const timing = find_timing(results, input, kind, column);
    return timing != nullptr ? timing->best : 0;
}

double gb_per_second(const Input& input, double seconds) {
    // 29 bytes in 10 ns give 2.9 GB/s; the test avoids dividing by 0.
    return seconds > 0 ? static_cast<double>(input.text.size()) / seconds / 1e9 : 0;
}

bool ran_on(const std::vector<Result>& results, const Input& input) {
    return std::any_of(results.begin(), results.end(),
                       [&input](const Result& result) { return result.input == input.name; });
}

}  // namespace bench
