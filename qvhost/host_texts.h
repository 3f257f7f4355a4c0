// A text as the host hands it to a plugin (a file name, the callback module's name, a text
// typed for a host item), from the text as qvhost has it: one implementation file per platform.
#pragma once

#include <string>

namespace qvhost {

struct HostText {
    // The text as the plugin gets it; when it can't get it (unfit not empty), the text as
    // qvhost has it, to show.
    std::string text;
    // Empty, or why a host can't hand this text to a plugin as it is, said of the text for
    // the caller to name it: "has characters that the ANSI code page (1252) lacks".
    std::string unfit;
};

// text, as qvhost has it (in UTF-8 on Windows: as typed, or as the system lists a
// folder), as a plugin gets it. On Windows that is the system's ANSI code page, as QV passes
// it; a text with characters that code page lacks comes back with a reason instead of the
// '?' or look-alike ("a" for "ā") that converting it would put in their place. Elsewhere the
// text is bytes, handed on as they are.
HostText as_host_text(const std::string& text);

}  // namespace qvhost
