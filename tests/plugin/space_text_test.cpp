// un20 with "space" values that begin like the default blank, or are one byte like it, each
// given after a call with another one, either way in: only one blank decodes as the default;
// and space texts around the size the copy holds inline.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/plugin/plugin_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/reference_decode.h"

namespace {

struct SpaceCase {
    std::string name;
    std::string space;
    const char* key;  // where the host has the text: "*KEY INPUT" or "*XVR FILE NAME"
};

// Besides those like a blank, three as long as the copy's inline room, and a byte either side;
// each with its name.
const std::pair<const char*, std::string> kSpaceValues[] = {{"blank", " "},
                                                            {"two_blanks", "  "},
                                                            {"blank_underscore", " _"},
                                                            {"underscore", "_"},
                                                            {"tab", "\t"},
                                                            {"plus", "+"},
                                                            {"byte_A0", "\xa0"},
                                                            {"s255", std::string(255, 's')},
                                                            {"s256", std::string(256, 's')},
                                                            {"s257", std::string(257, 's')}};

std::vector<SpaceCase> all_cases() {
    std::vector<SpaceCase> cases;
    for (const auto& [name, space] : kSpaceValues) {
        cases.push_back({std::string(name) + "_input", space, "*KEY INPUT"});
        cases.push_back({std::string(name) + "_file_name", space, "*XVR FILE NAME"});
    }
    return cases;
}

class SpaceTexts : public PluginTest, public testing::WithParamInterface<SpaceCase> {};

TEST_P(SpaceTexts, EachEscapeTwentyBecomesExactlyTheSpaceText) {
    const std::string text = "My%20Song%20-%20Caf%C3%A9.mp3";
    a_.set_item(GetParam().key, text);
    a_.set_item("*KEY SPACE", "x y");
    un20(a_);
    a_.set_item("*KEY SPACE", GetParam().space);
    un20(a_);
    EXPECT_EQ(a_.lines(), (Lines{"result=" + reference::decode(text, "x y").text,
                                 "result=" + reference::decode(text, GetParam().space).text}));
}

INSTANTIATE_TEST_SUITE_P(BesideTheBlank, SpaceTexts, testing::ValuesIn(all_cases()), CaseName());

// Every one-byte "space", over texts long enough for a decoding path's widest vectors, each
// way in: each "%20" becomes that byte, and no other.
TEST_F(PluginTest, EveryOneByteSpaceTakesThePlaceOfEachEscapeTwenty) {
    const std::string text =
        "a%20b%20cdefghijklmnopqrstuvwxyz0123456789%20" + std::string(90, 'z') + "%20%41%20";
    for (const char* key : {"*KEY INPUT", "*XVR FILE NAME"}) {
        forget(&a_, {{key, text}});
        for (int byte = 1; byte < 256; ++byte) {
            const std::string space(1, static_cast<char>(byte));
            a_.set_item("*KEY SPACE", space);
            un20(a_);
        }
        Lines expected;
        for (int byte = 1; byte < 256; ++byte) {
            expected.push_back(
                "result=" + reference::decode(text, std::string(1, static_cast<char>(byte))).text);
        }
        EXPECT_EQ(a_.lines(), expected) << key;
    }
}

}  // namespace
