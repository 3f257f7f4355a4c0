// The built plugin library driven through callback modules whose version, items and
// exports each test picks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "queldora/inline_sizes.h"
#include "queldora/result_line.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/under_valgrind.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include "tests/support/address_space_cap.h"
#endif

namespace {

// ---- What un20 decodes, with which parameters ----

struct Un20Case {
    const char* name;
    std::map<std::string, std::string> items;
    Lines lines;
};

class Un20Items : public PluginTest, public testing::WithParamInterface<Un20Case> {};

TEST_P(Un20Items, SendsTheDecodedInput) {
    for (const auto& item : GetParam().items) a_.set_item(item.first, item.second);
    un20(a_);
    EXPECT_EQ(a_.lines(), GetParam().lines);
}

const std::string kHigh = [] {
    std::string all;
    for (int c = 0x80; c <= 0xFF; ++c) all += static_cast<char>(c);
    return all;
}();

// A key as long as a text the plugin copies in two parts; a key is copied whole.
const std::string kLongKey = "*" + std::string(300, 'K');

const Un20Case kUn20Cases[] = {
    {"file_name_by_default", {{"*XVR FILE NAME", "My%20Song.mp3"}}, {"result=My Song.mp3"}},
    {"space_parameter",
     {{"*XVR FILE NAME", "My%20Song.mp3"}, {"*KEY SPACE", "_"}},
     {"result=My_Song.mp3"}},
    {"space_several_bytes",
     {{"*XVR FILE NAME", "My%20Song.mp3"}, {"*KEY SPACE", " - "}},
     {"result=My - Song.mp3"}},
    {"space_empty_means_blank", {{"*XVR FILE NAME", "a%20b"}, {"*KEY SPACE", ""}}, {"result=a b"}},
    {"space_star_not_looked_up",
     {{"*XVR FILE NAME", "a%20b"}, {"*KEY SPACE", "*XVR FILE NAME"}},
     {"result=a*XVR FILE NAMEb"}},
    {"input_plain_text", {{"*XVR FILE NAME", "unused"}, {"*KEY INPUT", "a%41%62"}}, {"result=aAb"}},
    {"input_text_then_escapes",
     {{"*KEY INPUT", "ab%20c%41"}, {"*KEY SPACE", "_"}},
     {"result=ab_cA"}},
    {"input_text_then_escapes_longer_space",
     {{"*KEY INPUT", "ab%20c%20"}, {"*KEY SPACE", "<-->"}},
     {"result=ab<-->c<-->"}},
    {"input_text_then_short_escape", {{"*KEY INPUT", "abc%4"}}, {"result=abc\x04"}},
    {"input_text_then_bad_escape", {{"*KEY INPUT", "abc%zz"}}, {}},
    {"input_names_item", {{"*KEY INPUT", "*XVR TITLE"}, {"*XVR TITLE", "x%20y"}}, {"result=x y"}},
    {"input_names_item_long_key", {{"*KEY INPUT", kLongKey}, {kLongKey, "x%20y"}}, {"result=x y"}},
    {"input_names_missing_item", {{"*KEY INPUT", "*NO SUCH ITEM%41"}}, {"result=*NO SUCH ITEMA"}},
    {"input_names_missing_item_blank",
     {{"*KEY INPUT", "*MISSING%20ITEM"}},
     {"result=*MISSING ITEM"}},
    {"input_names_missing_item_long_key",
     {{"*KEY INPUT", kLongKey + "%41"}},
     {"result=" + kLongKey + "A"}},
    {"input_names_empty_item", {{"*KEY INPUT", "*EMPTY"}, {"*EMPTY", ""}}, {"result=*EMPTY"}},
    {"no_file_name", {}, {"result=*XVR FILE NAME"}},
    {"empty_file_name", {{"*XVR FILE NAME", ""}}, {"result=*XVR FILE NAME"}},
    {"looked_up_once_only", {{"*XVR FILE NAME", "*OTHER"}, {"*OTHER", "no"}}, {"result=*OTHER"}},
    {"nul_cuts_the_line", {{"*XVR FILE NAME", "a%00b"}}, {"result=a"}},
    {"nul_alone", {{"*XVR FILE NAME", "%00"}}, {"result="}},
    {"escaped_percent", {{"*XVR FILE NAME", "%2541"}}, {"result=%41"}},
    {"plus_stays", {{"*XVR FILE NAME", "a+b"}}, {"result=a+b"}},
    {"high_bytes_pass", {{"*XVR FILE NAME", kHigh}}, {"result=" + kHigh}},
    {"utf8_bytes", {{"*XVR FILE NAME", "Caf%C3%A9"}}, {"result=Caf\xC3\xA9"}},
    {"literal_percent_fails", {{"*XVR FILE NAME", "100%.txt"}}, {}},
    {"bad_escape_fails", {{"*XVR FILE NAME", "ok%20%zz"}}, {}},
    {"bad_input_fails", {{"*KEY INPUT", "%"}}, {}},
    {"input_starting_high_byte",
     {{"*KEY INPUT", "\xE9%41"}},
     {"result=\xE9"
      "A"}},
    {"space_starting_high_byte",
     {{"*XVR FILE NAME", "a%20b"}, {"*KEY SPACE", "\xE9!"}},
     {"result=a\xE9!b"}},
    {"input_below_star_not_looked_up",
     {{"*KEY INPUT", "%41b"}, {"%41b", "looked up"}, {"Ab", "looked up"}},
     {"result=Ab"}},
    {"input_star_alone", {{"*KEY INPUT", "*"}, {"*", "%41"}}, {"result=A"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Un20Items, testing::ValuesIn(kUn20Cases), CaseName());

TEST_F(PluginTest, Un20MakesExactlyTheseHostCalls) {
    a_.set_item("*XVR FILE NAME", "My%20Song.mp3");
    un20(a_);
    EXPECT_EQ(a_.calls(), (Lines{"qv_getver", "qv_getdata *KEY INPUT", "qv_getdata *KEY SPACE",
                                 "qv_getdata *XVR FILE NAME", "qv_setdata result=My Song.mp3"}));
    a_.reset();
    a_.set_item("*KEY INPUT", "a%20b");
    un20(a_);
    EXPECT_EQ(a_.calls(),
              (Lines{"qv_getdata *KEY INPUT", "qv_getdata *KEY SPACE", "qv_setdata result=a b"}))
        << "no binding or version check after the first pass; no look-up of plain input";
}

// Which host calls un20 makes for each kind of "input", after the two parameters' look-ups:
// an item is looked up only for a text that begins with "*".
struct CallsCase {
    const char* name;
    std::string input;
    Lines calls_after_parameters;
};

class Un20Calls : public PluginTest, public testing::WithParamInterface<CallsCase> {};

TEST_P(Un20Calls, LooksUpOnlyTextsStartingWithAStar) {
    un20(a_);  // the binding call
    forget(&a_, {{"*KEY INPUT", GetParam().input}, {"*X", "x"}});
    un20(a_);
    Lines calls = {"qv_getdata *KEY INPUT", "qv_getdata *KEY SPACE"};
    calls.insert(calls.end(), GetParam().calls_after_parameters.begin(),
                 GetParam().calls_after_parameters.end());
    EXPECT_EQ(a_.calls(), calls);
}

const CallsCase kCallsCases[] = {
    {"letter", "abc", {"qv_setdata result=abc"}},
    {"escape_first", "%2a", {"qv_setdata result=*"}},
    {"byte_below_star", ")x", {"qv_setdata result=)x"}},
    {"byte_above_star", "+x", {"qv_setdata result=+x"}},
    {"high_byte", "\xAAx", {"qv_setdata result=\xAAx"}},
    {"star", "*X", {"qv_getdata *X", "qv_setdata result=x"}},
};

INSTANTIATE_TEST_SUITE_P(Inputs, Un20Calls, testing::ValuesIn(kCallsCases), CaseName());

TEST_F(PluginTest, Un20FailureSendsNothingAtAll) {
    a_.set_item("*XVR FILE NAME", "%zz");
    un20(a_);
    EXPECT_EQ(a_.calls(), (Lines{"qv_getver", "qv_getdata *KEY INPUT", "qv_getdata *KEY SPACE",
                                 "qv_getdata *XVR FILE NAME"}));
}

// A line with up to 1 KiB of decoded text is built on the stack, so a typical call
// allocates nothing: from the file name, and from the "input" parameter (whose copy, past
// 256 bytes, the line holds too); past that, on the heap. (The texts' sizes around these
// thresholds, each way in, are input_sizes_test's.)
struct StackCase {
    const char* name;
    const char* key;
    std::size_t size;
    bool on_stack;
};

class Un20Stack : public PluginTest, public testing::WithParamInterface<StackCase> {};

TEST_P(Un20Stack, TypicalLinesAreBuiltOnTheStack) {
    un20(a_);  // the binding call
    forget(&a_, {{GetParam().key, std::string(GetParam().size, 'x')}});
    const char here = 0;
    un20(a_);
    ASSERT_EQ(a_.line_count(), 1u);
    // The plugin's frames lie just below this one on the same thread's stack.
    const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(&here);
    const std::uintptr_t line = a_.line_address(0);
    const bool on_stack = line < top && top - line < std::uintptr_t{256} * 1024;
    EXPECT_EQ(on_stack, GetParam().on_stack);
}

constexpr std::size_t kOnStack = queldora::kInlineLineText;

const StackCase kStackCases[] = {
    {"file_name_longest_on_the_stack", "*XVR FILE NAME", kOnStack, true},
    {"file_name_one_byte_more", "*XVR FILE NAME", kOnStack + 1, false},
    {"input_longest_on_the_stack", "*KEY INPUT", kOnStack, true},
    {"input_one_byte_more", "*KEY INPUT", kOnStack + 1, false},
};

INSTANTIATE_TEST_SUITE_P(Sizes, Un20Stack, testing::ValuesIn(kStackCases), CaseName());

// ---- Version gate and first call ----

TEST_F(PluginTest, OldHostGetsTheErrorLineThenNewerHostIsCheckedAgain) {
    a_.set_version(20299);
    a_.set_item("*XVR FILE NAME", "My%20Song.mp3");
    un20(a_);
    EXPECT_EQ(a_.calls(), (Lines{"qv_getver", std::string("qv_setdata ") + kVersionError}));

    forget(&a_, {{"*XVR FILE NAME", "My%20Song.mp3"}}, 20300);
    un20(a_);
    EXPECT_EQ(a_.calls().front(), "qv_getver") << "still a first call: binds and checks again";
    EXPECT_EQ(a_.lines(), Lines{"result=My Song.mp3"});
}

TEST_F(PluginTest, OnceTheGateHasPassedTheVersionIsNotCheckedAgain) {
    un20(a_);
    forget(&a_, {{"*XVR FILE NAME", "a%20b"}}, 1);
    un20(a_);
    EXPECT_EQ(a_.lines(), Lines{"result=a b"});
    EXPECT_EQ(a_.calls().front(), "qv_getdata *KEY INPUT");
}

TEST_F(PluginTest, OnceTheGateHasPassedTheFileNameIsNotUsed) {
    un20(a_);
    forget(&a_, {{"*XVR FILE NAME", "a%20b"}});
    plugin_.un20(missing_module_path().c_str());
    plugin_.un20(b_.path().c_str());
    EXPECT_EQ(a_.lines(), (Lines{"result=a b", "result=a b"}));
    EXPECT_TRUE(b_.calls().empty());
}

TEST_F(PluginTest, FailureInTheFirstPassingCallStillEndsTheFirstCall) {
    a_.set_item("*XVR FILE NAME", "%zz");
    un20(a_);
    EXPECT_TRUE(a_.lines().empty());
    forget(&a_, {{"*XVR FILE NAME", "ok"}}, 20299);
    un20(a_);
    EXPECT_EQ(a_.lines(), Lines{"result=ok"});
    EXPECT_EQ(a_.calls().front(), "qv_getdata *KEY INPUT");
}

TEST_F(PluginTest, ThreadsStartingAndEndingLeaveTheFirstCallAndBindingAlone) {
    un20(a_);
    std::thread([] {}).join();
    forget(&a_, {{"*XVR FILE NAME", "a%20b"}});
    plugin_.un20(missing_module_path().c_str());
    EXPECT_EQ(a_.lines(), Lines{"result=a b"}) << "no new first call after a thread came and went";
}

TEST_F(PluginTest, ReloadingTheLibraryStartsWithAFirstCallAgain) {
    un20(a_);
    std::string error;
    plugin_.close();
    ASSERT_EQ(plugin_.open(module_path(QUELDORA_PLUGIN_FILE), &error), qvhost::OpenStatus::ok);
    forget(&a_, {}, 20299);
    un20(a_);
    EXPECT_EQ(a_.lines(), Lines{kVersionError});
}

// ---- Hosts that can't be loaded or lack callbacks ----

TEST_F(PluginTest, UnloadableModuleEndsTheCallAndKeepsTheFirstCall) {
    plugin_.un20(missing_module_path().c_str());
    plugin_.un20(nullptr);
    plugin_.help(missing_module_path().c_str());
    plugin_.help(nullptr);
    a_.set_item("*XVR FILE NAME", "x%41");
    un20(a_);
    EXPECT_EQ(a_.calls().front(), "qv_getver");
    EXPECT_EQ(a_.lines(), Lines{"result=xA"});
}

TEST_F(PluginTest, FirstCallOnAnUnloadableModuleDoesNotUseAnEarlierBinding) {
    help(a_);
    forget(&a_, {{"*XVR FILE NAME", "x"}});
    plugin_.un20(missing_module_path().c_str());
    EXPECT_TRUE(a_.calls().empty()) << "no call through what qv_help bound";
    un20(a_);
    EXPECT_EQ(a_.calls().front(), "qv_getver") << "still a first call";
}

TEST_F(PluginTest, UnloadableModuleLeavesTheBindingAsItWas) {
    un20(a_);
    forget(&a_, {{"*XVR FILE NAME", "x"}});
    plugin_.help(missing_module_path().c_str());
    un20(a_);
    EXPECT_EQ(a_.lines(), Lines{"result=x"});
}

struct MissingCase {
    const char* name;
    const char* file;
    int version;
    Lines un20_calls;
    Lines help_calls;
};

class MissingCallbacks : public PluginTest, public testing::WithParamInterface<MissingCase> {};

TEST_P(MissingCallbacks, NoNullSlotIsCalled) {
    TestCallbackModule partial;
    open(&partial, GetParam().file);
    partial.set_version(GetParam().version);
    partial.set_item("*XVR FILE NAME", "x");
    un20(partial);
    EXPECT_EQ(partial.calls(), GetParam().un20_calls);
    forget(&partial, {{"*XVR FILE NAME", "x"}}, GetParam().version);
    help(partial);
    EXPECT_EQ(partial.calls(), GetParam().help_calls);
}

const MissingCase kMissingCases[] = {
    {"none", QVCB_NONE_FILE, 20300, {}, {}},
    {"no_getdata",
     QVCB_NO_GETDATA_FILE,
     20300,
     {"qv_getver"},
     {"qv_getver", "qv_setdata qv_result=result", "qv_setdata qv_function=un20",
      "qv_setdata qv_parameters=input=*XVR FILE NAME", "qv_setdata " + kFullHelp}},
    {"no_setdata", QVCB_NO_SETDATA_FILE, 20300, {"qv_getver"}, {"qv_getver"}},
    {"no_setdata_old_host", QVCB_NO_SETDATA_FILE, 20299, {"qv_getver"}, {"qv_getver"}},
    {"no_getver",
     QVCB_NO_GETVER_FILE,
     20300,
     {std::string("qv_setdata ") + kVersionError},
     {"qv_setdata " + kOldHostHelp}},
};

INSTANTIATE_TEST_SUITE_P(Modules, MissingCallbacks, testing::ValuesIn(kMissingCases), CaseName());

TEST_F(PluginTest, ModuleWithoutCallbacksKeepsTheFirstCall) {
    TestCallbackModule none;
    open(&none, QVCB_NONE_FILE);
    un20(none);
    a_.set_version(20299);
    un20(a_);
    EXPECT_EQ(a_.lines(), Lines{kVersionError});
}

// ---- qv_help ----

TEST_F(PluginTest, HelpRegistersThenSendsTheFullHelpText) {
    help(a_);
    EXPECT_EQ(a_.lines(), kRegistration);
    EXPECT_EQ(a_.calls().front(), "qv_getver");
    EXPECT_EQ(a_.calls().size(), 5u);
}

TEST_F(PluginTest, HelpOnAnOldHostSendsOnlyTheOldHostText) {
    a_.set_version(20299);
    help(a_);
    EXPECT_EQ(a_.lines(), Lines{kOldHostHelp});
    EXPECT_EQ(a_.lines()[0].compare(0, 16, "qv_help=qv_help="), 0);
}

TEST_F(PluginTest, HelpBindsAndChecksOnEveryCall) {
    help(a_);
    help(a_);
    un20(a_);
    help(a_);
    std::size_t checks = 0;
    for (const std::string& call : a_.calls()) checks += call == "qv_getver";
    EXPECT_EQ(checks, 4u);
}

TEST_F(PluginTest, HelpLeavesTheFirstCallAlone) {
    help(a_);
    b_.set_version(20299);
    un20(b_);
    EXPECT_EQ(b_.lines(), Lines{kVersionError}) << "un20 still binds and checks";
}

TEST_F(PluginTest, HelpRebindsForLaterUn20Calls) {
    un20(a_);
    b_.set_version(20299);
    b_.set_item("*XVR FILE NAME", "b%20file");
    help(b_);
    forget(&a_, {{"*XVR FILE NAME", "a%20file"}});
    un20(a_);
    EXPECT_TRUE(a_.calls().empty());
    EXPECT_EQ(b_.lines(), (Lines{kOldHostHelp, "result=b file"}))
        << "un20 uses the slots qv_help bound, without checking their version";
}

// ---- The longest line ----

TEST(ResultLine, LongestLineAHostTakesFitsOneByteMoreDoesNot) {
    // A 32-bit host's lengths are signed: it takes a line of at most 2^31 - 1 bytes, NUL
    // included, and un20's line is "result=", the text and that NUL.
    const std::size_t longest = 0x7FFFFFFF - std::string("result=").size() - 1;
    EXPECT_TRUE(queldora::result_line_fits(longest));
    EXPECT_FALSE(queldora::result_line_fits(longest + 1));
    EXPECT_TRUE(queldora::result_line_fits(0));
    EXPECT_FALSE(queldora::result_line_fits(static_cast<std::size_t>(-1)));
}

// Lines whose memory ("result=", a start of `before` bytes, the rest's bound and the
// decoder's room) comes to the address space's last byte, or would run past it. The rest is
// "%zz%20", whose decoding stops at once, so a host could take each line; its bound is as
// long as a case needs by the space text, a view that claims that length over one byte
// (only its length is read).
struct LayoutCase {
    const char* name;
    std::size_t before;
    std::size_t memory_past_the_end;  // the bytes the line's memory would need past the last
    bool fits;
};

// The most bytes a size_t counts: memory up to the address space's last byte.
constexpr std::size_t kLastByte = static_cast<std::size_t>(-1);

const LayoutCase kLayoutCases[] = {
    {"memory_to_the_last_byte", 0, 0, true},
    {"memory_a_byte_past_the_last", 0, 1, false},
    {"memory_to_the_last_byte_after_a_start", 1000, 0, true},
    {"memory_a_byte_past_the_last_after_a_start", 1000, 1, false},
    // A start longer than any line a host takes, and a bound that takes the memory's count
    // past the last byte and round to a few bytes.
    {"start_too_long_for_a_host_and_memory_wrapping", queldora::kMaxLineSize + 1, 48, false},
};

class LineLayoutAtTheEnd : public testing::TestWithParam<LayoutCase> {};

TEST_P(LineLayoutAtTheEnd, IsLaidOutJustWhenItsMemoryCanBeCounted) {
    const LayoutCase& c = GetParam();
    const std::string_view rest = "%zz%20";
    // The memory for a bound of b is LineLayout{before}.size() + b, counted past the last byte.
    const std::size_t bound =
        kLastByte - queldora::LineLayout{c.before}.size() + c.memory_past_the_end;
    // The one "%20" grows the text by the space text's size less its own three bytes.
    const char byte[] = "x";
    const std::string_view space(byte, bound - rest.size() + queldora::kEscapeSize);
    queldora::LineLayout layout{7};
    ASSERT_EQ(queldora::lay_out_line(rest, space, c.before, &layout), c.fits);
    if (c.fits) {
        EXPECT_EQ(layout.size(), kLastByte);
    } else {
        EXPECT_EQ(layout.bound, 7u) << "left alone when refused";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LineLayoutAtTheEnd, testing::ValuesIn(kLayoutCases), CaseName());

// Texts whose decoding could be one byte longer than the longest line a host takes, 2^31 - 8
// bytes of text: a plain start of 65,528 bytes, then 32,767 "%20" that each become 65,536
// bytes; and 16,385 "%20" that each become 131,064. The call sends nothing, and the next
// call works.
TEST_F(PluginTest, TextOneByteTooLongForAHostSendsNoLine) {
    std::string plain(65528, '\0');
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>('a' + i % 26);
    const struct {
        std::string input;
        std::size_t space_size;
    } kCases[] = {
        {plain + repeated("%20", 32767), 65536},
        {repeated("%20", 16385), 131064},
    };
    for (const auto& c : kCases) {
        forget(&a_, {{"*KEY INPUT", c.input}, {"*KEY SPACE", std::string(c.space_size, '_')}});
        un20(a_);
        EXPECT_TRUE(a_.lines().empty()) << c.space_size;
    }
    expect_next_call_works();
}

// An "input" parameter whose plain start and decoded rest each fit in a 32-bit size_t but
// whose sum does not: 65,636 plain bytes, then 65,535 "%20" that each become 65,536 bytes,
// 2^32 - 65,536 in all. A 32-bit build that let the sum wrap (to 100) would build the line
// in the stack buffer and write far past it. The call sends nothing and returns, and the
// next call works. Both calls run in a child process that says how they went: a process
// whose stack has been written over can end in any way at all, exit status 0 included.
TEST_F(PluginTest, InputWhoseLineSizeWouldWrapIsRefused) {
    forget(&a_, {{"*KEY INPUT", std::string(65636, 'a') + repeated("%20", 65535)},
                 {"*KEY SPACE", std::string(65536, '_')}});
    auto refused_then_next_call = [this] {
        un20(a_);
        const bool refused = a_.lines().empty();
        forget(&a_, {{"*XVR FILE NAME", "a%20b"}});
        un20(a_);
        const bool next_works = a_.lines() == Lines{"result=a b"};
        std::fprintf(stderr, "returned: %s, %s\n", refused ? "no line" : "a line sent",
                     next_works ? "next call works" : "next call fails");
        std::fflush(stderr);
        std::_Exit(0);
    };
    // A fresh process, not a fork: ThreadSanitizer's own thread would make a fork unsafe.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(refused_then_next_call(), testing::ExitedWithCode(0),
                "returned: no line, next call works");
}

// ---- Running out of memory ----

#if defined(_WIN32)
// A 32-bit process can't hold these result lines: 2.0 GB (within the longest line a host
// can take, so the allocation itself fails), about 3 GB, and past 4 GB.
TEST_F(PluginTest, LineTooLargeForTheProcessEndsTheCallQuietly) {
    static_assert(sizeof(void*) == 4, "the Windows build is 32-bit");
    const std::string spaces = repeated("%20", 1000000);
    for (const std::size_t space_size : {2000u, 3000u, 5000u}) {
        forget(&a_, {{"*XVR FILE NAME", spaces}, {"*KEY SPACE", std::string(space_size, '_')}});
        un20(a_);
        EXPECT_TRUE(a_.lines().empty()) << space_size;
    }
    // A short input is decoded for a blank as it is copied; with this "space" its line can't
    // be had, and the line for a blank must not go in its place.
    forget(&a_, {{"*KEY INPUT", repeated("%20", 85)}, {"*KEY SPACE", std::string(24000000, '_')}});
    un20(a_);
    EXPECT_TRUE(a_.lines().empty());
    expect_next_call_works();
}
#elif !defined(QUELDORA_SANITIZED)
TEST_F(PluginTest, OutOfMemoryEndsTheCallQuietly) {
    if (under_valgrind()) {
        GTEST_SKIP() << "valgrind aborts where a failed allocation would throw";
    }
    constexpr std::size_t kMiB = std::size_t{1024} * 1024;
    if (!AddressSpaceCap(64 * kMiB).holds()) {
        GTEST_SKIP() << "setrlimit(RLIMIT_AS) was accepted but not applied (as under qemu-user): "
                        "memory past the cap could still be had";
    }
    un20(a_);
    // The result line can't be allocated; then the copy of a plain input can't be made, nor
    // the copy of the "space" parameter. The big item is handed out as the host keeps it:
    // the host's own copy of it would fail under the cap too.
    const struct {
        std::map<std::string, std::string> items;
        const char* big;
    } kCases[] = {
        {{{"*XVR FILE NAME", repeated("%20", 2 * kMiB)}, {"*KEY SPACE", std::string(200, '_')}},
         "*XVR FILE NAME"},
        {{{"*KEY INPUT", std::string(256 * kMiB, 'x')}}, "*KEY INPUT"},
        {{{"*XVR FILE NAME", "a%20b"}, {"*KEY SPACE", std::string(256 * kMiB, '_')}}, "*KEY SPACE"},
        // A short input, decoded for a blank as it is copied, whose line for this "space"
        // can't be had: the line for a blank must not go in its place.
        {{{"*KEY INPUT", repeated("%20", 85)}, {"*KEY SPACE", std::string(kMiB, '_')}},
         "*KEY INPUT"},
    };
    for (const auto& c : kCases) {
        forget(&a_, c.items);
        a_.item_buffer(c.big);
        {
            AddressSpaceCap cap(64 * kMiB);
            un20(a_);
        }
        EXPECT_TRUE(a_.lines().empty()) << c.big;
    }
    expect_next_call_works();
}
#endif

#if defined(_WIN32)
TEST(DllExports, OrdinalsNameTheEntryPoints) {
    HMODULE dll = LoadLibraryA(module_path(QUELDORA_PLUGIN_FILE).c_str());
    ASSERT_NE(dll, nullptr);
    EXPECT_EQ(GetProcAddress(dll, MAKEINTRESOURCEA(1)), GetProcAddress(dll, "qv_help"));
    EXPECT_EQ(GetProcAddress(dll, MAKEINTRESOURCEA(2)), GetProcAddress(dll, "un20"));
    EXPECT_NE(GetProcAddress(dll, "un20"), nullptr);
    EXPECT_EQ(GetProcAddress(dll, MAKEINTRESOURCEA(3)), nullptr);
    EXPECT_EQ(GetProcAddress(dll, "_un20@4"), nullptr);
    FreeLibrary(dll);
}
#endif

}  // namespace
