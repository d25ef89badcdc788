// What the sections of the report page share across their files
// (reportSections.cpp the run's sections, quantSections.cpp those of the
// quantification): the dash of a missing value, the plus-minus between a
// value and its error, the opening of a <details> and a readable value with
// its full one. Internal to the report library: only the sections include it.
#ifndef ZENTRIMO_REPORT_SECTIONTEXT_H
#define ZENTRIMO_REPORT_SECTIONTEXT_H

#include "report/htmlText.h"

#include <cstddef>
#include <map>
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

// A sentence as HTML, each option it names (--first-data-index) as code,
// which a narrow panel does not break at its hyphens.
std::string explanationHtml(const std::string& sentence);

// What a legend of flags says of each: its name, its rule.
template <typename Flag>
struct FlagWords {
    const char* (*name)(Flag);
    const char* (*rule)(Flag);
};

// A legend of flags, open: under a summary "TITLE (N RECORDS flagged)", a
// table with per flag of `all` how many of `records` carry it (the column
// COLUMN) and its rule.
template <typename Records, typename Flags, typename Flag>
void appendFlagTable(std::string& out, const Records& records, const Flags& all, FlagWords<Flag> words,
                     const std::string& title, const char* one, const char* many, const char* column) {
    std::map<Flag, std::size_t> counts;
    std::size_t flagged = 0;
    for (const auto& record : records) {
        for (Flag flag : record.flags) ++counts[flag];
        flagged += record.flags.empty() ? 0 : 1;
    }
    out += detailsOpen(true) + "<summary>" + title + " (" + std::to_string(flagged) + (flagged == 1 ? one : many) +
           " flagged)</summary><table class=\"legend\"><tr><th>Flag</th><th>" + column + "</th><th>Rule</th></tr>";
    for (Flag flag : all) {
        out += "<tr><td>" + std::string(words.name(flag)) + "</td><td>" + std::to_string(counts[flag]) +
               "</td><td style=\"text-align:left\">" + htmlText(words.rule(flag)) + "</td></tr>";
    }
    out += "</table></details>\n";
}

}  // namespace zentrimo::report::detail

#endif
