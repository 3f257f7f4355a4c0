// The decoding paths' kernels, one file each (decode_NAME.cpp), which the table of paths
// (decode_paths.h) names. Each decodes from `from` to the end of the job's input; the vector
// ones hand an input too short for their vectors to the portable one.
#pragma once

#include "decode/decode_percent.h"

namespace queldora {
namespace detail {

DecodeResult decode_portable(Cursor from, const Job& job);
DecodeResult decode_sse2(Cursor from, const Job& job);
DecodeResult decode_ssse3(Cursor from, const Job& job);
DecodeResult decode_avx2(Cursor from, const Job& job);
DecodeResult decode_avx512(Cursor from, const Job& job);

}  // namespace detail
}  // namespace queldora
