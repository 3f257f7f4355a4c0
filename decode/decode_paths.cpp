// The table of decoding paths, and the choice among them for this processor.
#include "decode/decode_paths.h"

#include <atomic>

#include "decode/cpu_features.h"
#include "decode/decode_kernels.h"

namespace queldora {
namespace {

// Expands the path rows into a constant table indexed by DecodePath, so the enum and the table
// share one order. Selection matches a name against the rows, checks the row's needs against the
// detected processor features, and publishes the row's kernel in chosen_path, which
// decode_percent_into loads on each call. decode_percent_into_on bypasses that pointer and runs
// the given row's kernel directly.
struct PathRow {
    const char* name;
    detail::DecodePathFn kernel;
    unsigned needs;  // CpuNeeds bits
    TextScans scans;
};

#if defined(QUELDORA_X86)
#define QUELDORA_KERNEL(name) detail::decode_##name
#else
// Other processors build only the portable kernel, and have none of the features the rest
// need; it stands in for them.
#define QUELDORA_KERNEL(name) detail::decode_portable
#endif

#define QUELDORA_PATH_ROW(name, needs, scans) {#name, QUELDORA_KERNEL(name), needs, scans},
constexpr PathRow kRows[] = {QUELDORA_DECODE_PATHS(QUELDORA_PATH_ROW)};
#undef QUELDORA_PATH_ROW

const PathRow& row(DecodePath path) { return kRows[static_cast<int>(path)]; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

inline DecodeResult run(detail::DecodePathFn kernel, std::string_view input,
                        std::string_view space_text, char* out, std::size_t out_size) {
    // The kernels count on the output written plus the input left fitting in the output; this
    // check makes that true at the start.
    if (out_size < input.size()) return DecodeResult{DecodeStatus::no_room, 0, {}};
    const detail::Job job{input.data() + input.size(), out, out + out_size, space_text};
    return kernel(detail::Cursor{input.data(), out}, job);
}

}  // namespace

namespace detail {
// Constant-initialized, so decoding from another file's static initializer already finds a kernel
// here.
std::atomic<DecodePathFn> chosen_path{decode_portable};
}  // namespace detail

bool decode_path_available_on(const CpuFeatures& cpu, DecodePath path) {
    return has_features(cpu, row(path).needs);
}

DecodePath decode_path_best_on(const CpuFeatures& cpu) {
    DecodePath best = DecodePath::portable;
    for (const DecodePath path : kDecodePaths) {
        // A later row replaces an earlier one, so row order is the ranking. The loop can't stop at
        // the first unavailable path: avx512 doesn't list AVX2 among its needs.
        if (decode_path_available_on(cpu, path)) best = path;
    }
    return best;
}

bool decode_path_available(DecodePath path) {
    return decode_path_available_on(detect_cpu_features(), path);
}

DecodePath decode_path_best() { return decode_path_best_on(detect_cpu_features()); }

const char* decode_path_name(DecodePath path) { return row(path).name; }

bool decode_path_named(std::string_view name, DecodePath* path) {
    for (const DecodePath candidate : kDecodePaths) {
        const std::string_view wanted = decode_path_name(candidate);
        if (name.size() != wanted.size()) continue;
        // Only the caller's text is lowered, so "SSE2" finds sse2; a row name holding a capital
        // would never match.
        std::size_t i = 0;
        while (i < name.size() && ascii_lower(name[i]) == wanted[i]) ++i;
        if (i == name.size()) {
            *path = candidate;
            return true;
        }
    }
    return false;
}

DecodePath decode_path_select(std::string_view name) {
    const CpuFeatures cpu = detect_cpu_features();
    DecodePath path = DecodePath::portable;
    if (!decode_path_named(name, &path) || !decode_path_available_on(cpu, path)) {
        path = decode_path_best_on(cpu);
    }
    // Relaxed order is enough: the pointer names a function, and no other write has to become
    // visible before it.
    detail::chosen_path.store(row(path).kernel, std::memory_order_relaxed);
    use_text_scans(row(path).scans);
    return path;
}

DecodePath decode_path_in_use() {
    const detail::DecodePathFn kernel = detail::chosen_path.load(std::memory_order_relaxed);
    DecodePath in_use = DecodePath::portable;
    for (const DecodePath path : kDecodePaths) {
        if (row(path).kernel == kernel) in_use = path;
    }
    return in_use;
}

DecodeResult decode_percent_into_on(DecodePath path, std::string_view input,
                                    std::string_view space_text, char* out, std::size_t out_size) {
    return run(row(path).kernel, input, space_text, out, out_size);
}

}  // namespace queldora
