// The host's side of the boundary: the calling convention and the three callbacks it exports.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define QV_STDCALL __stdcall
#else
#define QV_STDCALL
#endif

extern "C" {
// Returns the text of the data item named by key, or null; the text stays the host's.
typedef const char*(QV_STDCALL* qv_getdata_fn)(const char* key);
// Takes one "key=value" line; the host copies what it keeps. Any result is ignored.
typedef void(QV_STDCALL* qv_setdata_fn)(const char* line);
// Returns the host's version number, 20300 for 2.03.
typedef std::int32_t(QV_STDCALL* qv_getver_fn)(void);
}
