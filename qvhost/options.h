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

// The paths, the folder and the file names are as typed (in UTF-8 on Windows); the other
// texts as argv has them.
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

// Parses the arguments into *options: args as the host gets texts (argv), typed the same as
// the user typed them (typed_arguments), from which the paths, the folder and the file names
// are taken. Returns kOk, or kBadUsage with the reason in *error.
int parse_options(const std::vector<std::string>& args, const std::vector<std::string>& typed,
                  Options* options, std::string* error);

}  // namespace qvhost
