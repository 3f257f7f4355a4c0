// Fuzzes whole un20 and qv_help calls: the input picks each host module's version and
// items, then a run of calls over modules that lack callbacks or can't be loaded. A small
// model of the plugin's rules says which lines each module must receive; any difference,
// crash or sanitizer report is a finding.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "host/host_table.h"
#include "queldora/queldora.h"
#include "queldora/startup.h"
#include "qvhost/dynlib.h"
#include "qvhost/stand_in_host.h"
#include "tests/plugin/plugin_texts.h"
#include "tests/support/reference_decode.h"
#include "tests/support/test_callback_module.h"

namespace {

// The flags say which callbacks the module file exports. The model trusts them, so a flag that
// disagrees with its file shows up as a false difference.
struct ModuleKind {
    const char* file;
    bool getdata, setdata, getver;
};

// An entry's position here is also its index in hosts() and the number a call chooses it by.
const ModuleKind kKinds[] = {
    {QVCB_TEST_FILE, true, true, true},        {QVCB_ALT_FILE, true, true, true},
    {QVCB_NONE_FILE, false, false, false},     {QVCB_NO_GETDATA_FILE, false, true, true},
    {QVCB_NO_SETDATA_FILE, true, false, true}, {QVCB_NO_GETVER_FILE, true, true, false},
};
constexpr int kModules = sizeof kKinds / sizeof kKinds[0];
constexpr int kMissing = kModules;  // a module that can't be loaded

const char* const kKeys[] = {"*KEY INPUT", "*KEY SPACE", "*XVR FILE NAME", "*ITEM"};

// version and items repeat what the module was given, so the model never has to ask the module.
// expected collects the lines the model says it must receive, in order.
struct Host {
    TestCallbackModule module;
    std::int32_t version = 20300;
    std::map<std::string, std::string> items;
    std::vector<std::string> expected;
};

// Opened once and kept for the whole process; each input only resets them. A module that won't
// open ends the run, as its entry could not be checked.
std::vector<Host>& hosts() {
    static std::vector<Host> all = [] {
        std::vector<Host> made(kModules);
        for (int i = 0; i < kModules; ++i) {
            std::string error;
            if (made[i].module.open(qvhost::program_dir() + kKinds[i].file, &error) !=
                qvhost::OpenStatus::ok) {
                std::abort();
            }
        }
        return made;
    }();
    return all;
}

// An absent item and an empty one both read as empty text, so the rules below treat them alike.
std::string item(const Host& host, const std::string& key) {
    auto found = host.items.find(key);
    return found == host.items.end() ? std::string() : found->second;
}

// The plugin's rules, as plainly as they can be said.
struct Model {
    bool first_call = true;
    // -1 until a call names a module that loads; gate() indexes with it, so it must be set first.
    int bound = -1;

    bool gate() const {
        return kKinds[bound].getver && hosts()[bound].version >= queldora::min_host_version;
    }

    // While first_call holds, each call binds its chosen module again, and a failed gate leaves
    // the flag set. After a pass chosen is ignored, even kMissing, and the call goes to whatever
    // was bound last, by help() too: un20(0), help(1), un20(2) ends at module 1.
    void un20(int chosen) {
        if (first_call) {
            if (chosen == kMissing) return;
            bound = chosen;
            if (!gate()) {
                if (kKinds[bound].setdata) hosts()[bound].expected.push_back(kVersionError);
                return;
            }
            first_call = false;
        }
        if (!kKinds[bound].getdata || !kKinds[bound].setdata) return;
        Host& host = hosts()[bound];
        std::string input = item(host, "*KEY INPUT");
        std::string space_text = item(host, "*KEY SPACE");
        if (space_text.empty()) space_text = " ";
        if (input.empty()) input = "*XVR FILE NAME";
        // One step only: "*KEY INPUT" holding "*ITEM" gives that item's value, which is not looked
        // up again even if it starts with '*'. With no such item the name itself is decoded. The
        // default above keeps input[0] from being a NUL.
        if (input[0] == '*' && !item(host, input).empty()) input = item(host, input);
        const Decoding outcome = reference::decode(input, space_text);
        if (!outcome.ok()) return;
        const std::string line = "result=" + outcome.text;
        // The host gets a NUL-terminated line, so a decoded "a", NUL, "b" arrives as "result=a".
        host.expected.push_back(line.substr(0, line.find('\0')));
    }

    // Rebinds on each call that loads a module but leaves first_call alone, so a pass here doesn't
    // spare the next un20 its own check.
    void help(int chosen) {
        if (chosen == kMissing) return;
        bound = chosen;
        const bool passes = gate();
        if (!kKinds[bound].setdata) return;
        std::vector<std::string>& expected = hosts()[bound].expected;
        if (!passes) {
            expected.push_back(kOldHostHelp);
            return;
        }
        for (const std::string& line : kRegistration) expected.push_back(line);
    }
};

std::string path_of(int chosen) {
    return chosen == kMissing ? qvhost::program_dir() + "no-such-module.so"
                              : hosts()[chosen].module.path();
}

}  // namespace

// The decoder and its scans on the best path, as the library's start would put them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    queldora::choose_decode_path("");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Each input starts as a freshly loaded plugin would.
    queldora::first_call = true;
    queldora::host_table.store(queldora::HostTable{nullptr, nullptr, nullptr});
    for (Host& host : hosts()) {
        host.module.reset();
        host.items.clear();
        host.expected.clear();
        // Half the choices fall in 20298 to 20302, on both sides of the gate; the rest may be any
        // 32-bit value, negative ones included.
        host.version = in.ConsumeBool() ? 20300 + in.ConsumeIntegralInRange<int>(-2, 2)
                                        : in.ConsumeIntegral<std::int32_t>();
        host.module.set_version(host.version);
        for (const char* key : kKeys) {
            if (!in.ConsumeBool()) continue;
            std::string value = in.ConsumeRandomLengthString(64);
            value = value.substr(0, value.find('\0'));  // host texts end at a NUL
            host.items[key] = value;
            host.module.set_item(key, value);
        }
    }
    Model model;
    const int calls = in.ConsumeIntegralInRange<int>(1, 8);
    for (int i = 0; i < calls && in.remaining_bytes() > 0; ++i) {
        const bool is_help = in.ConsumeBool();
        const int chosen = in.ConsumeIntegralInRange<int>(0, kMissing);
        const std::string path = path_of(chosen);
        if (is_help) {
            qv_help(path.c_str());
            model.help(chosen);
        } else {
            un20(path.c_str());
            model.un20(chosen);
        }
    }
    // Modules no call chose are compared too, so a line sent to the wrong one is caught.
    for (Host& host : hosts()) {
        if (host.module.lines() != host.expected) std::abort();
    }
    return 0;
}
