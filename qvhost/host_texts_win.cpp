// Texts as the host hands them to a plugin on Windows: in the ANSI code page, as QV does.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "qvhost/host_texts.h"
#include "qvhost/wide_text_win.h"

namespace qvhost {

// A character the code page lacks turns into '?' or into a look-alike, so a text fits only
// when its ANSI bytes read back as the text.
HostText as_host_text(const std::string& text) {
    const std::wstring wide = to_wide(CP_UTF8, text);
    const std::string ansi = from_wide(CP_ACP, wide);
    if (to_wide(CP_ACP, ansi) == wide) return HostText{ansi, std::string()};
    return HostText{
        text, "has characters that the ANSI code page (" + std::to_string(GetACP()) + ") lacks"};
}

}  // namespace qvhost
