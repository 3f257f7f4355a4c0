// A DLL that imports one function Windows XP SP3 lacks, for the import check's own test:
// kernel32's GetTickCount64 (Vista's), normally, delay-loaded or bound, as its build makes it;
// or, with FIXTURE_BY_ORDINAL, a kernel32 function by ordinal. It is only read, never loaded.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#if defined(FIXTURE_BY_ORDINAL)
extern "C" unsigned long WINAPI fixture_by_ordinal(void);
extern "C" __declspec(dllexport) unsigned long fixture_count() { return fixture_by_ordinal(); }
#else
extern "C" __declspec(dllexport) unsigned long long fixture_count() { return GetTickCount64(); }
#endif
