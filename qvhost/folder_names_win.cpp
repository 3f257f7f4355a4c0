// A folder's file names on Windows, in the ANSI code page as an ANSI host gets them.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <system_error>

#include "qvhost/folder_names.h"

namespace qvhost {

namespace {

std::wstring to_wide(UINT code_page, const std::string& text) {
    const int size =
        MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        size);
    return wide;
}

std::string from_wide(UINT code_page, const std::wstring& wide) {
    const int size = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
    return text;
}

// name as FindFirstFileA gives it, or, when the ANSI code page lacks some of its
// characters, the name in UTF-8 and the reason. Such a character turns into '?' or into a
// look-alike ("a" for "ā"), so a name fits only when its ANSI bytes read back as the name.
FolderName host_name(const std::wstring& name) {
    const std::string ansi = from_wide(CP_ACP, name);
    if (to_wide(CP_ACP, ansi) == name) return FolderName{ansi, std::string()};
    return FolderName{from_wide(CP_UTF8, name),
                      "the name, shown in UTF-8, has characters that the ANSI code page (" +
                          std::to_string(GetACP()) + ") lacks"};
}

}  // namespace

bool folder_file_names(const std::string& folder, std::vector<FolderName>* names,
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
            names->push_back(host_name(found.cFileName));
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
