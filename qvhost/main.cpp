// qvhost: loads a QV plugin and the stand-in callback module, calls qv_help or un20 as the
// QV host would, and prints every line the plugin hands back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "decode/decode_percent.h"
#include "qvhost/dynlib.h"
#include "qvhost/stand_in_host.h"
#include "qvhost/visible_text.h"

namespace {

enum ExitCode {
    kOk = 0,
    kNoResult = 1,
    kBadUsage = 2,
    kPluginFailed = 3,
    kCallbacksFailed = 4,
};

const char kUsage[] =
    "usage: qvhost [OPTION...] help\n"
    "       qvhost [OPTION...] un20 [FILE_NAME...]\n"
    "\n"
    "Calls a QV plugin's qv_help, or its un20 once for each FILE_NAME (given to the plugin\n"
    "as the host's \"*XVR FILE NAME\" item), and prints each line the plugin passes back,\n"
    "with CR, LF, backslash and bytes outside printable ASCII shown as \\r, \\n, \\\\, \\xHH.\n"
    "\n"
    "options:\n"
    "  --plugin PATH      the plugin library (default: " QVHOST_PLUGIN_FILE " beside qvhost)\n"
    "  --callbacks PATH   the host's callback module (default: " QVHOST_CALLBACKS_FILE
    " beside qvhost)\n"
    "  --version N        the number qv_getver reports (default: 20300, host 2.03)\n"
    "  --input TEXT       un20's \"input\" parameter (\"*KEY INPUT\")\n"
    "  --space TEXT       un20's \"space\" parameter (\"*KEY SPACE\")\n"
    "  --item KEY=VALUE   any other host data item\n"
    "  --trace            also print each callback call, to standard error\n"
    "  --raw              print lines byte for byte, unescaped\n"
    "  --help             show this text\n"
    "\n"
    "example: qvhost --space _ un20 'My%20Song.mp3'   prints   result=My_Song.mp3\n"
    "\n"
    "exit status: 0 done; 1 an un20 call sent no result line; 2 bad usage;\n"
    "             3 the plugin didn't load; 4 the callback module didn't load\n";

struct Options {
    std::string plugin;
    std::string callbacks;
    std::int32_t version = 20300;
    std::map<std::string, std::string> items;
    bool trace = false;
    bool raw = false;
    std::string command;
    std::vector<std::string> file_names;
};

int usage_error(const std::string& message) {
    std::fprintf(stderr, "qvhost: %s (see qvhost --help)\n", message.c_str());
    return kBadUsage;
}

bool parse_version(const std::string& text, std::int32_t* version) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
    *version = static_cast<std::int32_t>(value);
    return true;
}

// Parses argv into *options; returns kOk, or the exit code to stop with.
int parse(int argc, char** argv, Options* options) {
    int i = 1;
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) break;
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return -1;
        }
        if (arg == "--trace" || arg == "--raw") {
            (arg == "--trace" ? options->trace : options->raw) = true;
            continue;
        }
        std::string value;
        const std::size_t equals = arg.find('=');
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            return usage_error("option " + arg + " needs a value");
        }
        if (arg == "--plugin") {
            options->plugin = value;
        } else if (arg == "--callbacks") {
            options->callbacks = value;
        } else if (arg == "--version") {
            if (!parse_version(value, &options->version)) {
                return usage_error("--version takes a whole number, not '" + value + "'");
            }
        } else if (arg == "--input") {
            options->items["*KEY INPUT"] = value;
        } else if (arg == "--space") {
            options->items["*KEY SPACE"] = value;
        } else if (arg == "--item") {
            const std::size_t split = value.find('=');
            if (split == std::string::npos || split == 0) {
                return usage_error("--item takes KEY=VALUE, not '" + value + "'");
            }
            options->items[value.substr(0, split)] = value.substr(split + 1);
        } else {
            return usage_error("unknown option " + arg);
        }
    }
    if (i == argc) return usage_error("say help or un20");
    options->command = argv[i++];
    if (options->command != "help" && options->command != "un20") {
        return usage_error("unknown command '" + options->command + "'");
    }
    for (; i < argc; ++i) options->file_names.emplace_back(argv[i]);
    if (options->command == "help" && !options->file_names.empty()) {
        return usage_error("help takes no file name");
    }
    return kOk;
}

