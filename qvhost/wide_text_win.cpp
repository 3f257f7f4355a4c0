// Code page conversions on Windows, over MultiByteToWideChar and WideCharToMultiByte.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "qvhost/wide_text_win.h"

namespace qvhost {

// Both conversions call the system twice, first with no buffer to learn the size and then to fill
// a string of that size.
std::wstring to_wide(unsigned code_page, std::string_view text) {
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(code_page, 0, text.data(), length, nullptr, 0);
    // Empty input makes the system call return 0, which gives an empty string.
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    MultiByteToWideChar(code_page, 0, text.data(), length, wide.data(), size);
    return wide;
}

std::string from_wide(unsigned code_page, std::wstring_view wide) {
    const int length = static_cast<int>(wide.size());
    // The length is passed explicitly, so the size counts no final NUL.
    const int size =
        WideCharToMultiByte(code_page, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(code_page, 0, wide.data(), length, text.data(), size, nullptr, nullptr);
    return text;
}

}  // namespace qvhost
