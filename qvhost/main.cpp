// qvhost: loads a QV plugin and the stand-in callback module, calls qv_help or un20 as the
// QV host would, and prints every line the plugin hands back.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "decode/decode_percent_text.h"
#include "qvhost/command_line.h"
#include "qvhost/dynlib.h"
#include "qvhost/folder_names.h"
#include "qvhost/host_texts.h"
#include "qvhost/options.h"
#include "qvhost/stand_in_host.h"
#include "qvhost/visible_text.h"

namespace {

using qvhost::Options;

std::string shown(const std::string& text, bool raw) {
    return raw ? text : qvhost::visible_text(text);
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
        const queldora::DecodedText outcome = queldora::decode_percent(input, space_text);
        if (!outcome.ok) return outcome.text;
    } catch (const std::exception&) {
        return "the decoded text is too large";
    }
    return "no reason known to the host";
}

class Session {
public:
    Session(const Options& options, const qvhost::Plugin& plugin,
            const qvhost::CallbackModule& host)
        : options_(options), plugin_(plugin), host_(host) {}

    // Calls the entry point once; returns the lines it sent.
    std::vector<std::string> call() const {
        const std::size_t lines_before = host_.line_count();
        const std::size_t calls_before = host_.call_count();
        if (options_.command == "help") {
            plugin_.help(host_.path().c_str());
        } else {
            plugin_.un20(host_.path().c_str());
        }
        if (options_.trace) {
            for (const std::string& call : host_.calls(calls_before)) {
                std::fprintf(stderr, "trace: %s\n", qvhost::visible_text(call).c_str());
            }
        }
        return host_.lines(lines_before);
    }

    // un20 with name (if any) as the host's file name. *lines gets what it sent; returns
    // whether a result line came, with its value, or else the failure's message, in *value.
    bool un20_for(const std::string* name, std::vector<std::string>* lines,
                  std::string* value) const {
        std::map<std::string, std::string> items = options_.items;
        if (name != nullptr) {
            items["*XVR FILE NAME"] = *name;
            host_.set_item("*XVR FILE NAME", *name);
        }
        *lines = call();
        for (const std::string& line : *lines) {
            if (line.compare(0, 7, "result=") == 0) {
                *value = line.substr(7);
                return true;
            }
        }
        *value = explain_missing_result(items);
        return false;
    }

private:
    const Options& options_;
    const qvhost::Plugin& plugin_;
    const qvhost::CallbackModule& host_;
};

// Why name, one a host can't hand over as it is, goes to no call.
std::string why_not_passed(const qvhost::HostText& name) {
    return "the name, shown in UTF-8, " + name.unfit;
}

void print_lines(const std::vector<std::string>& lines, bool raw) {
    for (const std::string& line : lines) std::printf("%s\n", shown(line, raw).c_str());
    std::fflush(stdout);
}

// un20 with name (if any) as the host's file name, printing the lines as they come and, when
// no result line came, why. Returns kOk or kNoResult.
int un20_once(const Session& session, const std::string* name, bool raw) {
    std::vector<std::string> lines;
    std::string value;
    const bool ok = session.un20_for(name, &lines, &value);
    print_lines(lines, raw);
    if (ok) return qvhost::kOk;
    std::fprintf(stderr, "qvhost: un20 sent no result line%s%s: %s\n",
                 name != nullptr ? " for " : "",
                 name != nullptr ? qvhost::visible_text(*name).c_str() : "", value.c_str());
    return qvhost::kNoResult;
}

// un20 on each FILE_NAME (or once, with no file name). A name the host can't hand over as
// it is goes to no call: the reason is shown instead, and the status is kNoResult.
int run_un20(const Options& options, const Session& session) {
    if (options.file_names.empty()) return un20_once(session, nullptr, options.raw);
    int status = qvhost::kOk;
    for (const std::string& typed : options.file_names) {
        const qvhost::HostText name = qvhost::as_host_text(typed);
        if (!name.unfit.empty()) {
            std::fprintf(stderr, "qvhost: %s not passed to un20: %s\n",
                         qvhost::visible_text(name.text).c_str(), why_not_passed(name).c_str());
            status = qvhost::kNoResult;
        } else if (un20_once(session, &name.text, options.raw) != qvhost::kOk) {
            status = qvhost::kNoResult;
        }
    }
    return status;
}

