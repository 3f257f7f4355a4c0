// The library's start: the first-call flag, and the decoding path a user may pick, with
// its text scans.
#include "queldora/startup.h"

#include <algorithm>
#include <string_view>

#include "decode/decode_paths.h"
#include "host/host_table.h"
#include "host/host_text.h"
#include "host/platform.h"

namespace queldora {

void start_library() {
    first_call.store(true, std::memory_order_relaxed);
    // Room for a path name with blanks or tabs around it, which cmd keeps from "set
    // QUELDORA_DECODE_PATH=sse2 && host": a longer value names no path.
    char value[64];
    std::string_view name(value, platform_setting("QUELDORA_DECODE_PATH", value, sizeof value));
    name.remove_prefix(std::min(name.find_first_not_of(" \t"), name.size()));
    name.remove_suffix(name.size() - (name.find_last_not_of(" \t") + 1));
    use_text_scans(decode_path_scans(decode_path_select(name)));
}

}  // namespace queldora
