// The names of the files in a folder as a host hands them to a plugin, one implementation
// file per platform.
#pragma once

#include <string>
#include <vector>

namespace qvhost {

struct FolderName {
    // The name as the plugin gets it; when it can't get it (unfit not empty), the name in
    // UTF-8, to show.
    std::string text;
    // Empty, or why a host can't hand this name to a plugin as it is.
    std::string unfit;
};

// The files in folder (not its subfolders; the folder's name as typed: in UTF-8 on Windows),
// in the order the system lists them. On Windows
// each name is in the system's ANSI code page, as FindFirstFileA gives it to a host; a name
// with characters that code page lacks comes with a reason instead of the '?' or look-alike
// FindFirstFileA would put in their place. Elsewhere each name is the bytes the file
// system holds. Returns false, with the reason in *error, when the folder can't be read.
bool folder_file_names(const std::string& folder, std::vector<FolderName>* names,
                       std::string* error);

}  // namespace qvhost
