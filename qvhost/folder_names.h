// The names of the files in a folder as a host hands them to a plugin, one implementation
// file per platform.
#pragma once

#include <string>
#include <vector>

#include "qvhost/host_texts.h"

namespace qvhost {

// The files in folder (not its subfolders; the folder's name as typed: in UTF-8 on Windows),
// in the order the system lists them, each as as_host_text hands it to a plugin: on Windows in
// the ANSI code page, as FindFirstFileA gives it to a host, or with the reason it can't be
// (not the '?' or look-alike FindFirstFileA would give); elsewhere the bytes the file system
// holds. Returns false, with the reason in *error, when the folder can't be read.
bool folder_file_names(const std::string& folder, std::vector<HostText>* names, std::string* error);

}  // namespace qvhost
