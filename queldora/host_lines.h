// What both entry points say to the host: the keys they ask it for, and the fixed lines they
// send it.
#pragma once

#include <cstddef>

#include "queldora/contact.h"

namespace queldora {

// The items un20 asks for: its two parameters, and the one it decodes by default.
constexpr char kInputKey[] = "*KEY INPUT";
constexpr char kSpaceKey[] = "*KEY SPACE";
constexpr char kFileNameKey[] = "*XVR FILE NAME";

// The key of un20's one line: "result=" and the decoded text, or the version error.
constexpr char kResultKey[] = "result=";
constexpr std::size_t kResultKeySize = sizeof kResultKey - 1;

constexpr char kVersionErrorLine[] =
    "result=*** ERROR: Invalid QV version! Please download fresh QV version! ***";

// qv_help's registration of un20, in the order it sends them, before the full help text.
constexpr const char* kRegistrationLines[] = {"qv_result=result", "qv_function=un20",
                                              "qv_parameters=input=*XVR FILE NAME"};

// The help lines qv_help sends: the full text and the one for a host older than 2.03.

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