// un20 --dir: what each name in the folder would become, as "old → new"; renames nothing.
int preview_folder(const Options& options, const Session& session) {
    std::vector<qvhost::HostText> names;
    std::string error;
    if (!qvhost::folder_file_names(options.folder, &names, &error)) {
        std::fprintf(stderr, "qvhost: can't read folder %s: %s\n", options.folder.c_str(),
                     error.c_str());
        return qvhost::kFolderUnreadable;
    }
    std::sort(names.begin(), names.end(),
              [](const qvhost::HostText& a, const qvhost::HostText& b) { return a.text < b.text; });
    int status = qvhost::kOk;
    for (const qvhost::HostText& name : names) {
        std::vector<std::string> lines;
        std::string value;
        const char* outcome = "(not passed: ";
        if (!name.unfit.empty()) {
            value = why_not_passed(name);
        } else if (session.un20_for(&name.text, &lines, &value)) {
            outcome = "";
        } else {
            outcome = "(no result: ";
        }
        std::printf("%s \xE2\x86\x92 %s%s%s\n", shown(name.text, options.raw).c_str(), outcome,
                    shown(value, options.raw).c_str(), *outcome != '\0' ? ")" : "");
        if (*outcome != '\0') status = qvhost::kNoResult;
    }
    if (names.empty()) std::fprintf(stderr, "qvhost: %s holds no files\n", options.folder.c_str());
    std::fflush(stdout);
    return status;
}

// The plugin beside qvhost, or else in the folder above (the release zip keeps qvhost in
// tools\ and the plugin one level up).
std::string default_plugin_path(const std::string& here) {
    std::string beside = here + QVHOST_PLUGIN_FILE;
    if (qvhost::file_exists(beside)) return beside;
    const std::string above = here + ".." + here.back() + QVHOST_PLUGIN_FILE;
    return qvhost::file_exists(above) ? above : beside;
}

}  // namespace

int main(int argc, char** argv) {
    qvhost::prepare_output();
    Options options;
    std::string error;
    if (qvhost::parse_options(qvhost::typed_arguments(argc, argv), &options, &error) !=
        qvhost::kOk) {
        std::fprintf(stderr, "qvhost: %s (see qvhost --help)\n", error.c_str());
        return qvhost::kBadUsage;
    }
    if (options.show_help) {
        std::fputs(qvhost::kUsage, stdout);
        return qvhost::kOk;
    }

    const std::string here = qvhost::program_dir();
    if (options.plugin.empty()) options.plugin = default_plugin_path(here);
    if (options.callbacks.empty()) options.callbacks = here + QVHOST_CALLBACKS_FILE;

    qvhost::CallbackModule host;
    if (host.open(options.callbacks, &error) != qvhost::OpenStatus::ok) {
        std::fprintf(stderr, "qvhost: callback module %s didn't load: %s\n",
                     options.callbacks.c_str(), error.c_str());
        return qvhost::kCallbacksNotLoaded;
    }
    qvhost::Plugin plugin;
    const qvhost::OpenStatus opened = plugin.open(options.plugin, &error);
    if (opened != qvhost::OpenStatus::ok) {
        const bool loaded = opened == qvhost::OpenStatus::missing_export;
        std::fprintf(stderr, "qvhost: plugin %s %s: %s\n", options.plugin.c_str(),
                     loaded ? "lacks an entry point" : "didn't load", error.c_str());
        return loaded ? qvhost::kEntryPointMissing : qvhost::kPluginNotLoaded;
    }

    host.reset();
    host.set_version(options.version);
    for (const auto& item : options.items) host.set_item(item.first, item.second);

    const Session session(options, plugin, host);
    if (options.command == "help") {
        print_lines(session.call(), options.raw);
        return qvhost::kOk;
    }
    if (!options.folder.empty()) return preview_folder(options, session);
    return run_un20(options, session);
}
