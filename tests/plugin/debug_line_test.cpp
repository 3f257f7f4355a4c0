// Why a call sent no line, on the system's debug output: on Windows one line for each call
// that meets a malformed escape, caught here as a debugger would catch it; natively nothing
// at all, not even on the host's standard error.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/plugin/plugin_fixture.h"
#include "tests/support/case_name.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace {

#if defined(_WIN32)
// The texts OutputDebugStringA passed on while a Capture lived: it raises this exception
// for a debugger to see, with the text's size and address.
constexpr DWORD kDebugPrint = 0x40010006;  // DBG_PRINTEXCEPTION_C

std::vector<std::string> printed;

LONG CALLBACK on_exception(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* const record = exception->ExceptionRecord;
    if (record->ExceptionCode == kDebugPrint && record->NumberParameters >= 2) {
        const char* const text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
        const std::size_t size = record->ExceptionInformation[0];
        printed.emplace_back(text, size != 0 ? size - 1 : 0);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

class Capture {
public:
    Capture() : handler_(AddVectoredExceptionHandler(1, &on_exception)) { printed.clear(); }
    ~Capture() { RemoveVectoredExceptionHandler(handler_); }
    std::vector<std::string> lines() const { return printed; }

private:
    PVOID handler_;
};
#else
// What the process wrote to its standard error while a Capture lived.
class Capture {
public:
    Capture() : saved_(dup(2)), file_(std::tmpfile()) { dup2(fileno(file_), 2); }
    ~Capture() {
        dup2(saved_, 2);
        close(saved_);
        std::fclose(file_);
    }
    std::vector<std::string> lines() const {
        struct stat info {};
        fstat(fileno(file_), &info);
        if (info.st_size == 0) return {};
        return {"standard error got " + std::to_string(info.st_size) + " bytes"};
    }

private:
    int saved_;
    std::FILE* file_;
};
#endif

struct DebugCase {
    const char* name;
    std::map<std::string, std::string> items;
    // The failure's message, or null for a call that sends its line.
    const char* message;
};

class DebugLine : public PluginTest, public testing::WithParamInterface<DebugCase> {};

TEST_P(DebugLine, OneLineForEachFailingCallAndNoneForTheOthers) {
    for (const auto& item : GetParam().items) a_.set_item(item.first, item.second);
    un20(a_);  // the first call, which binds: the gate passes, then the same as later
    Lines expected;
#if defined(_WIN32)
    if (GetParam().message != nullptr) {
        expected.push_back(std::string("queldora: un20: ") + GetParam().message);
    }
#endif
    for (int call = 0; call < 3; ++call) {
        a_.clear_log();
        const Capture capture;
        un20(a_);
        EXPECT_EQ(capture.lines(), expected) << "call " << call;
        EXPECT_EQ(a_.lines().empty(), GetParam().message != nullptr) << "call " << call;
    }
}

const std::string kLongPlain(3000, 'p');

const DebugCase kDebugCases[] = {
    {"literal_percent", {{"*XVR FILE NAME", "100%.txt"}}, "'$.t' is not a valid integer value"},
    {"percent_at_the_end", {{"*XVR FILE NAME", "abc%"}}, "'$' is not a valid integer value"},
    {"percent_alone", {{"*XVR FILE NAME", "%"}}, "'$' is not a valid integer value"},
    {"one_bad_digit_at_the_end", {{"*XVR FILE NAME", "x%g"}}, "'$g' is not a valid integer value"},
    {"high_byte_at_the_end",
     {{"*XVR FILE NAME", "x%\xE9"}},
     "'$\xE9' is not a valid integer value"},
    {"high_bytes",
     {{"*XVR FILE NAME", "%\x80\xFF%41"}},
     "'$\x80\xFF' is not a valid integer value"},
    {"percent_then_escape", {{"*XVR FILE NAME", "%%41"}}, "'$%4' is not a valid integer value"},
    {"after_good_escapes",
     {{"*XVR FILE NAME", "ok%20%41%zz%41"}},
     "'$zz' is not a valid integer value"},
    {"long_name", {{"*XVR FILE NAME", kLongPlain + "%4G"}}, "'$4G' is not a valid integer value"},
    {"input_parameter", {{"*KEY INPUT", "abc%+1"}}, "'$+1' is not a valid integer value"},
    {"long_input_parameter",
     {{"*KEY INPUT", kLongPlain + "%41%- "}},
     "'$- ' is not a valid integer value"},
    // Decoded into a line of its own, which the call drops: the failure's bytes are still
    // read where the text lies.
    {"long_input_parameter_longer_space",
     {{"*KEY INPUT", kLongPlain + "%41%- "}, {"*KEY SPACE", "<blank>"}},
     "'$- ' is not a valid integer value"},
    {"input_parameter_longer_space",
     {{"*KEY INPUT", "a%20b% 1"}, {"*KEY SPACE", "<blank>"}},
     "'$ 1' is not a valid integer value"},
    {"item_named_by_input",
     {{"*KEY INPUT", "*TITLE"}, {"*TITLE", "%x1"}},
     "'$x1' is not a valid integer value"},
    {"decodes", {{"*XVR FILE NAME", "My%20Song.mp3"}}, nullptr},
    {"short_escape_at_the_end", {{"*XVR FILE NAME", "abc%4"}}, nullptr},
    {"nul", {{"*XVR FILE NAME", "a%00b"}}, nullptr},
    {"no_file_name", {}, nullptr},
    {"long_input_decodes", {{"*KEY INPUT", kLongPlain + "%41"}}, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, DebugLine, testing::ValuesIn(kDebugCases), CaseName());

// The other calls that send no result, or an error line, say nothing either.
TEST_F(PluginTest, OnlyAMalformedEscapeWritesADebugLine) {
    a_.set_version(20299);
    a_.set_item("*XVR FILE NAME", "100%.txt");
    {
        const Capture capture;
        un20(a_);
        help(a_);
        EXPECT_EQ(capture.lines(), Lines{});
    }
    EXPECT_EQ(a_.lines(), (Lines{kVersionError, kOldHostHelp}));
    // A line no 32-bit host could take is refused before any decoding.
    forget(&a_, {{"*XVR FILE NAME", repeated("%20", 2000) + "%zz"},
                 {"*KEY SPACE", std::string(2000000, 's')}});
    const Capture capture;
    un20(a_);
    EXPECT_EQ(capture.lines(), Lines{});
    EXPECT_EQ(a_.lines(), Lines{});
}

}  // namespace
