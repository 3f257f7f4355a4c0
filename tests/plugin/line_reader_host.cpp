// A host module for lines too long to copy: qv_getdata hands out the items a test gave it, as
// they lie in the test's own memory, and qv_setdata hands each line to the test's reader
// while the line is still the plugin's, keeping nothing of it. Its control (C linkage, cdecl)
// is line_reader_host_set.
#include <cstdint>
#include <cstring>

#include "host/host_api.h"
#include "qvhost/callbacks_control.h"

namespace {

// The reader each line goes to, as qv_setdata gets it.
typedef void (*LineReader)(const char* line);

const char* text_key = nullptr;
const char* text = nullptr;
const char* space = nullptr;
LineReader reader = nullptr;

}  // namespace

extern "C" {

// From now on qv_getdata gives `input` for `input_key`, `space_text` for "*KEY SPACE" and null
// for any other key (the texts stay the caller's, and must last as long as they are asked
// for), and each line goes to line_reader.
QVCB_EXPORT void line_reader_host_set(const char* input_key, const char* input,
                                      const char* space_text, LineReader line_reader) {
    text_key = input_key;
    text = input;
    space = space_text;
    reader = line_reader;
}

QVCB_EXPORT const char* QV_STDCALL qv_getdata(const char* key) {
    if (text_key != nullptr && std::strcmp(key, text_key) == 0) return text;
    return std::strcmp(key, "*KEY SPACE") == 0 ? space : nullptr;
}

QVCB_EXPORT void QV_STDCALL qv_setdata(const char* line) {
    if (reader != nullptr) reader(line);
}

QVCB_EXPORT std::int32_t QV_STDCALL qv_getver(void) { return 20300; }

}  // extern "C"
