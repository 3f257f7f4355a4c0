// The library's start: the first-call flag, and the one choice of how texts are decoded and
// read, which a user may steer.
#include "queldora/startup.h"

#include <algorithm>
#include <cstdlib>

#include "cpu/cpu_features.h"
#include "host/host_table.h"
#include "host/platform.h"
#include "text/text_scans.h"

namespace queldora {

namespace {
constexpr char kPathSetting[] = "QUELDORA_DECODE_PATH";
}  // namespace

DecodePath choose_decode_path(std::string_view name) {
    const DecodePath path = decode_path_choose(name, detect_cpu_features());
    decode_path_use(path);
    // The portable path is a processor's without SSE2, or the choice of a user who rules
    // out vector code: its scans are those any processor can take. Every other path's
    // processor has SSE2.
    use_text_scans(path == DecodePath::portable ? TextScans::any_processor : TextScans::sse2);
    return path;
}

void start_library() {
    first_call.store(true, std::memory_order_relaxed);
    // Room for a path name with blanks or tabs around it, which cmd keeps from "set
    // QUELDORA_DECODE_PATH=sse2 && host"; a longer value is read again into memory of its
    // own. (The C runtime is a DLL this one imports, so the loader has started it already.)
    char value[64];
    std::size_t length = platform_setting(kPathSetting, value, sizeof value);
    const char* text = value;
    char* longer = nullptr;
    if (length >= sizeof value) {
        longer = static_cast<char*>(std::malloc(length + 1));
        // A value that grew in between, or no memory, counts as none.
        const std::size_t again =
            longer != nullptr ? platform_setting(kPathSetting, longer, length + 1) : 0;
        length = again <= length ? again : 0;
        text = longer;
    }
    std::string_view name(text, length);
    name.remove_prefix(std::min(name.find_first_not_of(" \t"), name.size()));
    name.remove_suffix(name.size() - (name.find_last_not_of(" \t") + 1));
    choose_decode_path(name);
    std::free(longer);
}

}  // namespace queldora
