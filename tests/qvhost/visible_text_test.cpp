// How qvhost shows a line's bytes.
#include <gtest/gtest.h>

#include <string>

#include "qvhost/visible_text.h"

namespace {

// A backslash is itself doubled, so a line feed, shown as \n, can't be mistaken for a backslash
// followed by an n.
TEST(VisibleText, ShowsEveryByteUnambiguously) {
    const struct {
        // A std::string, so that a case can hold a NUL: the five-byte one, built with its length,
        // would otherwise be empty.
        std::string raw;
        std::string shown;
    } cases[] = {
        {"result=My Song.mp3", "result=My Song.mp3"},
        {"a\r\nb", "a\\r\\nb"},
        {"tab\there", "tab\\there"},
        {R"(back\slash)", R"(back\\slash)"},
        {"Caf\xC3\xA9", "Caf\\xC3\\xA9"},
        {std::string("\x00\x01\x1F\x7F\xFF", 5), R"(\x00\x01\x1F\x7F\xFF)"},
        {" ~", " ~"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(qvhost::visible_text(c.raw), c.shown) << c.shown;
}

}  // namespace
