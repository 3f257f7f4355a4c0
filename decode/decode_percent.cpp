// Percent-escape decoding: the output bound, and the choice of path for this processor.
#include "decode/decode_percent.h"

#include <atomic>
#include <cstring>

#include "decode/cpu_features.h"
#include "decode/decode_paths.h"
#include "decode/decode_steps.h"

namespace queldora {
namespace {

detail::DecodePathFn path_function(DecodePath path) {
    switch (path) {
#if defined(QUELDORA_X86)
        case DecodePath::sse2:
            return detail::decode_sse2;
        case DecodePath::ssse3:
            return detail::decode_ssse3;
        case DecodePath::avx2:
            return detail::decode_avx2;
        case DecodePath::avx512:
            return detail::decode_avx512;
#endif
        default:
            return detail::decode_portable;
    }
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Whether a processor with these features can run path.
bool available_on(const CpuFeatures& cpu, DecodePath path) {
#if defined(QUELDORA_X86)
    switch (path) {
        case DecodePath::portable:
            return true;
        case DecodePath::sse2:
            return cpu.sse2;
        case DecodePath::ssse3:
            return cpu.sse2 && cpu.ssse3;
        case DecodePath::avx2:
            return cpu.sse2 && cpu.ssse3 && cpu.avx2;
        case DecodePath::avx512:
            return cpu.sse2 && cpu.ssse3 && cpu.avx512;
    }
    return false;
#else
    static_cast<void>(cpu);
    return path == DecodePath::portable;
#endif
}

// The fastest path a processor with these features can run.
DecodePath best_on(const CpuFeatures& cpu) {
    DecodePath best = DecodePath::portable;
    for (const DecodePath path : kDecodePaths) {
        if (available_on(cpu, path)) best = path;
    }
    return best;
}

inline DecodeResult run(detail::DecodePathFn function, std::string_view input,
                        std::string_view space_text, char* out, std::size_t out_size) {
    if (out_size < input.size()) return DecodeResult{DecodeStatus::no_room, 0, {}};
    const detail::Job job{input.data() + input.size(), out, out + out_size, space_text};
    return function(detail::Cursor{input.data(), out}, job);
}

}  // namespace

bool decode_bound_growing(std::string_view input, std::string_view space_text, std::size_t* bound) {
    if (space_text.size() <= 3) {
        *bound = input.size();
        return true;
    }
    // Each "%20" in the input is at most one escape that grows the text.
    std::size_t spaces = 0;
    const char* p = input.data();
    const char* const end = p + input.size();
    while (p < end) {
        const void* hit = std::memchr(p, '%', static_cast<std::size_t>(end - p));
        if (hit == nullptr) break;
        p = static_cast<const char*>(hit);
        if (end - p >= 3 && p[1] == '2' && p[2] == '0') {
            ++spaces;
            p += 3;
        } else {
            ++p;
        }
    }
    const std::size_t growth = space_text.size() - 3;
    const std::size_t limit = static_cast<std::size_t>(-1);
    if (spaces != 0 && growth > (limit - input.size()) / spaces) return false;
    *bound = input.size() + spaces * growth;
    return true;
}

namespace detail {

std::atomic<DecodePathFn> chosen_path{nullptr};

DecodeResult decode_first_or_refuse(std::string_view input, std::string_view space_text, char* out,
                                    std::size_t out_size) {
    DecodePathFn function = chosen_path.load(std::memory_order_relaxed);
    if (function == nullptr) {
        function = path_function(decode_path_chosen());
        chosen_path.store(function, std::memory_order_relaxed);
    }
    return run(function, input, space_text, out, out_size);
}

}  // namespace detail

bool decode_path_available(DecodePath path) { return available_on(detect_cpu_features(), path); }

DecodePath decode_path_chosen() { return best_on(detect_cpu_features()); }

const char* decode_path_name(DecodePath path) {
    switch (path) {
        case DecodePath::sse2:
            return "sse2";
        case DecodePath::ssse3:
            return "ssse3";
        case DecodePath::avx2:
            return "avx2";
        case DecodePath::avx512:
            return "avx512";
        default:
            return "portable";
    }
}

bool decode_path_named(std::string_view name, DecodePath* path) {
    for (const DecodePath candidate : kDecodePaths) {
        const std::string_view wanted = decode_path_name(candidate);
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

DecodePath decode_path_select(std::string_view name) {
    const CpuFeatures cpu = detect_cpu_features();
    DecodePath path = DecodePath::portable;
    if (!decode_path_named(name, &path) || !available_on(cpu, path)) path = best_on(cpu);
    detail::chosen_path.store(path_function(path), std::memory_order_relaxed);
    return path;
}

DecodePath decode_path_in_use() {
    const detail::DecodePathFn function = detail::chosen_path.load(std::memory_order_relaxed);
    if (function == nullptr) return decode_path_chosen();
    for (const DecodePath path : kDecodePaths) {
        if (path_function(path) == function) return path;
    }
    return DecodePath::portable;
}

DecodeResult decode_percent_into_on(DecodePath path, std::string_view input,
                                    std::string_view space_text, char* out, std::size_t out_size) {
    return run(path_function(path), input, space_text, out, out_size);
}

}  // namespace queldora
