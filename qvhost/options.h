// qvhost's command line: what it asks for, parsed and checked.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvhost {

enum ExitCode {
    kOk = 0,
    kNoResult = 1,
    kBadUsage = 2,
    kPluginNotLoaded = 3,
    kCallbacksNotLoaded = 4,
    kEntryPointMissing = 5,
    kFolderUnreadable = 6,
};

// The paths, the folder and the file names are as typed (in UTF-8 on Windows); the host
// items' keys and texts as the plugin gets them (as_host_text: on Windows in the ANSI code page).
struct Options {
    std::string plugin;
    std::string callbacks;
    std::int32_t version = 20300;
    std::map<std::string, std::string> items;  // host data items, "*KEY INPUT" and the like
    bool trace = false;
    bool raw = false;
    bool show_help = false;
    std::string folder;  // un20 --dir: preview the names in this folder
    std::string command;
    std::vector<std::string> file_names;
};

extern const char kUsage[];

// Parses the arguments, as the user typed them (typed_arguments, argv[0] first), into
// *options. Returns kOk, or kBadUsage with the reason in *error: also for a text given for a
// host item (--input, --space, --item) that the plugin can't get as typed (as_host_text), as no
// call could then run as asked.
int parse_options(const std::vector<std::string>& args, Options* options, std::string* error);

}  // namespace qvhost
