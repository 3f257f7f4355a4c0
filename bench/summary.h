// The benchmark's summary: GB/s per input and implementation, and the ratios that matter.
#pragma once

#include <string>
#include <vector>

#include "bench/harness.h"
#include "bench/inputs.h"

namespace bench {

struct Column {
    const char* name;  // the implementation's short name, as in the case names
    const char* what;  // what it times, for the legend
    bool peer;         // a decoder the ratios compare against
};

struct Result {
    std::string input;
    std::string column;
    Timing timing;
};

// The short names of the two un20 columns and the decoder's.
extern const char* const kUn20ByName;
extern const char* const kUn20ByInput;
extern const char* const kDecodeInto;
extern const char* const kMemcpy;

// Prints the table for target: a row per input, a column per implementation, then the
// ratios of un20's slower way and of the decoder alone to the best peer, and the legend.
void print_summary(const char* target, const std::vector<Input>& inputs,
                   const std::vector<Column>& columns, const std::vector<Result>& results);

// Writes GB/s as CSV, a row per input and a column per implementation, for plotting.
// Returns false when the file can't be written.
bool write_csv(const std::string& path, const std::vector<Input>& inputs,
               const std::vector<Column>& columns, const std::vector<Result>& results);

}  // namespace bench
