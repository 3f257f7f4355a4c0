// A folder's file names on POSIX systems: the bytes the file system holds.
#include <filesystem>
#include <system_error>

#include "qvhost/folder_names.h"

namespace qvhost {

bool folder_file_names(const std::string& folder, std::vector<HostText>* names,
                       std::string* error) {
    std::error_code failure;
    for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
         entry.increment(failure)) {
        if (!entry->is_directory(failure)) {
            names->push_back(as_host_text(entry->path().filename().string()));
        }
    }
    if (failure) *error = failure.message();
    return !failure;
}

}  // namespace qvhost
