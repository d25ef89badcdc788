// An enumeration's values with the name outputs write for each and, where it
// has one, the sentence that says what it means: one table an enumeration,
// so that a value, its name and its text cannot drift apart.
#ifndef ZENTRIMO_BASE_ENUMTEXT_H
#define ZENTRIMO_BASE_ENUMTEXT_H

#include <array>
#include <cstddef>
#include <string>

namespace zentrimo {

template <typename Enum>
struct EnumText {
    Enum value;
    const char* name;
    std::string text = {};
};

// The entry of `value`; the first entry for a value the table lacks.
template <typename Enum, std::size_t N>
const EnumText<Enum>& entryOf(const std::array<EnumText<Enum>, N>& table, Enum value) {
    for (const EnumText<Enum>& entry : table) {
        if (entry.value == value) return entry;
    }
    return table[0];
}

}  // namespace zentrimo

#endif
