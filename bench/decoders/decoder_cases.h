// The decoders timed alone, with no host: decode_percent_into beside the peer decoders and
// memcpy, the decoders' own figures.
#pragma once

#include <vector>

#include "bench/decoders/implementations.h"
#include "bench/harness/inputs.h"
#include "bench/harness/results.h"

namespace bench {

struct Decoders {
    MemcpyCopy copy;
    OurDecoder ours;
    ByteLoop byte_loop;
    BoostUrl boost_url;
#if defined(QUELDORA_BENCH_CURL)
    CurlUnescape curl;
#endif
};

// Whether every decoder could start; false, with the reason in *error, when one can't.
bool decoders_ready(const Decoders& decoders, std::string* error);

// The cases of kind kDecoderKind, one per decoder.
std::vector<Case> decoder_cases(Decoders* decoders);

// Whether every decoder gives the bytes decode_percent_into gives (memcpy: the input itself)
// on every input; prints which does not.
bool decoders_agree(const std::vector<Input>& inputs, Decoders* decoders);

}  // namespace bench
