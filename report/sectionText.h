// What the sections of the report page share across their files
// (reportSections.cpp the run's sections, quantSections.cpp those of the
// quantification): the dash of a missing value, the plus-minus between a
// value and its error, the opening of a <details> and a readable value with
// its full one. Internal to the report library: only the sections include it.
#ifndef ZENTRIMO_REPORT_SECTIONTEXT_H
#define ZENTRIMO_REPORT_SECTIONTEXT_H

#include <cstddef>
#include <string>

namespace zentrimo::report::detail {

// Missing values are shown as a dash; the summary says what it stands for.
const char* const kMissing = "\xE2\x80\x93";
const char* const kPlusMinus = " \xC2\xB1 ";

// A <details>, open or closed.
std::string detailsOpen(bool open);

// A list of any length, always open: past a screenful it scrolls inside its
// box, so the sections after it stay in reach (printing shows it whole).
std::string scrollingList(std::size_t items);

// A readable text with the full one in its tooltip.
std::string withFullValues(const std::string& readable, const std::string& full);

}  // namespace zentrimo::report::detail

#endif
