// Showing a host line on a terminal so that every byte can be seen.
#pragma once

#include <string>
#include <string_view>

namespace qvhost {

// Returns text with printable ASCII as it is and every other byte escaped: "\r", "\n",
// "\t", "\\" and "\xHH" (two upper-case hex digits).
std::string visible_text(std::string_view text);

}  // namespace qvhost
