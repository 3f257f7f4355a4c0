// A silent callback module for benchmarks: two items, no other parameters, and lines only
// counted, so a measured un20 call is the plugin's own work.
#include <cstdint>
#include <cstring>
#include <string>

#include "host/host_api.h"

#if defined(_WIN32)
#define SILENT_EXPORT __declspec(dllexport)
#else
#define SILENT_EXPORT __attribute__((visibility("default")))
#endif

namespace {
const char* input_text = "";
const char* file_name = "";
std::uint64_t lines = 0;
bool capture = false;
std::string captured;
}  // namespace

namespace {
// Whether key is exactly known, NUL included, byte by byte in a loop the compiler unrolls:
// cheaper than the C runtime's strcmp where that is slow, so that the host's own cost stays
// as small as a real host's look-up would be.
template <std::size_t N>
inline bool is(const char* key, const char (&known)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (key[i] != known[i]) return false;
    }
    return true;
}
}  // namespace

extern "C" {

// The keys it knows are told apart by their second byte first, as a hash would.
SILENT_EXPORT const char* QV_STDCALL qv_getdata(const char* key) {
    if (key[0] != '*') return "";
    if (key[1] == 'X') return is(key, "*XVR FILE NAME") ? file_name : "";
    if (key[1] == 'K') return is(key, "*KEY INPUT") ? input_text : "";
    return "";
}

SILENT_EXPORT void QV_STDCALL qv_setdata(const char* line) {
    ++lines;
    if (capture) captured = line;
}

SILENT_EXPORT std::int32_t QV_STDCALL qv_getver(void) { return 20300; }

// The texts the "*KEY INPUT" and "*XVR FILE NAME" items give; the caller keeps them alive.
SILENT_EXPORT void silent_host_set_items(const char* input, const char* name) {
    input_text = input;
    file_name = name;
}

// Keeps a copy of each line from now on (on) or of none (off); returns the last kept.
SILENT_EXPORT const char* silent_host_capture(int on) {
    capture = on != 0;
    return captured.c_str();
}

// The lines received so far.
SILENT_EXPORT std::uint64_t silent_host_line_count(void) { return lines; }
}
