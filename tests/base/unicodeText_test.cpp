// Text made valid UTF-8, and valid XML 1.0 characters, for the result
// documents: each bad byte sequence or forbidden character becomes one
// U+FFFD, and everything else stays byte for byte.
#include "base/unicodeText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kR = "\xEF\xBF\xBD";  // U+FFFD

TEST(unicodeText, badSequencesAndXmlForbiddenCharactersBecomeReplacementCharacters) {
    struct Case {
        std::string text;
        std::string utf8;  // validUtf8(text)
        std::string xml;   // validUtf8(text, true)
    };
    const Case cases[] = {
        {"plain \t\n\r text", "plain \t\n\r text", "plain \t\n\r text"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"caf\xE9", "caf" + kR, "caf" + kR},                         // Latin-1 byte
        {"a\xE2\x82z", "a" + kR + "z", "a" + kR + "z"},              // cut sequence: one for its two bytes
        {"a\xE2\x82", "a" + kR, "a" + kR},                           // cut at the end
        {"\xC0\xAF", kR + kR, kR + kR},                              // overlong "/"
        {"\xE0\x80\xAF", kR + kR + kR, kR + kR + kR},                // overlong, three bytes
        {"\xED\xA0\x80", kR + kR + kR, kR + kR + kR},                // lone surrogate U+D800
        {"\xF4\x90\x80\x80", kR + kR + kR + kR, kR + kR + kR + kR},  // past U+10FFFF
        {"\xF5\xBF", kR + kR, kR + kR},
        {"\x80x", kR + "x", kR + "x"},                                      // continuation byte alone
        {"a\fb\x01z", "a\fb\x01z", "a" + kR + "b" + kR + "z"},              // C0 controls
        {"\x7F", "\x7F", "\x7F"},                                           // DEL is an XML character
        {"\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBE\xEF\xBF\xBF", kR + kR},  // U+FFFE, U+FFFF
        {"\xEF\xBF\xBD\xEF\xBF\xBC", "\xEF\xBF\xBD\xEF\xBF\xBC", "\xEF\xBF\xBD\xEF\xBF\xBC"},
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zentrimo::validUtf8(c.text), c.utf8) << c.text;
        EXPECT_EQ(zentrimo::validUtf8(c.text, true), c.xml) << c.text;
    }
}

}  // namespace