std::string item_value(const std::map<std::string, std::string>& items, const std::string& key) {
    auto found = items.find(key);
    return found == items.end() ? std::string() : found->second;
}

// Why un20 sent no line: the plugin says nothing, but the host knows the texts it handed
// out, so it decodes them itself the way un20 does to find the failure's message.
std::string explain_missing_result(const std::map<std::string, std::string>& items) {
    std::string input = item_value(items, "*KEY INPUT");
    std::string space_text = item_value(items, "*KEY SPACE");
    if (space_text.empty()) space_text = " ";
    if (input.empty()) input = "*XVR FILE NAME";
    if (input[0] == '*') {
        const std::string item = item_value(items, input);
        if (!item.empty()) input = item;
    }
    try {
        const queldora::DecodeOutcome outcome = queldora::decode_percent(input, space_text);
        if (!outcome.ok) return outcome.text;
    } catch (const std::exception&) {
        return "the decoded text is too large";
    }
    return "no reason known to the host";
}

void print_line(const std::string& line, bool raw) {
    if (raw) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    } else {
        std::printf("%s\n", qvhost::visible_text(line).c_str());
    }
}

// Runs one entry-point call and prints what it sent; returns whether a result line came.
bool run_call(const Options& options, const qvhost::Plugin& plugin,
              const qvhost::CallbackModule& host) {
    const std::size_t lines_before = host.line_count();
    const std::size_t calls_before = host.calls().size();
    if (options.command == "help") {
        plugin.help(host.path().c_str());
    } else {
        plugin.un20(host.path().c_str());
    }
    if (options.trace) {
        const std::vector<std::string> calls = host.calls();
        for (std::size_t i = calls_before; i < calls.size(); ++i) {
            std::fprintf(stderr, "trace: %s\n", qvhost::visible_text(calls[i]).c_str());
        }
    }
    bool result = false;
    const std::vector<std::string> lines = host.lines();
    for (std::size_t i = lines_before; i < lines.size(); ++i) {
        print_line(lines[i], options.raw);
        if (lines[i].compare(0, 7, "result=") == 0) result = true;
    }
    std::fflush(stdout);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    qvhost::set_binary_stdout();
    Options options;
    const int parsed = parse(argc, argv, &options);
    if (parsed != kOk) return parsed < 0 ? kOk : parsed;

    const std::string here = qvhost::program_dir();
    if (options.plugin.empty()) options.plugin = here + QVHOST_PLUGIN_FILE;
    if (options.callbacks.empty()) options.callbacks = here + QVHOST_CALLBACKS_FILE;

    std::string error;
    qvhost::CallbackModule host;
    if (host.open(options.callbacks, &error) != qvhost::OpenStatus::ok) {
        std::fprintf(stderr, "qvhost: callback module %s: %s\n", options.callbacks.c_str(),
                     error.c_str());
        return kCallbacksFailed;
    }
    qvhost::Plugin plugin;
    if (plugin.open(options.plugin, &error) != qvhost::OpenStatus::ok) {
        std::fprintf(stderr, "qvhost: plugin %s: %s\n", options.plugin.c_str(), error.c_str());
        return kPluginFailed;
    }

    host.reset();
    host.set_version(options.version);
    for (const auto& item : options.items) host.set_item(item.first, item.second);

    if (options.command == "help") {
        run_call(options, plugin, host);
        return kOk;
    }
    // With no file name, un20 runs once against whatever items the options set.
    std::vector<const std::string*> names;
    for (const std::string& name : options.file_names) names.push_back(&name);
    if (names.empty()) names.push_back(nullptr);

    int status = kOk;
    for (const std::string* name : names) {
        std::map<std::string, std::string> items = options.items;
        if (name != nullptr) {
            items["*XVR FILE NAME"] = *name;
            host.set_item("*XVR FILE NAME", *name);
        }
        if (!run_call(options, plugin, host)) {
            std::fprintf(stderr, "qvhost: un20 sent no result line%s%s: %s\n",
                         name != nullptr ? " for " : "",
                         name != nullptr ? qvhost::visible_text(*name).c_str() : "",
                         explain_missing_result(items).c_str());
            status = kNoResult;
        }
    }
    return status;
}
