// un20 on inputs of every size where the way it holds or decodes a text changes, and the
// bytes around each: the decoding paths' vector widths and the blocks they read, the input
// copy's room on the stack and the line's; each with a blank, another one-byte space text and
// one that makes the text grow, given each way a host hands a text over: as the file name, as
// the "input" parameter, and as an item that parameter names. Each line is checked against
// the plain reference decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "queldora/inline_sizes.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/reference_decode.h"

namespace {

enum class Way { input_parameter, file_name, named_item };

enum class Shape {
    escapes,      // escapes all along, %20 among them: its decoding is much shorter
    words,        // words between "%20": its decoding is nearly as long
    plain_start,  // half its bytes without a '%', then escapes
    one_escape,   // one "%20" amid plain bytes: its decoding is all but as long
    plain,        // no '%' at all: it comes back as it is
};

// "space" values: one blank, another one-byte text, and one longer than an escape.
constexpr const char* kSpaces[] = {" ", "_", "<-->"};

// Sizes around each point where un20 or its copies change how they hold a text: a block of
// 16 or 32 bytes, and the two bytes after it that a block reads too; four of them, as a plain
// run goes; the 256 bytes the "input" parameter's copy holds on the stack; the 1 KiB of text
// the line holds there; and far past them all.
constexpr std::size_t kBlockWidths[] = {16, 32};

std::vector<std::size_t> all_sizes() {
    std::vector<std::size_t> sizes = {1, 2, 3, 2048, 4097};
    for (const std::size_t width : kBlockWidths) {
        for (const std::size_t edge : {width, width + 2, 4 * width, 4 * width + 2}) {
            sizes.insert(sizes.end(), {edge - 1, edge, edge + 1});
        }
    }
    for (const std::size_t edge : {queldora::kInlineInput, queldora::kInlineLineText}) {
        sizes.insert(sizes.end(), {edge - 1, edge, edge + 1});
    }
    // Each once: the widths' edges meet (four 16-byte blocks are two of 32).
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

// A text of exactly `size` bytes in that shape: whole escapes where they fit, so that it
// decodes, and a plain byte to end it where an escape would not.
std::string text_of(std::size_t size, Shape shape) {
    if (shape == Shape::plain) {
        std::string text(size, 'x');
        for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
        return text;
    }
    if (shape == Shape::one_escape) {
        std::string text(size, 'x');
        for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('A' + i % 26);
        if (size >= 3) text.replace((size - 3) / 2, 3, "%20");
        return text;
    }
    static const std::string kEscapes = "Ab%20c%C3%A9d%7e";  // 16 bytes, three escapes
    static const std::string kWords = "Quick%20brown%20fox%20jumps";
    const std::string& kUnit = shape == Shape::words ? kWords : kEscapes;
    std::string text = shape == Shape::plain_start ? std::string(size / 2, 'p') : std::string();
    while (text.size() + kUnit.size() <= size) text += kUnit;
    for (std::size_t i = 0; text.size() < size; ++i) {
        const bool escape_fits = kUnit[i] == '%' && text.size() + 3 <= size;
        if (kUnit[i] == '%' && !escape_fits) {
            text += 'z';
            continue;
        }
        text += kUnit[i];
        if (escape_fits) {
            text += kUnit[i + 1];
            text += kUnit[i + 2];
            i += 2;
        }
    }
    return text;
}

struct SizeCase {
    std::string name;
    std::size_t size;
    Way way;
};

std::vector<SizeCase> all_cases() {
    const char* const ways[] = {"input", "file_name", "named_item"};
    std::vector<SizeCase> cases;
    for (const std::size_t size : all_sizes()) {
        for (const Way way : {Way::input_parameter, Way::file_name, Way::named_item}) {
            const std::string name = std::to_string(size) + "_" + ways[static_cast<int>(way)];
            cases.push_back({name, size, way});
        }
    }
    return cases;
}

// The items a host holds to hand text over in that way, with that "space".
std::map<std::string, std::string> items_for(Way way, const std::string& text, const char* space) {
    switch (way) {
        case Way::input_parameter:
            return {{"*KEY INPUT", text}, {"*KEY SPACE", space}};
        case Way::file_name:
            return {{"*XVR FILE NAME", text}, {"*KEY SPACE", space}};
        case Way::named_item:
            break;
    }
    return {{"*KEY INPUT", "*TEXT"}, {"*TEXT", text}, {"*KEY SPACE", space}};
}

// One plugin for each size and way, called for each shape and "space" in turn: the plugin
// loaded afresh for each of the 1,575 cases would make the Windows suite minutes longer.
class InputSizes : public PluginTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(InputSizes, LineIsTheReferenceDecoding) {
    const SizeCase& c = GetParam();
    const char* const shapes[] = {"escapes", "words", "plain_start", "one_escape", "plain"};
    for (const Shape shape :
         {Shape::escapes, Shape::words, Shape::plain_start, Shape::one_escape, Shape::plain}) {
        const std::string text = text_of(c.size, shape);
        ASSERT_EQ(text.size(), c.size) << shapes[static_cast<int>(shape)];
        for (const char* space : kSpaces) {
            SCOPED_TRACE(std::string(shapes[static_cast<int>(shape)]) + ", space \"" + space +
                         "\"");
            forget(&a_, items_for(c.way, text, space));
            un20(a_);
            const Decoding expected = reference::decode(text, space);
            ASSERT_TRUE(expected.ok()) << expected;
            EXPECT_EQ(a_.lines(), Lines{"result=" + expected.text});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EverySize, InputSizes, testing::ValuesIn(all_cases()), CaseName());

}  // namespace
