// The table of decoding paths, and the choice among them for a processor.
#include "decode/decode_paths.h"

#include <atomic>

#include "decode/decode_kernels.h"

namespace queldora {
namespace {

struct PathRow {
    const char* name;
    detail::DecodePathFn kernel;
    unsigned needs;  // CpuFeature bits
};

#define QUELDORA_PATH_ROW(name, needs) {#name, detail::decode_##name, needs},
// row() indexes this array by the enumerator's value, so the rows must stand in the order of
// DecodePath's values.
constexpr PathRow kRows[] = {QUELDORA_DECODE_PATHS(QUELDORA_PATH_ROW)};
#undef QUELDORA_PATH_ROW

const PathRow& row(DecodePath path) { return kRows[static_cast<int>(path)]; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

namespace detail {
// Constant-initialised, so a decode that runs during another file's static initialisation already
// finds a valid kernel here.
std::atomic<DecodePathFn> chosen_path{decode_portable};
}  // namespace detail

bool decode_path_available_on(const CpuFeatures& cpu, DecodePath path) {
    return cpu.has(row(path).needs);
}

DecodePath decode_path_best_on(const CpuFeatures& cpu) {
    DecodePath best = DecodePath::portable;
    for (const DecodePath path : kDecodePaths) {
        // A later match replaces an earlier one, so kDecodePaths must run from the least to the
        // most preferred path.
        if (decode_path_available_on(cpu, path)) best = path;
    }
    return best;
}

bool decode_path_available(DecodePath path) {
    return decode_path_available_on(detect_cpu_features(), path);
}

DecodePath decode_path_best() { return decode_path_best_on(detect_cpu_features()); }

const char* decode_path_name(DecodePath path) { return row(path).name; }

// Ignores ASCII case in name only, so the table's names must be lower case: "AVX2" matches avx2.
// *path is left alone when nothing matches.
bool decode_path_named(std::string_view name, DecodePath* path) {
    for (const DecodePath candidate : kDecodePaths) {
        const std::string_view wanted = decode_path_name(candidate);
        // Equal lengths rule out a mere prefix and keep wanted[i] in range below.
        if (name.size() != wanted.size()) continue;
        std::size_t i = 0;
        while (i < name.size() && ascii_lower(name[i]) == wanted[i]) ++i;
        if (i == name.size()) {
            *path = candidate;
            return true;
        }
    }
    return false;
}

DecodePath decode_path_choose(std::string_view name, const CpuFeatures& cpu) {
    DecodePath path = DecodePath::portable;
    // An unknown name and a path this processor lacks both fall through to the best one.
    if (decode_path_named(name, &path) && decode_path_available_on(cpu, path)) return path;
    return decode_path_best_on(cpu);
}

// Does not check the processor: the caller must pass an available path, or its kernel may hit an
// illegal instruction.
void decode_path_use(DecodePath path) {
    // Relaxed is enough, as the pointer publishes no other data.
    detail::chosen_path.store(row(path).kernel, std::memory_order_relaxed);
}

DecodePath decode_path_in_use() {
    const detail::DecodePathFn kernel = detail::chosen_path.load(std::memory_order_relaxed);
    for (const DecodePath path : kDecodePaths) {
        if (row(path).kernel == kernel) return path;
    }
    return DecodePath::portable;
}

// Runs path's kernel for this call alone, leaving chosen_path as it is; here too path must be
// available.
DecodeResult decode_percent_into_on(DecodePath path, std::string_view input,
                                    std::string_view space_text, char* out, std::size_t out_size) {
    return detail::decode_on_kernel(row(path).kernel, input, space_text, out, out_size);
}

}  // namespace queldora
