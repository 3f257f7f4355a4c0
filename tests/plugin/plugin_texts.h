// The lines the plugin is expected to send, written out here independently of its code.
#pragma once

#include <string>
#include <vector>

#include "queldora/contact.h"

using Lines = std::vector<std::string>;

// Expected from un20 when the host reports 20299 or has no qv_getver; 20300 passes.
inline const char kVersionError[] =
    "result=*** ERROR: Invalid QV version! Please download fresh QV version! ***";

// Stays above both help texts, whose initialisers read it at start-up.
inline const std::string kTitle =
    "QUELDORA 1.0 plugin for QV v2.03. Contacts: " QUELDORA_CONTACT_TEXT ".";

inline const std::string kFullHelp = "qv_help=" + kTitle +
                                     "\r\n\r\nFunction name: un20"
                                     "\r\nResult key: result"
                                     "\r\nOptional parameter: input (default=*XVR FILE NAME)"
                                     "\r\nOptional parameter: space (default=space)";

// The doubled key is expected: a test compares the first 16 characters, twice the eight of
// "qv_help=". Sent alone, with no registration lines.
inline const std::string kOldHostHelp =
    "qv_help=qv_help=" + kTitle +
    "\r\n\r\nYour QV version is too old, please download fresh version!"
    "\r\n(the updates are free for registered users)";

// Compared in order, so the help text comes last; with qv_getver these make qv_help's five calls.
inline const Lines kRegistration = {"qv_result=result", "qv_function=un20",
                                    "qv_parameters=input=*XVR FILE NAME", kFullHelp};
