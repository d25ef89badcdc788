// How the named options read their values: each reader turns an option's
// text into its typed value or refuses it, and each limit refuses a value that
// reads well but with which the analysis could not run or every sample would
// fail. The positional form hands such values on as they are; named options
// refuse them before any file is read.
//
// CLI11's own conversions are not used for numbers: they read through long
// double and take "010" as octal, while both command-line forms must hand the
// analyzer the value the positional form reads from the same text.
#ifndef ZENTRIMO_APP_OPTIONVALUES_H
#define ZENTRIMO_APP_OPTIONVALUES_H

#include "app/namedOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace zentrimo {

// The kinds of refused value. When several values on a line are wrong, the
// plainest kind is named: a missing value before a malformed number before an
// unknown choice before a number the analysis cannot work with, and within a
// kind the option that comes first in the parser's order
// (OptionRow::parseOrder).
enum class Refusal { none, missingValue, notANumber, notAChoice, outOfRange };

// Why a value that reads well is still refused; no reason for a good one.
struct Limit {
    Refusal refusal = Refusal::none;
    const char* reason = nullptr;  // ends "--max-p: '0' ", e.g. "is not above 0: ..."
};

// --- Readers: true and the value, or false (the value as it was) ------------

// The whole text a decimal number (readDecimal()), read as the positional form
// reads it: "1e999" is an infinity, which finiteLimit() then refuses.
bool readDecimalValue(const std::string& text, double& value);
// An optional sign and digits; beyond the int range clamped to it, as the
// positional form clamps it.
bool readWholeNumberValue(const std::string& text, int& value);
// Digits only, at least 1, within the int range: --jobs.
bool readThreadCount(const std::string& text, int& value);
// A format's name (kResultFormats).
bool readResultFormat(const std::string& text, ResultFormat& value);
// "tsv", "rdml" or "rdes".
bool readInputFormat(const std::string& text, InputFormat& value);
// --sample-name: true for "description", false for "id" (kSampleNameChoices).
bool readSampleName(const std::string& text, bool& fromDescription);
// --efficiency: "gene", "sample", "standard-curve" (kEfficiencyChoices), a
// decimal number (every target), or
// "TARGET=NUMBER" pairs separated by commas as splitNames() splits them
// (those targets; the others by gene). A target name is everything before
// its pair's last "="; a target named twice must have one number.
bool readEfficiencyChoice(const std::string& text, std::optional<EfficiencyChoice>& value);
// Names separated by commas, none empty. An id may hold a comma (RDML allows
// any text): "\," stands for a comma within a name and "\\" for a backslash;
// any other backslash is itself.
bool splitNames(const std::string& text, std::vector<std::string>& names);
// --reference: names as splitNames() splits them.
bool readNameList(const std::string& text, std::optional<std::vector<std::string>>& value);
// --genorm: "auto" (an empty list: the caller chooses) or names as above.
bool readCandidateList(const std::string& text, std::optional<std::vector<std::string>>& value);

// --- Limits -----------------------------------------------------------------

// Any number option: an infinity ("1e999") is not a finite number.
Limit finiteLimit(const double& value);
// --max-p: finite and above 0.
Limit pValueLimit(const double& value);
// --max-phase-size: finite, a whole number, at least 4.
Limit phaseSizeLimit(const double& value);
// --first-data-index: at least 1.
Limit firstIndexLimit(const int& value);
// --efficiency: every number finite, above 0 and below 2 (a fraction: 0.95
// is 95 %).
Limit efficiencyLimit(const std::optional<EfficiencyChoice>& value);

}  // namespace zentrimo

#endif
