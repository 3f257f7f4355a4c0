// The ways decode_percent_into can run: for tests and benchmarks that try each one, and for
// a user who needs to rule one out.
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
    avx2,      // x86 with AVX2
    avx512,    // x86 with AVX-512 VL, BW and VBMI2
};

// Every path, from the one any processor can run to the fastest.
constexpr DecodePath kDecodePaths[] = {DecodePath::portable, DecodePath::sse2, DecodePath::ssse3,
                                       DecodePath::avx2, DecodePath::avx512};

// Whether this build and processor can run path.
bool decode_path_available(DecodePath path);

// The path decode_percent_into takes on this processor: the best one available.
DecodePath decode_path_chosen();

// The path's name: "portable", "sse2", "ssse3", "avx2" or "avx512".
const char* decode_path_name(DecodePath path);

// The path named `name`, in any case of ASCII letters, in *path. False for any other text.
bool decode_path_named(std::string_view name, DecodePath* path);

// Makes decode_percent_into decode on the path `name` names when this processor can run it,
// else on the best one it can (any unknown name, an empty one included). Returns the path
// now in use. Meant for the library's start, before any decoding; a decoding under way
// when it runs finishes on the path it began on.
DecodePath decode_path_select(std::string_view name);

// The path decode_percent_into decodes on now: the one selected, or else the one its first
// decoding chooses (or chose).
DecodePath decode_path_in_use();

// decode_percent_into on the given path, which must be available.
DecodeResult decode_percent_into_on(DecodePath path, std::string_view input,
                                    std::string_view space_text, char* out, std::size_t out_size);

}  // namespace queldora
