// The real DLL called as hosts built by other compilers call it: loaded, called and freed
// with the stack pointer at every residue mod 16, from a worker thread and from a thread
// with a small stack, on every decoding path the processor has. Every line must be the one
// a plain reference decoder gives.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/plugin/misaligned_call.h"
#include "tests/plugin/plugin_texts.h"
#include "tests/support/case_name.h"
#include "tests/support/decode_paths_support.h"
#include "tests/support/reference_decode.h"
#include "tests/support/test_modules.h"

namespace {

using queldora::DecodePath;

// How an entry point is called: straight from C++, or through the trampoline at a residue.
struct Caller {
    bool direct;
    unsigned residue;
};

std::string caller_name(const Caller& caller) {
    return caller.direct ? "a direct call" : "esp = " + std::to_string(caller.residue) + " mod 16";
}

std::uintptr_t call(const Caller& caller, const void* function, const void* argument) {
    if (caller.direct) {
        typedef std::uintptr_t(WINAPI * one_argument)(const void*);
        return reinterpret_cast<one_argument>(function)(argument);
    }
    return call_with_stack_residue(function, argument, caller.residue);
}

// The plugin loaded on one decoding path, through a caller, and freed through it again.
class LoadedPlugin {
public:
    LoadedPlugin(DecodePath path, const Caller& caller) : caller_(caller) {
        SetEnvironmentVariableA("QUELDORA_DECODE_PATH", decode_path_name(path));
        const std::string file = module_path(QUELDORA_PLUGIN_FILE);
        module_ = reinterpret_cast<HMODULE>(
            call(caller, reinterpret_cast<const void*>(&LoadLibraryA), file.c_str()));
        SetEnvironmentVariableA("QUELDORA_DECODE_PATH", nullptr);
        if (module_ != nullptr) {
            help_ = reinterpret_cast<const void*>(GetProcAddress(module_, "qv_help"));
            un20_ = reinterpret_cast<const void*>(GetProcAddress(module_, "un20"));
        }
    }
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;
    ~LoadedPlugin() {
        if (module_ != nullptr) call(caller_, reinterpret_cast<const void*>(&FreeLibrary), module_);
    }

    bool loaded() const { return help_ != nullptr && un20_ != nullptr; }
    void help(const char* host) const { call(caller_, help_, host); }
    void un20(const char* host) const { call(caller_, un20_, host); }

private:
    Caller caller_;
    HMODULE module_ = nullptr;
    const void* help_ = nullptr;
    const void* un20_ = nullptr;
};

// A text to decode, and the space text for it ("" leaves the parameter unset: a blank).
struct Text {
    std::string input;
    std::string space;
};

// Texts of every length around each vector width (16, 32 and 64 bytes, and the plain
// runs' 128), past the 1 KiB that un20 keeps on the stack, and the edge cases: escapes cut
// short by the end, malformed ones at every place, high bytes, %00, and space texts of one,
// three and more bytes.
std::vector<Text> texts() {
    std::vector<Text> all = {
        {"My%20Song%20-%20Caf%C3%A9.mp3", ""},
        {"My%20Song.mp3", "_"},
        {"My%20Song.mp3", " - "},
        {"100%.txt", ""},
        {"abc%", ""},
        {"abc%4", ""},
        {"x%A", ""},
        {"%2541", ""},
        {"%%41", ""},
        {"%4%41", ""},
        {"%zz", ""},
        {"a%00b", ""},
        {"\xE9\xFF%41\x80", ""},
        {"%20%20", "+"},
        {"%20", "%41"},
        {std::string(40, '%'), ""},
        {"a+b", ""},
        {std::string(15, 'x') + "%2", ""},
        {std::string(31, 'x') + "%4", "_"},
        {std::string(30, 'y') + "%20%20", "<space>"},
    };
    std::mt19937 random(20261220);
    // Mostly escapes and the bytes they are made of, so that every lane meets each kind.
    const std::string alphabet = "%%%%2200aAfFgG9 .-zZ\x80\xFF";
    const std::string spaces[] = {"", "_", "<->", "[a blank]"};
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 70; ++n) lengths.push_back(n);
    for (const std::size_t width : {96, 128, 256, 1024, 1060}) {
        for (std::size_t n = width - 3; n <= width + 3; ++n) lengths.push_back(n);
    }
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        for (int variant = 0; variant < 2; ++variant) {
            std::string input;
            for (std::size_t k = 0; k < lengths[i]; ++k) {
                input += alphabet[random() % alphabet.size()];
            }
            if (variant == 1) {
                // Well-formed escapes only, so that the text decodes and its line is checked.
                for (std::size_t k = 0; k + 2 < input.size(); ++k) {
                    if (input[k] == '%') {
                        input[k + 1] = "0123456789abcdefABCDEF"[random() % 22];
                        input[k + 2] = "0123456789abcdefABCDEF"[random() % 22];
                        k += 2;
                    }
                }
                while (!input.empty() && input.back() == '%') input.back() = 'e';
            }
            if (input[0] == '*') input[0] = '.';  // a text with '*' first would be looked up
            all.push_back(Text{input, spaces[(i + variant) % 4]});
        }
    }
    return all;
}

