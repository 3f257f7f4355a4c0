// The decoders' summary: decode_percent_into alone beside the peer decoders and memcpy.
#pragma once

#include <vector>

#include "bench/harness/inputs.h"
#include "bench/harness/results.h"

namespace bench {

// The decoders' table for target: a row per input, GB/s per decoder, and the ratio of ours
// to the best peer decoder; on plain text, ours against memcpy; then the legend.
void print_decoder_summary(const char* target, const std::vector<Input>& inputs,
                           const std::vector<Column>& columns, const std::vector<Result>& results);

}  // namespace bench
