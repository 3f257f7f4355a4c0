// The library's start: the first-call flag, and the decoding path a user may pick.
#include "queldora/startup.h"

#include "decode/decode_paths.h"
#include "host/host_table.h"
#include "host/platform.h"

namespace queldora {

void start_library() {
    first_call.store(true, std::memory_order_relaxed);
    // Room for the longest path name and then some: a longer value names no path.
    char name[16];
    const std::size_t length = platform_setting("QUELDORA_DECODE_PATH", name, sizeof name);
    decode_path_select(std::string_view(name, length));
}

}  // namespace queldora
