// A silent callback module for benchmarks: one file name item, no parameters, nothing
// recorded, so a measured un20 call is the plugin's own work.
#include <cstdint>
#include <cstring>
#include <string>

#include "host/host_api.h"

#define SILENT_EXPORT __attribute__((visibility("default")))

namespace {
const char* file_name = "";
bool capture = false;
std::string captured;
}  // namespace

extern "C" {

// The one key it knows is told apart by its second byte first, as a hash would.
SILENT_EXPORT const char* qv_getdata(const char* key) {
    const bool known = key[0] != '\0' && key[1] == 'X' && std::strcmp(key, "*XVR FILE NAME") == 0;
    return known ? file_name : "";
}

SILENT_EXPORT void qv_setdata(const char* line) {
    if (capture) captured = line;
}

SILENT_EXPORT std::int32_t qv_getver(void) { return 20300; }

// The text un20 will decode; the caller keeps it alive.
SILENT_EXPORT void silent_host_set_file_name(const char* text) { file_name = text; }

// Keeps a copy of each line from now on (on) or of none (off); returns the last kept.
SILENT_EXPORT const char* silent_host_capture(int on) {
    capture = on != 0;
    return captured.c_str();
}
}
