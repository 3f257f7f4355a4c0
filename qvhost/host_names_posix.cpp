// Texts as the host hands them to a plugin on POSIX systems: the bytes themselves.
#include "qvhost/host_names.h"

namespace qvhost {

HostName host_name(const std::string& name) { return HostName{name, std::string()}; }

}  // namespace qvhost
