// The help lines qv_help sends: the full text and the one for a host older than 2.03.
#pragma once

#include "queldora/contact.h"

namespace queldora {

#define QUELDORA_HELP_TITLE "QUELDORA 1.0 plugin for QV v2.03. Contacts: " QUELDORA_CONTACT_TEXT "."

constexpr char kFullHelpLine[] = "qv_help=" QUELDORA_HELP_TITLE
                                 "\r\n"
                                 "\r\n"
                                 "Function name: un20\r\n"
                                 "Result key: result\r\n"
                                 "Optional parameter: input (default=*XVR FILE NAME)\r\n"
                                 "Optional parameter: space (default=space)";

// The key stands twice here; hosts that show this text expect it so.
constexpr char kOldHostHelpLine[] = "qv_help=qv_help=" QUELDORA_HELP_TITLE
                                    "\r\n"
                                    "\r\n"
                                    "Your QV version is too old, please download fresh version!\r\n"
                                    "(the updates are free for registered users)";

#undef QUELDORA_HELP_TITLE

}  // namespace queldora
