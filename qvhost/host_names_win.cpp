// Texts as the host hands them to a plugin on Windows: in the ANSI code page, as QV does.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "qvhost/host_names.h"
#include "qvhost/wide_text_win.h"

namespace qvhost {

// A character the code page lacks turns into '?' or into a look-alike, so a text fits only
// when its ANSI bytes read back as the text.
HostName host_name(const std::string& name) {
    const std::wstring wide = to_wide(CP_UTF8, name);
    const std::string ansi = from_wide(CP_ACP, wide);
    if (to_wide(CP_ACP, ansi) == wide) return HostName{ansi, std::string()};
    return HostName{
        name, "has characters that the ANSI code page (" + std::to_string(GetACP()) + ") lacks"};
}

}  // namespace qvhost
