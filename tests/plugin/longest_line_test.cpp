// The longest line a host takes is sent, though the decoder's bound for its text is longer
// than any line a host takes, and a line one byte longer is refused; with the text given as
// the file name, and as the "input" parameter, whose long copy is decoded after its plain
// start. The host module (line_reader_host.cpp) hands the line to the test where the plugin
// keeps it, so that the plugin's line, about 2 GiB, is the one big block of memory; its
// length, its start, its end and a sample of its bytes are checked against what each must be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "qvhost/dynlib.h"
#include "qvhost/stand_in_host.h"
#include "tests/support/case_name.h"
#include "tests/support/test_modules.h"
#include "tests/support/under_valgrind.h"

namespace {

// The text: a plain start, then 1,000 "%20", each becoming a space text of 2,147,483 bytes and
// the first 300 followed by an escape of one byte, then a plain end. Those make the longest
// text a line can hold, 2^31 - 1 bytes with "result=" and the NUL. The decoder's bound counts
// each escape's three bytes, and is 2,147,484,239 bytes: 600 more than that.
constexpr std::size_t kLongestLine = 0x7FFFFFFF;  // NUL included
constexpr std::size_t kKeySize = 7;               // "result="
constexpr std::size_t kSpaceSize = 2147483;
constexpr std::size_t kSpaces = 1000;
constexpr std::size_t kEscapes = 300;
constexpr std::size_t kStart = 170;
constexpr std::size_t kEnd = kLongestLine - kKeySize - 1 - kSpaces * kSpaceSize - kEscapes - kStart;
static_assert(kEnd == 169, "the plain end is what the longest line leaves");
// Where the spaces that have an escape after them end, in the text.
constexpr std::size_t kEscapedUnits = kStart + kEscapes * (kSpaceSize + 1);

// A well mixed number for position i, so that no byte repeats at any fixed distance.
std::uint32_t mixed(std::size_t i) {
    std::uint32_t x = static_cast<std::uint32_t>(i) * 0x9E3779B1u;
    x ^= x >> 15;
    x *= 0x85EBCA77u;
    return x ^ (x >> 13);
}

// A plain byte, no '%': a letter or a digit.
char plain_byte(std::size_t i) {
    constexpr char kPlain[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    return kPlain[mixed(i) % (sizeof kPlain - 1)];
}

// The space text's byte i: any byte but NUL, '%' among them (it is never decoded).
char space_byte(std::size_t i) { return static_cast<char>(1 + mixed(i + 0x5000) % 255); }

// The byte escape i spells: any byte but NUL and the blank, which "%20" would spell.
char escaped_byte(std::size_t i) {
    const char byte = static_cast<char>(1 + mixed(i + 0xE000) % 255);
    return byte == ' ' ? '!' : byte;
}

std::string space_text() {
    std::string space(kSpaceSize, '\0');
    for (std::size_t i = 0; i < kSpaceSize; ++i) space[i] = space_byte(i);
    return space;
}

// The input, with `more` plain bytes after what the longest line holds.
std::string input_text(std::size_t more) {
    static const char kHex[] = "0123456789abcdef0123456789ABCDEF";
    std::string input;
    for (std::size_t i = 0; i < kStart; ++i) input += plain_byte(i);
    for (std::size_t i = 0; i < kSpaces; ++i) {
        input += "%20";
        if (i < kEscapes) {
            const auto byte = static_cast<unsigned char>(escaped_byte(i));
            const char* const digits = kHex + (i % 2) * 16;  // lower and upper case in turn
            input += {'%', digits[byte >> 4], digits[byte & 0xF]};
        }
    }
    for (std::size_t i = 0; i < kEnd + more; ++i) input += plain_byte(kStart + i);
    return input;
}

// The byte the longest line must have at pos.
char line_byte(std::size_t pos) {
    if (pos < kKeySize) return "result="[pos];
    const std::size_t at = pos - kKeySize;
    if (at < kStart) return plain_byte(at);
    if (at < kEscapedUnits) {
        const std::size_t unit = (at - kStart) / (kSpaceSize + 1);
        const std::size_t in_unit = (at - kStart) % (kSpaceSize + 1);
        return in_unit < kSpaceSize ? space_byte(in_unit) : escaped_byte(unit);
    }
    const std::size_t spaces_end = kEscapedUnits + (kSpaces - kEscapes) * kSpaceSize;
    if (at < spaces_end) return space_byte((at - kEscapedUnits) % kSpaceSize);
    return plain_byte(kStart + (at - spaces_end));
}

// What the host saw of the lines it got.
struct Seen {
    int lines = 0;
    std::size_t length = 0;
    std::size_t checked = 0;
    std::size_t wrong = 0;
    std::size_t first_wrong = 0;
};
Seen seen;

void check_byte(const char* line, std::size_t pos) {
    ++seen.checked;
    if (line[pos] != line_byte(pos) && seen.wrong++ == 0) seen.first_wrong = pos;
}

// The host's reader: the line's length; then, when that is right, its first and last 64 KiB,
// the bytes around each escaped byte and each space text's end, and 100,000 bytes all along.
void read_line(const char* line) {
    ++seen.lines;
    seen.length = std::strlen(line);
    if (seen.length != kLongestLine - 1) return;
    constexpr std::size_t kEdge = std::size_t{64} * 1024;
    for (std::size_t pos = 0; pos < kEdge; ++pos) check_byte(line, pos);
    for (std::size_t pos = seen.length - kEdge; pos < seen.length; ++pos) check_byte(line, pos);
    for (std::size_t unit = 1; unit <= kSpaces; ++unit) {
        const std::size_t end = kKeySize + kStart + unit * kSpaceSize + std::min(unit, kEscapes);
        for (std::size_t pos = end - 2; pos < end + 2; ++pos) check_byte(line, pos);
    }
    for (std::size_t i = 0; i < 100000; ++i) check_byte(line, mixed(i + 0x9000) % seen.length);
}

// The memory this system can give without swapping; 0 where it does not say.
std::size_t memory_available() {
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    std::size_t kib = 0;
    std::string unit;
    while (meminfo >> name >> kib >> unit) {
        if (name == "MemAvailable:") return kib * 1024;
    }
    return 0;
}

struct WayCase {
    const char* name;
    const char* key;  // the item the host hands the text out as
};

const WayCase kWays[] = {
    {"as_the_file_name", "*XVR FILE NAME"},
    {"as_the_input_parameter", "*KEY INPUT"},
};

typedef void (*line_reader_host_set_fn)(const char* input_key, const char* input,
                                        const char* space_text, void (*reader)(const char*));

class LongestLine : public testing::TestWithParam<WayCase> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_EQ(plugin_.open(module_path(QUELDORA_PLUGIN_FILE), &error), qvhost::OpenStatus::ok)
            << error;
        host_ = qvhost::dynlib_open(module_path(LINE_READER_HOST_FILE), &error);
        ASSERT_NE(host_, nullptr) << error;
        set_ = reinterpret_cast<line_reader_host_set_fn>(
            qvhost::dynlib_symbol(host_, "line_reader_host_set"));
        ASSERT_NE(set_, nullptr);
        seen = Seen{};
    }
    void TearDown() override {
        if (set_ != nullptr) set_(nullptr, nullptr, nullptr, nullptr);
        plugin_.close();
        if (host_ != nullptr) qvhost::dynlib_close(host_);
    }

