// Text from a plate's or an export's bytes made fit for a document that must
// be UTF-8: the JSON results (whose library applies the same rule) and the
// RDML documents, which are XML 1.0 besides.
#ifndef ZENTRIMO_BASE_UNICODETEXT_H
#define ZENTRIMO_BASE_UNICODETEXT_H

#include <string>
#include <string_view>

namespace zentrimo {

// U+FFFD, the replacement character, in UTF-8.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// `text` with every byte sequence that is not UTF-8 replaced by U+FFFD: one
// per maximal part of a sequence that could have begun a character (a lead
// byte and the continuation bytes that fit it), so "\xE2\x82" is one and
// "\xC0\xAF" two; overlong forms, surrogates (U+D800 to U+DFFF) and code
// points past U+10FFFF are no UTF-8. This is the rule the JSON writer's
// library follows when it replaces bytes. With `xmlCharacters`, the
// characters XML 1.0 forbids also become U+FFFD: the C0 controls other than
// tab, line feed and carriage return, and U+FFFE and U+FFFF.
std::string validUtf8(std::string_view text, bool xmlCharacters = false);

// One line of text as a terminal may show it: every control character
// becomes its bytes escaped as \xHH (ESC as \x1b), so that a name from a file
// cannot move the cursor, recolour or retitle the terminal, or start a line
// of its own. Control characters are the C0 ones (tab and line end too), DEL
// and the C1 ones, whether written as UTF-8 (U+0080 to U+009F) or as single
// bytes that are no UTF-8 (0x80 to 0x9F, which some terminals obey). Every
// other byte stays as it is: UTF-8 text and the letters of other encodings.
std::string shownOnTerminal(std::string_view line);

}  // namespace zentrimo

#endif
