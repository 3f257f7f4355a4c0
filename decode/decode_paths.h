// The ways decode_percent_into can run, one row each: for the library's start, which chooses
// one, for tests and benchmarks that try each one, and for a user who needs to rule one out.
#pragma once

#include <cstddef>
#include <string_view>

#include "cpu/cpu_features.h"
#include "decode/decode_percent.h"

// Every path, from the one any processor can run to the fastest: its name (its kernel is
// decode_NAME, in decode_NAME.cpp) and the processor's features it needs. Each gives exactly
// the same results; they differ only in the instructions used. Everything else about the
// paths is drawn from these rows.
#define QUELDORA_DECODE_PATHS(ROW)             \
    ROW(portable, 0u)                          \
    ROW(sse2, kCpuSse2)                        \
    ROW(ssse3, kCpuSse2 | kCpuSsse3)           \
    ROW(avx2, kCpuSse2 | kCpuSsse3 | kCpuAvx2) \
    ROW(avx512, kCpuSse2 | kCpuSsse3 | kCpuAvx512)

namespace queldora {

#define QUELDORA_PATH_ENUM(name, needs) name,
enum class DecodePath { QUELDORA_DECODE_PATHS(QUELDORA_PATH_ENUM) };
#undef QUELDORA_PATH_ENUM

#define QUELDORA_PATH_LIST(name, needs) DecodePath::name,
// Every path, in the rows' order.
constexpr DecodePath kDecodePaths[] = {QUELDORA_DECODE_PATHS(QUELDORA_PATH_LIST)};
#undef QUELDORA_PATH_LIST

// Whether a processor with these features can run path.
bool decode_path_available_on(const CpuFeatures& cpu, DecodePath path);

// The fastest path a processor with these features can run.
DecodePath decode_path_best_on(const CpuFeatures& cpu);

// Whether this processor can run path.
bool decode_path_available(DecodePath path);

// The fastest path this processor can run.
DecodePath decode_path_best();

// The path's name, as its row gives it: "portable", "sse2" and so on.
const char* decode_path_name(DecodePath path);

// The path named `name`, in any case of ASCII letters, in *path. False for any other text.
bool decode_path_named(std::string_view name, DecodePath* path);

// The path `name` names when a processor with these features can run it, else the best one
// it can (for any other name, an empty one included).
DecodePath decode_path_choose(std::string_view name, const CpuFeatures& cpu);

// Makes decode_percent_into decode on path, which this processor must be able to run. Until
// it is called, the decoder is on the portable path. Meant for the library's start, before
// any decoding; a decoding under way when it runs finishes on the path it began on.
void decode_path_use(DecodePath path);

// The path decode_percent_into decodes on now.
DecodePath decode_path_in_use();

// decode_percent_into on the given path, which must be available.
DecodeResult decode_percent_into_on(DecodePath path, std::string_view input,
                                    std::string_view space_text, char* out, std::size_t out_size);

}  // namespace queldora
