// The decoding paths' kernels, one file each (decode_NAME.cpp), declared from the paths' rows.
// Each decodes from `from` to the end of the job's input.
#pragma once

#include "decode/decode_paths.h"
#include "decode/decode_percent.h"
#include "text/x86.h"  // builds for x86 have every path's kernel; others only the portable one

namespace queldora {
namespace detail {

#define QUELDORA_PATH_KERNEL(name, needs, scans) \
    DecodeResult decode_##name(Cursor from, const Job& job);
QUELDORA_DECODE_PATHS(QUELDORA_PATH_KERNEL)
#undef QUELDORA_PATH_KERNEL

}  // namespace detail
}  // namespace queldora
