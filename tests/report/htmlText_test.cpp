// Escaping of any text the report shows: markup characters, and bytes that
// are not valid UTF-8 or are control characters, each replaced by U+FFFD.
#include "report/htmlText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
    const char* label;
    std::string in;
    std::string out;
};

class htmlTextCases : public testing::TestWithParam<TextCase> {};

TEST_P(htmlTextCases, escapesMarkupAndReplacesBadBytes) {
    EXPECT_EQ(zentrimo::htmlText(GetParam().in), GetParam().out);
}

const std::string kReplacement = "\xEF\xBF\xBD";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    htmlText, htmlTextCases,
    testing::Values(TextCase{"plain", "boggy_F1_1", "boggy_F1_1"},
                    TextCase{"markup", "<b>a&b</b>", "&lt;b&gt;a&amp;b&lt;/b&gt;"},
                    TextCase{"quotes", "\"x\"'y'", "&quot;x&quot;&#39;y&#39;"},
                    TextCase{"twoByteKept", "\xC2\xB5g", "\xC2\xB5g"},           // U+00B5
                    TextCase{"fourByteKept", "\xF0\x9F\xA7\xAA", "\xF0\x9F\xA7\xAA"},  // U+1F9EA
                    TextCase{"strayByte", "a\xFF" "b", "a" + kReplacement + "b"},
                    TextCase{"latin1", "Gr\xFC" "n", "Gr" + kReplacement + "n"},
                    // Overlong "/" and a surrogate: each byte is replaced.
                    TextCase{"overlong", "\xC0\xAF", kReplacement + kReplacement},
                    TextCase{"surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
                    TextCase{"beyondUnicode", "\xF4\x90\x80\x80",
                             kReplacement + kReplacement + kReplacement + kReplacement},
                    TextCase{"cutShort", "x\xE2\x82", "x" + kReplacement + kReplacement},
                    TextCase{"control", std::string("a\x01z\x7F", 4), "a" + kReplacement + "z" + kReplacement},
                    TextCase{"nul", std::string("a\0b", 3), "a" + kReplacement + "b"},
                    TextCase{"tabAndLineEndsKept", "a\tb\r\nc", "a\tb\r\nc"},
                    // The edges of the ranges the second byte may take: the
                    // first and last code points kept, their neighbours not.
                    TextCase{"firstThreeByteKept", "\xE0\xA0\x80", "\xE0\xA0\x80"},  // U+0800
                    TextCase{"overlongThreeByte", "\xE0\x9F\xBF", kReplacement + kReplacement + kReplacement},
                    TextCase{"lastBeforeSurrogatesKept", "\xED\x9F\xBF", "\xED\x9F\xBF"},  // U+D7FF
                    TextCase{"firstFourByteKept", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},  // U+10000
                    TextCase{"overlongFourByte", "\xF0\x8F\xBF\xBF",
                             kReplacement + kReplacement + kReplacement + kReplacement},
                    TextCase{"lastCodePointKept", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"}),  // U+10FFFF
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.label); });
// clang-format on

}  // namespace
