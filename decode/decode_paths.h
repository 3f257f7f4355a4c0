// The ways decode_percent_into can run, for tests and benchmarks that try each one.
#pragma once

#include <cstddef>
#include <string_view>

#include "decode/decode_percent.h"

namespace queldora {

// Each path gives exactly the same results; they differ only in the instructions used.
enum class DecodePath {
    portable,  // any processor
    sse2,      // x86 with SSE2
    ssse3,     // x86 with SSSE3
    avx512,    // x86 with AVX-512 VL, BW and VBMI2
};

constexpr DecodePath kDecodePaths[] = {DecodePath::portable, DecodePath::sse2, DecodePath::ssse3,
                                       DecodePath::avx512};

// Whether this build and processor can run path.
bool decode_path_available(DecodePath path);

// The path decode_percent_into takes on this processor: the best one available.
DecodePath decode_path_chosen();

// decode_percent_into on the given path, which must be available.
DecodeResult decode_percent_into_on(DecodePath path, std::string_view input,
                                    std::string_view space_text, char* out, std::size_t out_size);

}  // namespace queldora
