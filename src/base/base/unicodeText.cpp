#include "base/unicodeText.h"

#include <cstddef>

namespace zentrimo {

namespace {

bool continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// The length of the UTF-8 character at `k`, or the number of bytes that make
// the maximal invalid part there (at least 1) with `valid` false.
std::size_t characterAt(std::string_view text, std::size_t k, bool& valid) {
    const auto byte = [&](std::size_t j) { return static_cast<unsigned char>(text[j]); };
    const unsigned char lead = byte(k);
    valid = true;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range the second byte must lie in
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong below U+10000
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        valid = false;
        return 1;
    }
    std::size_t j = 1;
    for (; j < length && k + j < text.size(); ++j) {
        const unsigned char c = byte(k + j);
        if (j == 1 ? (c < low || c > high) : !continuation(c)) break;
    }
    valid = j == length;
    return j;
}

bool forbiddenInXml(std::string_view character) {
    if (character.size() == 1) {
        const auto c = static_cast<unsigned char>(character[0]);
        return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
    }
    return character == "\xEF\xBF\xBE" || character == "\xEF\xBF\xBF";
}

}  // namespace

namespace {

void appendEscaped(std::string& out, std::string_view bytes) {
    constexpr char kHex[] = "0123456789abcdef";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
}

bool isControl(std::string_view character, bool valid) {
    const auto lead = static_cast<unsigned char>(character[0]);
    if (!valid) return lead >= 0x80 && lead <= 0x9F;
    if (character.size() == 1) return lead < 0x20 || lead == 0x7F;
    return lead == 0xC2 && static_cast<unsigned char>(character[1]) <= 0x9F;
}

}  // namespace

std::string shownOnTerminal(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t k = 0; k < line.size();) {
        bool valid = true;
        std::size_t length = characterAt(line, k, valid);
        // An invalid part is looked at byte by byte: its lead may be a C1
        // byte while what follows is text.
        if (!valid) length = 1;
        const std::string_view character = line.substr(k, length);
        if (isControl(character, valid)) {
            appendEscaped(out, character);
        } else {
            out += character;
        }
        k += length;
    }
    return out;
}

std::string validUtf8(std::string_view text, bool xmlCharacters) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size();) {
        bool valid = true;
        const std::size_t length = characterAt(text, k, valid);
        const std::string_view character = text.substr(k, length);
        if (valid && !(xmlCharacters && forbiddenInXml(character))) {
            out += character;
        } else {
            out += kReplacementCharacter;
        }
        k += length;
    }
    return out;
}

}  // namespace zentrimo
