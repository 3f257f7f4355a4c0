// Texts as the host hands them to a plugin on POSIX systems: the bytes themselves.
#include "qvhost/host_texts.h"

namespace qvhost {

HostText as_host_text(const std::string& text) { return HostText{text, std::string()}; }

}  // namespace qvhost
