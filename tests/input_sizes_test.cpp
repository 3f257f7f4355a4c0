// un20 on inputs of every size where the way it holds a text changes, and the bytes around
// each: the inline copy's and the inline line's room, the plain start that a long copy splits
// off, the decoding room, the sizes earlier builds switched at; each with a blank, another
// one-byte space text and one that makes the text grow, given either way a host hands a text
// over. Each line is checked against the plain reference decoder.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "plugin_fixture.h"
#include "reference_decode.h"

namespace {

enum class Way { input_parameter, file_name };

enum class Shape {
    escapes,      // escapes all along, %20 among them: its decoding is much shorter
    words,        // words between "%20": its decoding is nearly as long
    plain_start,  // half its bytes without a '%', then escapes
    one_escape,   // one "%20" amid plain bytes: its decoding is all but as long
};

struct SizeCase {
    std::size_t size;
    Shape shape;
    const char* space;
    Way way;
};

// "space" values: one blank, another one-byte text, and one longer than an escape.
constexpr const char* kSpaces[] = {" ", "_", "<-->"};

// Sizes around each point where un20 or its copies change how they hold a text.
constexpr std::size_t kSizes[] = {1,    2,    3,    15,   16,   17,   31,   32,   33,   63,
                                  64,   65,   225,  226,  230,  255,  256,  257,  511,  512,
                                  1007, 1008, 1009, 1023, 1024, 1025, 1031, 1032, 1033, 1040,
                                  1056, 1057, 1063, 1064, 1065, 1100, 2048, 4097};

// A text of exactly `size` bytes in that shape: whole escapes where they fit, so that it
// decodes, and a plain byte to end it where an escape would not.
std::string text_of(std::size_t size, Shape shape) {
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

void PrintTo(const SizeCase& c, std::ostream* os) {
    const char* const shapes[] = {" escapes", " words", " plain_start", " one_escape"};
    *os << c.size << shapes[static_cast<int>(c.shape)] << " space \"" << c.space << "\" "
        << (c.way == Way::input_parameter ? "input" : "file_name");
}

std::vector<SizeCase> all_cases() {
    std::vector<SizeCase> cases;
    for (const std::size_t size : kSizes) {
        for (const Shape shape :
             {Shape::escapes, Shape::words, Shape::plain_start, Shape::one_escape}) {
            for (const char* space : kSpaces) {
                for (const Way way : {Way::input_parameter, Way::file_name}) {
                    cases.push_back({size, shape, space, way});
                }
            }
        }
    }
    return cases;
}

class InputSizes : public PluginTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(InputSizes, LineIsTheReferenceDecoding) {
    const SizeCase& c = GetParam();
    const std::string text = text_of(c.size, c.shape);
    ASSERT_EQ(text.size(), c.size);
    a_.set_item(c.way == Way::input_parameter ? "*KEY INPUT" : "*XVR FILE NAME", text);
    a_.set_item("*KEY SPACE", c.space);
    un20(a_);
    const Decoding expected = reference::decode(text, c.space);
    ASSERT_TRUE(expected.ok()) << expected;
    EXPECT_EQ(a_.lines(), Lines{"result=" + expected.text});
}

INSTANTIATE_TEST_SUITE_P(EverySize, InputSizes, testing::ValuesIn(all_cases()));

}  // namespace
