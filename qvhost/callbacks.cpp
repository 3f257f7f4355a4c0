// The stand-in host's callback module: qv_getdata, qv_setdata and qv_getver over the module's
// state (callback_state.h), and the control exports qvhost drives it with. Each text
// qv_getdata hands out is overwritten with '#' when the same thread next calls the module, as
// a host may reuse its memory then, so a plugin that reads it after its next host call reads
// garbage. QVCB_GETDATA, QVCB_SETDATA and QVCB_GETVER (1 by default) choose which callbacks it
// exports, so tests can build modules that lack some.
#include "qvhost/callback_state.h"
#include "qvhost/callbacks_control.h"

#ifndef QVCB_GETDATA
#define QVCB_GETDATA 1
#endif
#ifndef QVCB_SETDATA
#define QVCB_SETDATA 1
#endif
#ifndef QVCB_GETVER
#define QVCB_GETVER 1
#endif

using qvhost::callback_state;

extern "C" {

#if QVCB_GETDATA
QVCB_EXPORT const char* QV_STDCALL qv_getdata(const char* key) {
    return callback_state.getdata(key);
}
#endif
#if QVCB_SETDATA
QVCB_EXPORT void QV_STDCALL qv_setdata(const char* line) { callback_state.setdata(line); }
#endif
#if QVCB_GETVER
QVCB_EXPORT std::int32_t QV_STDCALL qv_getver(void) { return callback_state.getver(); }
#endif

QVCB_EXPORT void qvcb_reset(void) { callback_state.reset(); }

QVCB_EXPORT void qvcb_set_version(std::int32_t version) { callback_state.set_version(version); }

QVCB_EXPORT void qvcb_set_item(const char* key, const char* value) {
    callback_state.set_item(key, value);
}

QVCB_EXPORT std::size_t qvcb_line_count(void) { return callback_state.line_count(); }

QVCB_EXPORT const char* qvcb_line(std::size_t index) { return callback_state.line(index); }

QVCB_EXPORT std::size_t qvcb_call_count(void) { return callback_state.call_count(); }

QVCB_EXPORT const char* qvcb_call(std::size_t index) { return callback_state.call(index); }

}  // extern "C"
