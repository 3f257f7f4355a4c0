// The whole calls' summary: un20 of each plugin against the peer plugins and the floor.
#pragma once

#include <string>
#include <vector>

#include "bench/harness/inputs.h"
#include "bench/harness/results.h"

namespace bench {

// The whole calls' tables for target, one per input: a row per plugin, and for each way in
// its time per call, GB/s, page faults per call and its time against the best peer's and
// the floor's; then the legend.
void print_call_summary(const char* target, const std::vector<Input>& inputs,
                        const std::vector<Column>& columns, const std::vector<Result>& results);

// Writes the whole calls' GB/s as CSV for plotting: a row per input and way, a column per
// plugin. Returns false when the file can't be written.
bool write_call_csv(const std::string& path, const std::vector<Input>& inputs,
                    const std::vector<Column>& columns, const std::vector<Result>& results);

}  // namespace bench
