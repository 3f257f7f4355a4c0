// Parsing qvhost's command line.
#include "qvhost/options.h"

#include <cstdlib>

#include "qvhost/host_texts.h"
#include "qvhost/visible_text.h"

namespace qvhost {

// Holds the usage text and turns the argument vector into an Options in two stages. One pass over
// the arguments stores each option as it comes and sets the other words aside; only then are those
// words split into a command and its file names and checked against the options. Texts meant for
// the plugin go through host_text on the way, while paths, the folder and file names are kept as
// typed. The first problem ends the parse with a reason in *error, and *options may by then be
// partly filled, so it counts only after kOk.
const char kUsage[] =
    "usage: qvhost [OPTION...] help\n"
    "       qvhost [OPTION...] un20 [FILE_NAME...]\n"
    "       qvhost [OPTION...] un20 --dir FOLDER\n"
    "\n"
    "Loads a QV plugin as the QV host would and calls its qv_help, or its un20 once for\n"
    "each FILE_NAME (given to the plugin as the host's \"*XVR FILE NAME\" item), and prints\n"
    "each line the plugin passes back. On Windows each text for the plugin (a FILE_NAME, the\n"
    "texts of --space, --input and --item) goes in the ANSI code page, as QV passes it: a\n"
    "name that code page can't hold is not passed, and such an option's text is bad usage\n"
    "(nothing is called). CR, LF, tab, backslash and bytes outside printable ASCII are shown\n"
    "as \\r, \\n, \\t, \\\\ and \\xHH.\n"
    "\n"
    "options:\n"
    "  --dir FOLDER       un20 on the name of each file in FOLDER, sorted, shown as\n"
    "                     old \xE2\x86\x92 new (renames nothing)     qvhost un20 --dir ~/Music\n"
    "                     (on Windows each name in the ANSI code page, as QV passes it)\n"
    "  --space TEXT       un20's \"space\" parameter: what %20 becomes (default: a blank)\n"
    "                                                        qvhost --space _ un20 a%20b\n"
    "  --input TEXT       un20's \"input\" parameter: the text to decode, or *ITEM to decode\n"
    "                     a host item (default: *XVR FILE NAME)\n"
    "                                                        qvhost --input 'x%41' un20\n"
    "  --item KEY=VALUE   sets any other host data item\n"
    "                     qvhost --input '*XVR TITLE' --item '*XVR TITLE=My%20Title' un20\n"
    "  --version N        the number qv_getver reports (default: 20300, host 2.03)\n"
    "                                                        qvhost --version 20299 help\n"
    "  --plugin PATH      the plugin library (default: " QVHOST_PLUGIN_FILE
    " beside qvhost,\n"
    "                     or else in the folder above it, as in the release zip)\n"
    "                                       qvhost --plugin ./" QVHOST_PLUGIN_FILE
    " help\n"
    "  --callbacks PATH   the host's callback module (default: " QVHOST_CALLBACKS_FILE
    "\n"
    "                     beside qvhost)  qvhost --callbacks ./" QVHOST_CALLBACKS_FILE
    " help\n"
    "  --trace            also prints every callback call, on standard error\n"
    "                                                        qvhost --trace un20 a%20b\n"
    "  --raw              prints lines byte for byte, unescaped\n"
    "                                                        qvhost --raw un20 Caf%C3%A9\n"
    "  --help             shows this text\n"
    "  --                 ends the options: qvhost un20 -- --odd-name.txt\n"
    "\n"
    "exit status:\n"
    "  0  done\n"
    "  1  an un20 call sent no result line (the reason is on standard error), or a\n"
    "     FILE_NAME or a name in the --dir folder is one the ANSI code page can't hold\n"
    "     (standard error or the preview says so)\n"
    "  2  bad usage, or a --space, --input or --item text the ANSI code page can't hold\n"
    "  3  the plugin didn't load\n"
    "  4  the callback module didn't load, or (on Windows) no name in the ANSI code page\n"
    "     gets the plugin that module\n"
    "  5  the plugin lacks qv_help or un20\n"
    "  6  the --dir folder can't be read\n";

namespace {

// Takes a whole decimal number that fits 32 bits, and writes *version only on success. The empty
// text is refused first, since strtoll would stop at once on its final NUL and it would pass as 0.
// "20299" ends on the NUL and is taken; "203x" stops at the x and is refused. A number too long
// for long long comes back as that type's limit, which the range check then refuses, so errno
// needn't be read.
bool parse_version(const std::string& text, std::int32_t* version) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
    *version = static_cast<std::int32_t>(value);
    return true;
}

// Gives the exit code back so that a caller can set the reason and return in one statement.
int fail(std::string* error, const std::string& why) {
    *error = why;
    return kBadUsage;
}

// *text: typed, given (whole or in part) as the value of option, in the form the plugin gets
// it (as_host_text). Returns false, with the reason in *error, when the host can't hand it over
// as typed.
bool host_text(const std::string& option, const std::string& value, const std::string& typed,
               std::string* text, std::string* error) {
    const HostText host = as_host_text(typed);
    if (!host.unfit.empty()) {
        // The message shows the option's whole value even when just one part of it was converted,
        // so a bad key in --item is shown with its KEY=VALUE.
        fail(error, option + " " + visible_text(value) +
                        " can't go to the plugin: the text, shown in UTF-8, " + host.unfit);
        return false;
    }
    *text = host.text;
    return true;
}

}  // namespace

