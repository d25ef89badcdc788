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

}  // namespace zentrimo

#endif
