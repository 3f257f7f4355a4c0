// A text as the host hands it to a plugin (a file name, the callback module's name), from the
// text as qvhost has it: one implementation file per platform.
#pragma once

#include <string>

namespace qvhost {

struct HostName {
    // The name as the plugin gets it; when it can't get it (unfit not empty), the name as
    // qvhost has it, to show.
    std::string text;
    // Empty, or why a host can't hand this name to a plugin as it is.
    std::string unfit;
};

// name, as qvhost has it (in UTF-8 on Windows: as typed, or as the system lists a folder),
// as a plugin gets it. On Windows that is the system's ANSI code page, as QV passes it; a
// name with characters that code page lacks comes back with a reason instead of the '?' or
// look-alike ("a" for "ā") that converting it would put in their place. Elsewhere the name
// is bytes, handed on as they are.
HostName host_name(const std::string& name);

}  // namespace qvhost
