// A silent callback module for benchmarks: two items, no other parameters, and lines only
// counted, so a measured un20 call is the plugin's own work. Watched, for the checks before
// any timing, it also logs each call and takes its texts back as the next call comes.
#include <cstdint>
#include <cstring>
#include <deque>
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

bool watching = false;
std::string transcript;
std::string last_line;
// The texts handed out while watched, the n-th of a watch in the n-th slot: memory of the
// host's own that stays valid until the next watch. Slots keep their room from one watch to
// the next, so that watching a long text's call takes no fresh memory each time.
std::deque<std::string> handed;
std::size_t handed_count = 0;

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

// The keys it knows are told apart by their second byte first, as a hash would.
inline const char* value_of(const char* key) {
    if (key[0] != '*') return "";
    if (key[1] == 'X') return is(key, "*XVR FILE NAME") ? file_name : "";
    if (key[1] == 'K') return is(key, "*KEY INPUT") ? input_text : "";
    return "";
}

// A watched host call begins: the text handed out last is overwritten, as a host may
// reuse its memory once the plugin calls again, so a plugin that still reads it reads '#'.
void take_back_last_text() {
    if (handed_count != 0) {
        std::string& last = handed[handed_count - 1];
        last.assign(last.size(), '#');
    }
}

__attribute__((noinline)) const char* watched_getdata(const char* key) {
    take_back_last_text();
    transcript += "getdata ";
    transcript += key;
    transcript += '\n';
    if (handed_count == handed.size()) handed.emplace_back();
    std::string& text = handed[handed_count++];
    text = value_of(key);
    return text.c_str();
}

__attribute__((noinline)) void watched_setdata(const char* line) {
    take_back_last_text();
    transcript += "setdata\n";
    last_line = line;
}
}  // namespace

extern "C" {

SILENT_EXPORT const char* QV_STDCALL qv_getdata(const char* key) {
    if (watching) return watched_getdata(key);
    return value_of(key);
}

SILENT_EXPORT void QV_STDCALL qv_setdata(const char* line) {
    ++lines;
    if (watching) watched_setdata(line);
}

SILENT_EXPORT std::int32_t QV_STDCALL qv_getver(void) { return 20300; }

// The texts the "*KEY INPUT" and "*XVR FILE NAME" items give; the caller keeps them alive.
SILENT_EXPORT void silent_host_set_items(const char* input, const char* name) {
    input_text = input;
    file_name = name;
}

// Starts watching (on), with an empty transcript, or ends it.
SILENT_EXPORT void silent_host_watch(int on) {
    watching = on != 0;
    if (watching) {
        transcript.clear();
        last_line.clear();
        handed_count = 0;
    }
}

// The watched calls so far, a line each: "getdata KEY" or "setdata".
SILENT_EXPORT const char* silent_host_transcript(void) { return transcript.c_str(); }

// The last line received while watched, valid until the next watch begins.
SILENT_EXPORT const char* silent_host_last_line(void) { return last_line.c_str(); }

// The lines received so far.
SILENT_EXPORT std::uint64_t silent_host_line_count(void) { return lines; }
}
