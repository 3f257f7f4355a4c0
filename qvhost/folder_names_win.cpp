// A folder's file names on Windows, in the ANSI code page as an ANSI host gets them.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <system_error>

#include "qvhost/folder_names.h"
#include "qvhost/wide_text_win.h"

namespace qvhost {

bool folder_file_names(const std::string& folder, std::vector<HostText>* names,
                       std::string* error) {
    std::wstring pattern = to_wide(CP_UTF8, folder);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD failure = GetLastError();
        // Only the root of a drive has no "." entry to find, and may hold nothing at all.
        if (failure == ERROR_FILE_NOT_FOUND) return true;
        *error = std::system_category().message(static_cast<int>(failure));
        return false;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names->push_back(as_host_text(from_wide(CP_UTF8, found.cFileName)));
        }
    } while (FindNextFileW(search, &found));
    const DWORD failure = GetLastError();
    FindClose(search);
    if (failure != ERROR_NO_MORE_FILES) {
        *error = std::system_category().message(static_cast<int>(failure));
        return false;
    }
    return true;
}

}  // namespace qvhost
