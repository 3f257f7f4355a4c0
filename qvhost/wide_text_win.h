// Converting texts between the code pages and Windows' wide (UTF-16) texts, for the tools'
// Windows files.
#pragma once

#include <string>
#include <string_view>

namespace qvhost {

// text, in code_page (CP_UTF8, CP_ACP, ...), as a wide text; what doesn't convert becomes
// U+FFFD.
std::wstring to_wide(unsigned code_page, std::string_view text);

// wide in code_page; what that code page lacks becomes its '?' or a look-alike.
std::string from_wide(unsigned code_page, std::wstring_view wide);

}  // namespace qvhost
