// The benchmark's only call into the decoder's own interface, so that a change there is a
// change here alone.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "decode/decode_paths.h"
#include "decode/decode_percent.h"

namespace bench {

// Puts the decoder on the best path this processor has, as the plugin's start does.
inline void use_best_path() { queldora::decode_path_use(queldora::decode_path_best()); }

// Decodes input, with a blank for each %20, into *out, which grows to the decoder's bound
// the first time it is too small. Returns false on a malformed escape or an impossible size;
// *size is then meaningless.
inline bool decode_ours(std::string_view input, std::vector<char>* out, std::size_t* size) {
    std::size_t bound = 0;
    if (!queldora::decode_bound(input, " ", &bound)) return false;
    if (out->size() < bound) out->resize(bound);
    const queldora::DecodeResult result =
        queldora::decode_percent_into(input, " ", out->data(), out->size());
    *size = result.size;
    return result.status == queldora::DecodeStatus::ok;
}

// What the input called name decodes to, in *decoded, to check the others against. False,
// having said so, when it does not decode.
inline bool expected_decoding(const char* name, std::string_view input, std::string* decoded) {
    std::vector<char> out;
    std::size_t size = 0;
    if (!decode_ours(input, &out, &size)) {
        std::fprintf(stderr, "bench: input %s does not decode\n", name);
        return false;
    }
    decoded->assign(out.data(), size);
    return true;
}

}  // namespace bench