// The lines the host must see for text: the decoded text up to its first NUL, or nothing.
Lines expected_lines(const Text& text) {
    const Decoding want = reference::decode(text.input, text.space.empty() ? " " : text.space);
    if (!want.ok()) return {};
    return {"result=" + want.text.substr(0, want.text.find('\0'))};
}

// Runs every text through the plugin both ways in (as the file-name item and as the
// "input" parameter), and gives a line for each one that came back wrong.
std::vector<std::string> wrong_lines(const LoadedPlugin& plugin, const TestCallbackModule& host) {
    std::vector<std::string> wrong;
    plugin.help(host.path().c_str());
    if (host.lines() != kRegistration) wrong.push_back("qv_help sent other lines");
    static const std::vector<Text> all = texts();
    for (const Text& text : all) {
        for (const char* key : {"*XVR FILE NAME", "*KEY INPUT"}) {
            host.reset();
            host.set_item(key, text.input);
            if (!text.space.empty()) host.set_item("*KEY SPACE", text.space);
            plugin.un20(host.path().c_str());
            if (host.lines() != expected_lines(text)) {
                wrong.push_back(std::string(key) + " " + testing::PrintToString(text.input) +
                                " with space " + testing::PrintToString(text.space) + ": got " +
                                testing::PrintToString(host.lines()));
            }
        }
    }
    return wrong;
}

// The first few wrong lines, for a failure's message.
std::string first_of(const std::vector<std::string>& wrong) {
    std::string shown;
    for (std::size_t i = 0; i < wrong.size() && i < 5; ++i) shown += "\n  " + wrong[i];
    return std::to_string(wrong.size()) + " wrong:" + shown;
}

// Runs work on a new thread with the given stack reservation (0: the program's default)
// and waits for it.
void on_thread(std::size_t stack_size, const std::function<void()>& work) {
    struct Start {
        static DWORD WINAPI run(void* work) {
            (*static_cast<const std::function<void()>*>(work))();
            return 0;
        }
    };
    HANDLE thread =
        CreateThread(nullptr, stack_size, &Start::run, const_cast<std::function<void()>*>(&work),
                     stack_size != 0 ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0, nullptr);
    ASSERT_NE(thread, nullptr) << GetLastError();
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
}

// Where the plugin is loaded, called and freed: on the test's own thread, or on a new one
// with the given stack reservation (0: the program's default), through each caller in turn.
struct CallerCase {
    const char* name;
    bool new_thread;
    std::size_t stack_size;
    std::vector<Caller> callers;
};

const CallerCase kCallerCases[] = {
    {"every_stack_residue",
     false,
     0,
     {Caller{false, 0}, Caller{false, 4}, Caller{false, 8}, Caller{false, 12}}},
    // As the thread's start left the stack, then at every residue from there.
    {"worker_thread",
     true,
     0,
     {Caller{true, 0}, Caller{false, 0}, Caller{false, 4}, Caller{false, 8}, Caller{false, 12}}},
    {"64KiB_stack", true, 64 * 1024, {Caller{true, 0}, Caller{false, 4}, Caller{false, 8}}},
};

class HostileCaller : public testing::TestWithParam<OnPath<CallerCase>> {
protected:
    void SetUp() override {
        if (!queldora::decode_path_available(path())) {
            GTEST_SKIP() << "this processor lacks the " << decode_path_name(path()) << " path";
        }
        open_test_module(&host_, QVCB_TEST_FILE);
    }

    DecodePath path() const { return GetParam().path; }

    // Loads, calls and frees the plugin through caller, on this thread.
    std::vector<std::string> run_through(const Caller& caller) const {
        const LoadedPlugin plugin(path(), caller);
        if (!plugin.loaded()) return {"the plugin did not load through " + caller_name(caller)};
        host_.clear_log();
        std::vector<std::string> wrong = wrong_lines(plugin, host_);
        for (std::string& line : wrong) line = caller_name(caller) + ": " + line;
        return wrong;
    }

    TestCallbackModule host_;
};

TEST_P(HostileCaller, EveryLineRight) {
    const CallerCase& c = GetParam().c;
    std::vector<std::string> wrong;
    auto run_all = [&] {
        for (const Caller& caller : c.callers) {
            const std::vector<std::string> more = run_through(caller);
            wrong.insert(wrong.end(), more.begin(), more.end());
        }
    };
    if (c.new_thread) {
        on_thread(c.stack_size, run_all);
    } else {
        run_all();
    }
    EXPECT_TRUE(wrong.empty()) << first_of(wrong);
}

INSTANTIATE_TEST_SUITE_P(Paths, HostileCaller, testing::ValuesIn(on_every_path(kCallerCases)),
                         CaseName());

}  // namespace