    // One un20 call on these texts, each line going to read_line.
    void un20(const std::string& input, const std::string& space) {
        set_(GetParam().key, input.c_str(), space.c_str(), read_line);
        plugin_.un20(module_path(LINE_READER_HOST_FILE).c_str());
    }

    qvhost::Plugin plugin_;
    void* host_ = nullptr;
    line_reader_host_set_fn set_ = nullptr;
};

TEST_P(LongestLine, IsSentWhole) {
    if (sizeof(void*) < 8) GTEST_SKIP() << "a 32-bit process can't hold a line of 2 GiB";
    if (under_valgrind()) GTEST_SKIP() << "valgrind would take minutes over 2 GiB";
#if defined(QUELDORA_TSAN)
    GTEST_SKIP() << "ThreadSanitizer's shadow of the line would take twice its memory again, "
                    "and there are no threads here to check";
#endif
    constexpr std::size_t kLineMemory = std::size_t{5} << 29;  // the line's, with room: 2.5 GiB
    if (memory_available() < kLineMemory) GTEST_SKIP() << "less than 2.5 GiB of memory free";
    void* const probe = std::malloc(kLineMemory);
    if (probe == nullptr) GTEST_SKIP() << "2.5 GiB of memory can't be had";
    std::free(probe);

    un20(input_text(0), space_text());
    ASSERT_EQ(seen.lines, 1);
    ASSERT_EQ(seen.length, kLongestLine - 1) << "the line's length, its NUL left out";
    EXPECT_EQ(seen.wrong, 0u) << "of " << seen.checked << " bytes checked; the first at "
                              << seen.first_wrong;
}

TEST_P(LongestLine, OneByteLongerIsRefused) {
    // Refused before any memory is taken for it, so it runs on every build.
    un20(input_text(1), space_text());
    EXPECT_EQ(seen.lines, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, LongestLine, testing::ValuesIn(kWays), CaseName());

}  // namespace