int parse_options(const std::vector<std::string>& args, Options* options, std::string* error) {
    std::vector<std::string> words;
    bool options_ended = false;
    const std::size_t count = args.size();
    // Starts at 1 because args[0] is the program's name.
    for (std::size_t i = 1; i < count; ++i) {
        std::string arg = args[i];
        // A lone "-", "-x" and the empty text are words, not options. Words may stand between
        // options, so "un20 --raw a" gives the words un20 and a.
        if (options_ended || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            words.push_back(arg);
            continue;
        }
        // Only the first "--" is dropped; a later one is a word like any other.
        if (arg == "--") {
            options_ended = true;
        } else if (arg == "--help") {
            options->show_help = true;
        } else if (arg == "--trace") {
            options->trace = true;
        } else if (arg == "--raw") {
            options->raw = true;
        } else {
            // The value after '=', or the next argument.
            std::string value;
            // Cuts at the first '=', so --item=KEY=VALUE leaves KEY=VALUE whole for the split
            // below, and "--input=" gives an empty value. A flag written as "--raw=1" gets here
            // too, and is refused as unknown.
            const std::size_t equals = arg.find('=');
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
                arg.resize(equals);
            } else if (i + 1 < count) {
                // Steps past the value so that the loop doesn't read it again. It is taken
                // whatever it looks like: "--input --raw" decodes the text "--raw".
                ++i;
                value = args[i];
            } else {
                return fail(error, "option " + arg + " needs a value");
            }
            if (arg == "--plugin") {
                options->plugin = value;
            } else if (arg == "--callbacks") {
                options->callbacks = value;
            } else if (arg == "--dir") {
                // An empty folder stands for "no --dir" in the checks at the end, so it can't be a
                // value.
                if (value.empty()) return fail(error, "--dir takes a folder, not ''");
                options->folder = value;
            } else if (arg == "--version") {
                if (!parse_version(value, &options->version)) {
                    return fail(error, "--version takes a whole number, not '" + value + "'");
                }
            } else if (arg == "--input" || arg == "--space") {
                // Makes the item's entry before the text is checked; on failure the entry stays,
                // but the parse ends with kBadUsage.
                std::string& text = options->items[arg == "--input" ? "*KEY INPUT" : "*KEY SPACE"];
                if (!host_text(arg, value, value, &text, error)) return kBadUsage;
            } else if (arg == "--item") {
                // Splits at the first '=', so "*XVR TITLE=a=b" sets *XVR TITLE to "a=b". The key
                // can't be empty, but the text can.
                const std::size_t split = value.find('=');
                if (split == std::string::npos || split == 0) {
                    return fail(error, "--item takes KEY=VALUE, not '" + value + "'");
                }
                std::string key, text;
                if (!host_text(arg, value, value.substr(0, split), &key, error) ||
                    !host_text(arg, value, value.substr(split + 1), &text, error)) {
                    return kBadUsage;
                }
                // Stored only once both parts have converted. A repeated key replaces the earlier
                // text, also one set by --input or --space when the key is theirs.
                options->items[key] = text;
            } else {
                return fail(error, "unknown option " + arg);
            }
        }
    }
    // Comes before the checks on words so that --help works without a command; a bad option
    // anywhere on the line has still failed by now.
    if (options->show_help) return kOk;
    if (words.empty()) return fail(error, "say help or un20");
    options->command = words[0];
    // words has at least the command here, so begin() + 1 is valid; with the command alone the
    // list is empty.
    options->file_names.assign(words.begin() + 1, words.end());
    if (options->command != "help" && options->command != "un20") {
        return fail(error, "unknown command '" + options->command + "'");
    }
    if (options->command == "help" && (!options->file_names.empty() || !options->folder.empty())) {
        return fail(error, "help takes no file name and no --dir");
    }
    // un20 with neither file names nor a folder passes, leaving both empty for the caller to see.
    if (!options->folder.empty() && !options->file_names.empty()) {
        return fail(error, "give file names or --dir, not both");
    }
    return kOk;
}

}  // namespace qvhost
