// The named-option form of the command line: when it applies, what each
// option sets, the values it refuses with their messages, help and version,
// and the output file names.
#include "app/namedOptions.h"
#include "app/optionTable.h"

#include "base/numberText.h"
#include "analysis/resultLayout.h"
#include "app/bytesRun.h"
#include "output/runOutcome.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

using zentrimo::NamedCommandLine;
using zentrimo::NamedRequest;
using zentrimo::parseNamedOptions;
using zentrimo::ResultFormat;
using Values = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Which form a command line uses.

struct FormCase {
    Values values;
    bool named;
    const char* why;
};

class namedOptionsForm : public testing::TestWithParam<FormCase> {};

TEST_P(namedOptionsForm, namedOnlyForDoubleDashOrLeadingDashLetter) {
    const FormCase& c = GetParam();
    SCOPED_TRACE(c.why);
    EXPECT_EQ(zentrimo::usesNamedOptions(c.values), c.named);
}

INSTANTIATE_TEST_SUITE_P(
    namedOptions, namedOptionsForm,
    testing::Values(FormCase{{}, false, "no values: the positional defaults"},
                    FormCase{{"/?"}, false, "the positional help"},
                    FormCase{{"plate.tsv", "0", "out.tsv", "0"}, false, "four positional values"},
                    FormCase{{"plate.tsv", "0", "out.tsv", "0", "0.05", "1.5", "-0.5"}, false,
                             "a negative number is a positional value"},
                    FormCase{{"-0.5"}, false, "a dash and a digit first"},
                    FormCase{{"-"}, false, "a lone dash first"},
                    FormCase{{"-.5", "x"}, false, "a dash and a point first"},
                    FormCase{{"plate.tsv", "-q"}, false, "a short option after the first value"},
                    FormCase{{"\xc3\xa9t\xc3\xa9.tsv"}, false, "a UTF-8 name"},
                    FormCase{{"-\xc3\xa9"}, false, "a dash and a non-ASCII byte first"},
                    FormCase{{"-q", "plate.tsv"}, true, "a dash and a letter first"},
                    FormCase{{"-Z"}, true, "an upper-case letter counts"},
                    FormCase{{"plate.tsv", "--quiet"}, true, "a long option anywhere"},
                    FormCase{{"a", "b", "c", "--"}, true, "the end-of-options marker"},
                    FormCase{{"a", "--max-p=0.1"}, true, "a long option with its value"}));

// ---------------------------------------------------------------------------
// What the options set.

TEST(namedOptions, defaultsAreThePositionalOnes) {
    const NamedCommandLine line = parseNamedOptions({"-q", "plate.tsv"});
    ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
    const zentrimo::NamedOptions& o = line.options;
    const zentrimo::RunSettings positional;
    EXPECT_EQ(o.settings.iDirection, positional.iDirection);
    EXPECT_EQ(o.settings.oDirection, positional.oDirection);
    EXPECT_EQ(o.settings.maxPValue, positional.maxPValue);
    EXPECT_EQ(o.settings.maxEfficiency, positional.maxEfficiency);
    EXPECT_EQ(o.settings.minEfficiency, positional.minEfficiency);
    EXPECT_EQ(o.settings.maxExpPhaseSize, positional.maxExpPhaseSize);
    EXPECT_EQ(o.settings.firstDataIndex, positional.firstDataIndex);
    EXPECT_EQ(o.inputs, Values{"plate.tsv"});
    EXPECT_FALSE(o.output.has_value());
    EXPECT_FALSE(o.outputDirectory.has_value());
    EXPECT_EQ(o.format, ResultFormat::table);
    EXPECT_TRUE(o.quiet);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    EXPECT_EQ(o.jobs, cores > 0 ? cores : 1);
}

// ---------------------------------------------------------------------------
// Every option of the table, each on a line of its own.

using zentrimo::OptionRow;
using zentrimo::Parsed;

// A good value of each kind, unlike the default: a number the analysis takes
// whatever the option (the line raises --max-eff out of --min-eff's way), a
// choice that is not the default, a name.
template <typename T>
const char* sampleValue(const zentrimo::Value<T>&) {
    return "sample-id";
}
const char* sampleValue(const zentrimo::Value<double>&) { return "5"; }
const char* sampleValue(const zentrimo::Value<int>&) { return "3"; }
const char* sampleValue(const zentrimo::Value<bool>&) { return "description"; }
const char* sampleValue(const zentrimo::Value<ResultFormat>&) { return "json"; }
const char* sampleValue(const zentrimo::Value<zentrimo::InputFormat>&) { return "rdml"; }
const char* sampleValue(const zentrimo::Value<std::optional<zentrimo::EfficiencyChoice>>&) { return "A=0.9,B=0.8"; }
const char* sampleValue(const zentrimo::Flag&) { return nullptr; }
const char* sampleValue(const zentrimo::Answer&) { return nullptr; }

template <typename T>
bool same(const T& a, const T& b) {
    return a == b;
}
bool same(const std::optional<zentrimo::EfficiencyChoice>& a, const std::optional<zentrimo::EfficiencyChoice>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (a->mode == b->mode && a->all == b->all && a->perTarget == b->perTarget));
}

// What an option needs beside it to be accepted alone.
Values companionsOf(const std::string& option) {
    if (option == "--inter-run-calibrator") return {"--combine"};
    return {};
}

// The option, by the name given, with its sample value, on one line.
NamedCommandLine lineWith(const OptionRow& row, const std::string& name) {
    Values values{"--max-eff", "1e30"};
    values.push_back(name);
    const char* value = std::visit([](const auto& target) { return sampleValue(target); }, row.target);
    if (value) values.push_back(value);
    for (const std::string& companion : companionsOf(row.longName)) values.push_back(companion);
    values.push_back("plate.tsv");
    return parseNamedOptions(values);
}

// Whether the row's field holds what the option set: its sample value as its
// reader reads it, or true for a flag (the two directions as the settings'
// 1).
template <typename T>
bool holdsItsValue(const zentrimo::Value<T>& value, const NamedCommandLine& line) {
    NamedCommandLine copy = line;
    Parsed parsed{copy.options};
    T expected{};
    EXPECT_TRUE(value.read(sampleValue(value), expected));
    zentrimo::NamedOptions defaults;
    Parsed fresh{defaults};
    EXPECT_FALSE(same(value.field(fresh), expected)) << "the sample value is the default";
    return same(value.field(parsed), expected);
}
bool holdsItsValue(const zentrimo::Flag& flag, const NamedCommandLine& line) {
    NamedCommandLine copy = line;
    Parsed parsed{copy.options};
    bool& field = flag.field(parsed);
    if (&field == &parsed.inputByRow) return line.options.settings.iDirection == 1;
    if (&field == &parsed.outputByRow) return line.options.settings.oDirection == 1;
    return field;
}
bool holdsItsValue(const zentrimo::Answer&, const NamedCommandLine&) { return true; }

TEST(namedOptions, everyOptionSetsItsField) {
    std::size_t rows = 0;
    for (const OptionRow& row : zentrimo::optionTable()) {
        SCOPED_TRACE(row.longName);
        const bool answer = std::holds_alternative<zentrimo::Answer>(row.target);
        for (const std::string& name : {std::string(row.longName), std::string(row.shortName)}) {
            if (name.empty()) continue;
            const NamedCommandLine line = lineWith(row, name);
            if (answer) {
                EXPECT_EQ(line.request, std::get<zentrimo::Answer>(row.target).request) << name;
                continue;
            }
            ASSERT_EQ(line.request, NamedRequest::run) << name << ": " << line.problem;
            EXPECT_TRUE(std::visit([&](const auto& target) { return holdsItsValue(target, line); }, row.target))
                << name;
            EXPECT_EQ(line.options.inputs, Values{"plate.tsv"});
        }
        ++rows;
    }
    EXPECT_GE(rows, 38u);
}

// No two options set one field, and each is named once.
TEST(namedOptions, everyOptionHasAFieldAndNamesOfItsOwn) {
    zentrimo::NamedOptions options;
    Parsed parsed{options};
    std::vector<const void*> fields;
    std::vector<std::string> names;
    std::vector<int> parseOrders;
    for (const OptionRow& row : zentrimo::optionTable()) {
        SCOPED_TRACE(row.longName);
        const void* field = std::visit(
            [&](const auto& target) -> const void* {
                if constexpr (std::is_same_v<std::decay_t<decltype(target)>, zentrimo::Answer>) {
                    return nullptr;
                } else {
                    return &target.field(parsed);
                }
            },
            row.target);
        if (field) {
            EXPECT_EQ(std::count(fields.begin(), fields.end(), field), 0);
            fields.push_back(field);
        }
        for (const char* name : {row.longName, row.shortName}) {
            if (*name == '\0') continue;
            EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
            names.push_back(name);
        }
        EXPECT_EQ(std::count(parseOrders.begin(), parseOrders.end(), row.parseOrder), 0);
        parseOrders.push_back(row.parseOrder);
        EXPECT_EQ(zentrimo::findOption(row.longName), &row);
    }
}

// Every word the help and the page offer for an option is one the option
// takes; the message of a refused word lists them.
TEST(namedOptions, everyChoiceOfAnOptionIsAccepted) {
    std::size_t words = 0;
    for (const OptionRow& row : zentrimo::optionTable()) {
        for (const zentrimo::Choice& choice : row.choices) {
            if (*choice.word == '\0') continue;
            SCOPED_TRACE(std::string(row.longName) + " " + choice.word);
            const NamedCommandLine line = parseNamedOptions({row.longName, choice.word, "plate.tsv"});
            EXPECT_EQ(line.request, NamedRequest::run) << line.problem;
            ++words;
        }
        if (row.choices.empty()) continue;
        const NamedCommandLine refused = parseNamedOptions({row.longName, "no-such-word", "plate.tsv"});
        ASSERT_EQ(refused.request, NamedRequest::usageError) << row.longName;
        for (const zentrimo::Choice& choice : row.choices) {
            if (*choice.word == '\0') continue;
            EXPECT_NE(refused.problem.find(choice.word), std::string::npos) << refused.problem;
        }
    }
    EXPECT_EQ(words, 12u);
}

// The manual's wording is there for every option the manual heads, and
// names nothing the table does not have.
TEST(namedOptions, manualTextsBelongToTheTablesOptionsAndSections) {
    std::vector<std::string> keys;
    for (std::size_t k = 0; k < zentrimo::kManualTextCount; ++k) keys.push_back(zentrimo::kManualTexts[k].key);
    std::vector<std::string> known;
    for (const zentrimo::OptionGroup group : zentrimo::kManualGroupOrder) {
        const std::string title = zentrimo::groupText(group).manualTitle;
        known.push_back("<" + title + ">");
        known.push_back("</" + title + ">");
    }
    for (const OptionRow& row : zentrimo::optionTable()) {
        known.push_back(row.longName);
        // An option listed under the row before it has no paragraph of its own.
        const bool headed = row.help != nullptr;
        EXPECT_EQ(std::count(keys.begin(), keys.end(), row.longName), headed ? 1 : 0) << row.longName;
    }
    for (const std::string& key : keys) EXPECT_NE(std::find(known.begin(), known.end(), key), known.end()) << key;
}

// The options of the quantification's section, and they alone, ask for
// quantities (the page passes the one it needs by that list).
TEST(namedOptions, theQuantificationSectionsOptionsAskForQuantities) {
    for (const OptionRow& row : zentrimo::optionTable()) {
        if (std::holds_alternative<zentrimo::Answer>(row.target)) continue;
        SCOPED_TRACE(row.longName);
        const NamedCommandLine line = lineWith(row, row.longName);
        ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
        EXPECT_EQ(line.options.quantifies(), row.group == zentrimo::OptionGroup::quantification);
    }
}

// --sample-name chooses where an export's sample names come from; the id
// unless asked otherwise, the last of repeated values.
TEST(namedOptions, sampleNameChoosesIdOrDescription) {
    const struct {
        Values values;
        bool fromDescription;
    } cases[] = {
        {{"x.rdml"}, false},
        {{"--sample-name", "id", "x.rdml"}, false},
        {{"--sample-name", "description", "x.rdml"}, true},
        {{"--sample-name=description", "x.rdml"}, true},
        {{"--sample-name", "description", "--sample-name", "id", "x.rdml"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values.front());
        const NamedCommandLine line = parseNamedOptions(c.values);
        ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
        EXPECT_EQ(line.options.selection.namesFromDescription, c.fromDescription);
    }
}

TEST(namedOptions, inputsKeepTheirOrderAndDashNamesFollowTheMarker) {
    const NamedCommandLine line =
        parseNamedOptions({"--output-dir", "out", "b.tsv", "a.tsv", "--", "-q", "--x.tsv", "-"});
    ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
    EXPECT_EQ(line.options.inputs, (Values{"b.tsv", "a.tsv", "-q", "--x.tsv", "-"}));
    EXPECT_FALSE(line.options.quiet);
    ASSERT_TRUE(line.options.outputDirectory.has_value());
    EXPECT_EQ(*line.options.outputDirectory, "out");
}

TEST(namedOptions, aRepeatedOptionTakesItsLastValue) {
    // Scripts append overrides to a fixed list of options.
    const NamedCommandLine line = parseNamedOptions({"--max-p", "0.01", "--max-p", "0.2", "--format", "tidy",
                                                     "--format", "table", "-qq", "plate.tsv"});
    ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
    EXPECT_EQ(line.options.settings.maxPValue, 0.2);
    EXPECT_EQ(line.options.format, ResultFormat::table);
}

// Every accepted spelling of a number gives the value the positional form
// reads from the same text, so both forms hand the analyzer equal settings.
TEST(namedOptions, numbersReadAsThePositionalFormReadsThem) {
    for (const std::string text : {"0.05", "-0.5", "+2", ".5", "5.", "1e-3", "1E+2", "-0", "0.1000000000000000055511",
                                   "12345678901234567890"}) {
        SCOPED_TRACE(text);
        const NamedCommandLine line = parseNamedOptions({"--max-eff", "1e30", "--min-eff", text, "x"});
        ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
        EXPECT_EQ(line.options.settings.minEfficiency, zentrimo::readNumber(text));
    }
    // A phase size is a whole number of readings, in any decimal spelling.
    for (const std::string text : {"4", "+8", "8.", "8.0", "1E+2", "12345678901234567890"}) {
        SCOPED_TRACE(text);
        const NamedCommandLine line = parseNamedOptions({"--max-phase-size=" + text, "x"});
        ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
        EXPECT_EQ(line.options.settings.maxExpPhaseSize, zentrimo::readNumber(text));
    }
    for (const std::string text : {"1", "+7", "2147483647", "99999999999"}) {
        SCOPED_TRACE(text);
        const NamedCommandLine line = parseNamedOptions({"--first-data-index", text, "x"});
        ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
        EXPECT_EQ(line.options.settings.firstDataIndex, zentrimo::readWholeNumber(text));
    }
}

// ---------------------------------------------------------------------------
// Refused command lines, with their one-line messages.

struct ProblemCase {
    Values values;
    const char* problem;
};

class namedOptionsProblem : public testing::TestWithParam<ProblemCase> {};

TEST_P(namedOptionsProblem, isAUsageErrorWithItsMessage) {
    const ProblemCase& c = GetParam();
    const NamedCommandLine line = parseNamedOptions(c.values);
    EXPECT_EQ(line.request, NamedRequest::usageError);
    EXPECT_EQ(line.problem, c.problem);
}

INSTANTIATE_TEST_SUITE_P(
    namedOptions, namedOptionsProblem,
    testing::Values(
        ProblemCase{{"--bogus", "plate.tsv"}, "unknown option '--bogus'"},
        ProblemCase{{"-x", "plate.tsv"}, "unknown option '-x'"},
        ProblemCase{{"-qz", "plate.tsv"}, "unknown option '-z'"},
        ProblemCase{{"plate.tsv", "--output"}, "option --output needs a value"},
        ProblemCase{{"plate.tsv", "-j"}, "option --jobs needs a value"},
        ProblemCase{{"--output=", "plate.tsv"}, "option --output needs a value"},
        ProblemCase{{"--max-p=", "plate.tsv"}, "option --max-p needs a value"},
        ProblemCase{{"--max-p", "", "plate.tsv"}, "option --max-p needs a value"},
        ProblemCase{{"-o", "--quiet", "plate.tsv"}, "option --output needs a value (found '--quiet')"},
        ProblemCase{{"--output-dir", "-q", "plate.tsv"}, "option --output-dir needs a value (found '-q')"},
        ProblemCase{{"--max-p", "abc", "plate.tsv"}, "--max-p: 'abc' is not a number"},
        // The positional form reads 0.1xyz as 0.1; named options refuse it.
        ProblemCase{{"--max-eff", "0.1xyz", "plate.tsv"}, "--max-eff: '0.1xyz' is not a number"},
        ProblemCase{{"--min-eff", "nan", "plate.tsv"}, "--min-eff: 'nan' is not a number"},
        ProblemCase{{"--min-eff", "inf", "plate.tsv"}, "--min-eff: 'inf' is not a number"},
        ProblemCase{{"--max-phase-size", "0x10", "plate.tsv"}, "--max-phase-size: '0x10' is not a number"},
        ProblemCase{{"--max-p", "1e", "plate.tsv"}, "--max-p: '1e' is not a number"},
        ProblemCase{{"--max-p", ".", "plate.tsv"}, "--max-p: '.' is not a number"},
        ProblemCase{{"--max-p", " 0.1", "plate.tsv"}, "--max-p: ' 0.1' is not a number"},
        ProblemCase{{"--max-p", "0,05", "plate.tsv"}, "--max-p: '0,05' is not a number"},
        ProblemCase{{"--first-data-index", "2.5", "plate.tsv"}, "--first-data-index: '2.5' is not a whole number"},
        ProblemCase{{"--first-data-index", "1e1", "plate.tsv"}, "--first-data-index: '1e1' is not a whole number"},
        ProblemCase{{"--jobs", "0", "plate.tsv"}, "--jobs: '0' is not a whole number of at least 1"},
        ProblemCase{{"--jobs", "-2", "plate.tsv"}, "--jobs: '-2' is not a whole number of at least 1"},
        ProblemCase{{"-j", "two", "plate.tsv"}, "--jobs: 'two' is not a whole number of at least 1"},
        ProblemCase{{"-j", "99999999999", "plate.tsv"}, "--jobs: '99999999999' is not a whole number of at least 1"},
        ProblemCase{{"--format", "xml", "plate.tsv"}, "--format: 'xml' is not one of table, tidy, json, rdml"},
        ProblemCase{{"--format", "TIDY", "plate.tsv"}, "--format: 'TIDY' is not one of table, tidy, json, rdml"},
        ProblemCase{{"--quiet"}, "no input file given"},
        ProblemCase{{"-o", "out.tsv", "a.tsv", "b.tsv"}, "--output takes one input file, 2 given"},
        ProblemCase{{"-o", "out.tsv", "--output-dir", "d", "a.tsv"},
                    "--output and --output-dir cannot be used together"},
        ProblemCase{{"-q", "-", "a.tsv", "-"}, "standard input ('-') can be read only once"},
        ProblemCase{{"--input-format", "xml", "plate.tsv"}, "--input-format: 'xml' is not one of tsv, rdml, rdes"},
        ProblemCase{{"--report", "-", "plate.tsv"}, "--report needs a file name, not '-'"},
        ProblemCase{{"--sample-name", "uuid", "x.rdml"}, "--sample-name: 'uuid' is not one of id, description"},
        ProblemCase{{"--sample-name", "Description", "x.rdml"},
                    "--sample-name: 'Description' is not one of id, description"},
        ProblemCase{{"--dump-table", "t.tsv", "a.tsv", "b.tsv"}, "--dump-table takes one input file, 2 given"},
        // Settings with which every sample would fail, and numbers beyond the
        // range of double, which the positional form reads as infinities.
        ProblemCase{{"--max-p", "1e999", "plate.tsv"}, "--max-p: '1e999' is not a finite number"},
        ProblemCase{{"--min-eff=-1e999", "plate.tsv"}, "--min-eff: '-1e999' is not a finite number"},
        ProblemCase{{"--max-phase-size", "1e400", "plate.tsv"}, "--max-phase-size: '1e400' is not a finite number"},
        ProblemCase{{"--max-p", "0", "plate.tsv"}, "--max-p: '0' is not above 0: no window's p-value could lie below it"},
        ProblemCase{{"--max-p", "-0.01", "plate.tsv"},
                    "--max-p: '-0.01' is not above 0: no window's p-value could lie below it"},
        ProblemCase{{"--max-phase-size", "2.5", "plate.tsv"}, "--max-phase-size: '2.5' is not a whole number"},
        ProblemCase{{"--max-phase-size", "4.5", "plate.tsv"}, "--max-phase-size: '4.5' is not a whole number"},
        ProblemCase{{"--max-phase-size", "3", "plate.tsv"},
                    "--max-phase-size: '3' is below 4, the fewest readings a window is fitted to"},
        ProblemCase{{"--max-phase-size", "-8", "plate.tsv"},
                    "--max-phase-size: '-8' is below 4, the fewest readings a window is fitted to"},
        ProblemCase{{"--first-data-index", "0", "plate.tsv"}, "--first-data-index: '0' is below 1: the readings start at 1"},
        ProblemCase{{"--first-data-index", "-3", "plate.tsv"},
                    "--first-data-index: '-3' is below 1: the readings start at 1"},
        ProblemCase{{"--min-eff", "2", "--max-eff", "1", "plate.tsv"},
                    "--min-eff 2 is not below --max-eff 1: no window efficiency could be accepted"},
        ProblemCase{{"--min-eff", "0.9", "--max-eff", "0.9", "plate.tsv"},
                    "--min-eff 0.9 is not below --max-eff 0.9: no window efficiency could be accepted"},
        ProblemCase{{"--min-eff", "1.6", "plate.tsv"},
                    "--min-eff 1.6 is not below --max-eff 1.5 (the default): no window efficiency could be accepted"},
        ProblemCase{{"--max-eff=0.4", "plate.tsv"},
                    "--min-eff 0.5 (the default) is not below --max-eff 0.4: no window efficiency could be accepted"},
        // "08" is not an octal number gone wrong, and a sign is not a digit.
        ProblemCase{{"-j", "+3", "plate.tsv"}, "--jobs: '+3' is not a whole number of at least 1"},
        ProblemCase{{"-j", "0x10", "plate.tsv"}, "--jobs: '0x10' is not a whole number of at least 1"}));

// Of several problems on one line, one is named, always the same one: an
// unknown option, then a missing value, a malformed number, an unknown choice
// (each kind in the order of the options' table), no input, and the conflicts.
INSTANTIATE_TEST_SUITE_P(
    severalProblems, namedOptionsProblem,
    testing::Values(
        ProblemCase{{"--max-p", "abc", "--bogus", "plate.tsv"}, "unknown option '--bogus'"},
        ProblemCase{{"--format", "xml", "-o", "a", "--output-dir", "d", "-x"}, "unknown option '-x'"},
        ProblemCase{{"--max-p", "abc", "--output-dir", "-q", "plate.tsv"},
                    "option --output-dir needs a value (found '-q')"},
        ProblemCase{{"--jobs", "0", "--dye", "", "plate.tsv"}, "option --dye needs a value"},
        ProblemCase{{"--format", "xml", "--max-p", "abc", "plate.tsv"}, "--max-p: 'abc' is not a number"},
        ProblemCase{{"--input-format", "xml", "--jobs", "0", "plate.tsv"},
                    "--jobs: '0' is not a whole number of at least 1"},
        ProblemCase{{"--jobs", "0", "--max-eff", "x", "--min-eff", "y", "plate.tsv"}, "--max-eff: 'x' is not a number"},
        ProblemCase{{"--input-format", "xml", "--format", "xml", "plate.tsv"},
                    "--format: 'xml' is not one of table, tidy, json, rdml"},
        ProblemCase{{"--max-p", "abc", "--report", "-"}, "--max-p: 'abc' is not a number"},
        // A number beyond range is malformed; a value out of range comes after
        // an unknown choice, and before a missing input.
        ProblemCase{{"--max-phase-size", "3", "--max-eff", "1e999", "plate.tsv"},
                    "--max-eff: '1e999' is not a finite number"},
        ProblemCase{{"--first-data-index", "0", "--format", "xml", "plate.tsv"},
                    "--format: 'xml' is not one of table, tidy, json, rdml"},
        ProblemCase{{"--first-data-index", "0", "--max-p", "0"}, "--max-p: '0' is not above 0: no window's p-value could lie below it"},
        ProblemCase{{"--min-eff", "2", "--max-eff", "1"}, "no input file given"},
        ProblemCase{{"--min-eff", "2", "--max-eff", "1", "-o", "a", "x.tsv", "y.tsv"},
                    "--min-eff 2 is not below --max-eff 1: no window efficiency could be accepted"},
        ProblemCase{{"-o", "a", "--output-dir", "d"}, "no input file given"},
        ProblemCase{{"-q", "--"}, "no input file given"},
        ProblemCase{{"-o", "a", "--output-dir", "d", "x.tsv", "y.tsv"},
                    "--output and --output-dir cannot be used together"},
        ProblemCase{{"-o", "a", "--report", "-", "x.tsv", "-", "-"}, "--output takes one input file, 3 given"},
        // Of one kind, the option first in the parser's order is named,
        // whichever the help and the manual list first.
        ProblemCase{{"--dye", "", "--dump-table", "", "plate.tsv"}, "option --dump-table needs a value"},
        ProblemCase{{"--report", "", "--dye", "", "plate.tsv"}, "option --dye needs a value"},
        // Nothing after "=" is refused before anything else is looked at.
        ProblemCase{{"--max-p=", "-h"}, "option --max-p needs a value"}));

// Numbers are read by the command line's own reader, never by the option
// parser's: that one reads "010" as octal and goes through long double.
TEST(namedOptions, wholeNumbersAreDecimalWhateverTheirLeadingZeros) {
    const NamedCommandLine line = parseNamedOptions({"-j", "010", "--first-data-index", "08", "plate.tsv"});
    ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
    EXPECT_EQ(line.options.jobs, 10);
    EXPECT_EQ(line.options.settings.firstDataIndex, 8);
}

// Only the value that counts is checked: a script's override repairs a bad
// value given earlier, for a number and for a choice alike.
TEST(namedOptions, anEarlierValueOfARepeatedOptionIsNeitherCheckedNorRead) {
    const NamedCommandLine line =
        parseNamedOptions({"--max-p", "abc", "--max-p", "0.2", "--format", "xml", "--format", "json", "-o", "-q",
                           "-o", "out.tsv", "plate.tsv"});
    ASSERT_EQ(line.request, NamedRequest::run) << line.problem;
    EXPECT_EQ(line.options.settings.maxPValue, 0.2);
    EXPECT_EQ(line.options.format, ResultFormat::json);
    EXPECT_EQ(line.options.output, std::optional<std::string>("out.tsv"));
}

// ---------------------------------------------------------------------------
// Help and version win over everything else on the line.

TEST(namedOptions, helpAndVersionAnswerBeforeAnyCheck) {
    const struct {
        Values values;
        NamedRequest request;
    } cases[] = {
        {{"-h"}, NamedRequest::help},
        {{"--help"}, NamedRequest::help},
        {{"--bogus", "--help"}, NamedRequest::help},
        {{"--max-p", "abc", "-h"}, NamedRequest::help},
        {{"-V"}, NamedRequest::version},
        {{"--version", "--bogus"}, NamedRequest::version},
        {{"-o", "x", "a", "b", "--version"}, NamedRequest::version},
        {{"-o", "a", "--output-dir", "d", "-h"}, NamedRequest::help},
        {{"--format", "xml", "--bogus", "-h"}, NamedRequest::help},
        {{"--max-p", "abc", "-V"}, NamedRequest::version},
        {{"-h", "-V"}, NamedRequest::version},
        {{"--version=0", "-h"}, NamedRequest::help},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values.front() + " ... " + c.values.back());
        EXPECT_EQ(parseNamedOptions(c.values).request, c.request);
    }
}

// The exit statuses are one piece of the help, between the console and the
// examples.
TEST(namedOptions, exitStatusSectionIsOnePieceOfTheHelp) {
    const std::string& help = zentrimo::namedHelpText();
    const std::string section = zentrimo::exitStatusHelp();
    EXPECT_EQ(section.rfind("Exit status:\n", 0), 0u);
    const std::size_t at = help.find(section);
    ASSERT_NE(at, std::string::npos);
    EXPECT_LT(help.find("\nConsole:\n"), at);
    EXPECT_EQ(help.find("Examples:\n"), at + section.size());
}

// Every run status's exit status and meaning stand, from the one table, in
// the help and in the manual page, in the table's order; the help of the
// named form lists the statuses that stop a run, after its own 0 and 2.
TEST(namedOptions, helpAndManualPageListEveryRunStatusOfTheTable) {
    const std::string help = zentrimo::exitStatusHelp();
    const std::string manual = zentrimo::test::readFile(ZENTRIMO_SOURCE_DIR "/docs/zentrimo.1");
    ASSERT_FALSE(manual.empty());
    EXPECT_EQ(help.find("   0  every sample analysed"), help.find('\n') + 1);
    EXPECT_NE(help.find("\n   2  completed with failed samples"), std::string::npos);
    std::size_t inHelp = 0;
    std::size_t inManual = manual.find(".SH EXIT STATUS");
    ASSERT_NE(inManual, std::string::npos);
    for (const zentrimo::StatusMeaning& entry : zentrimo::kStatusMeanings) {
        std::string number = std::to_string(entry.exitStatus);
        number.insert(0, 4 - number.size(), ' ');
        if (!zentrimo::isSampleStatus(entry.status)) {
            inHelp = help.find(number + "  " + entry.meaning + "\n", inHelp);
            EXPECT_NE(inHelp, std::string::npos) << entry.meaning;
        }
        inManual = manual.find(".B " + std::to_string(entry.exitStatus) + "\n" + entry.meaning + "\n", inManual);
        EXPECT_NE(inManual, std::string::npos) << entry.meaning;
        if (inHelp == std::string::npos || inManual == std::string::npos) return;
    }
}

// What a failed sample's sentence tells the user to try names options the
// named form has: the help lists each, and the parser knows each (a value it
// may refuse, but never the option).
TEST(namedOptions, everyOptionAnOutcomeSentenceNamesExists) {
    const std::string& help = zentrimo::namedHelpText();
    const std::regex option("--[a-z][a-z-]*[a-z]");
    std::size_t named = 0;
    for (const zentrimo::OutcomeText& outcome : zentrimo::kOutcomeTexts) {
        const std::string sentence = outcome.explanation;
        for (std::sregex_iterator o(sentence.begin(), sentence.end(), option), end; o != end; ++o) {
            const std::string name = o->str();
            SCOPED_TRACE(name);
            ++named;
            EXPECT_NE(help.find("  " + name + " "), std::string::npos);
            const NamedCommandLine line = parseNamedOptions({name, "5", "plate.tsv"});
            EXPECT_EQ(line.problem.find("unknown option"), std::string::npos) << line.problem;
        }
    }
    EXPECT_GE(named, 5u);
    // The README's table of outcomes quotes the sentences as they are.
    const std::string readme = zentrimo::test::readFile(ZENTRIMO_SOURCE_DIR "/README.md");
    for (const zentrimo::OutcomeText& outcome : zentrimo::kOutcomeTexts) {
        EXPECT_NE(readme.find(std::string("| ") + outcome.heading + " ("), std::string::npos) << outcome.heading;
        EXPECT_NE(readme.find(std::string(" | ") + outcome.explanation + " |"), std::string::npos) << outcome.heading;
    }
    EXPECT_NE(readme.find(std::string(" | ") + zentrimo::kControlExplanation + " |"), std::string::npos);
}

// The JSON result's settings and the report's summary show the options the
// table gives a key and a label, under those, in the table's order.
TEST(namedOptions, jsonResultAndReportShowTheSettingsUnderTheTablesNames) {
    const zentrimo::BytesRun run =
        zentrimo::runOnBytes({{"reps3.tsv", zentrimo::test::readFile(zentrimo::test::dataPath("reps3.tsv"))}},
                             {"-q", "--format", "json", "--report", "r.html"});
    std::string json;
    std::string report;
    for (const zentrimo::NamedBytes& file : run.files) {
        if (file.name == "reps3.json") json = file.bytes;
        if (file.name == "r.html") report = file.bytes;
    }
    ASSERT_FALSE(json.empty());
    ASSERT_FALSE(report.empty());
    const std::size_t start = json.find("\"settings\": {");
    ASSERT_NE(start, std::string::npos);
    const std::string settings = json.substr(start, json.find('}', start) - start);
    std::vector<std::string> keys;
    const std::regex key("\n *\"([a-z_]+)\":");
    for (std::sregex_iterator k(settings.begin(), settings.end(), key), end; k != end; ++k) {
        keys.push_back((*k)[1]);
    }
    std::vector<std::string> tableKeys;
    for (const OptionRow& row : zentrimo::optionTable()) {
        if (row.jsonKey) tableKeys.push_back(row.jsonKey);
        if (row.reportLabel) {
            EXPECT_NE(report.find(std::string("<td>") + row.reportLabel + "</td>"), std::string::npos)
                << row.reportLabel;
        }
    }
    EXPECT_EQ(keys, tableKeys);
}

TEST(namedOptions, versionTextNamesTheBuildVersion) {
    EXPECT_EQ(zentrimo::versionText(), "zentrimo " ZENTRIMO_EXPECTED_VERSION "\n");
    EXPECT_STREQ(zentrimo::programVersion(), ZENTRIMO_EXPECTED_VERSION);
}

TEST(namedOptions, helpTextNamesEveryOptionAndFitsAnEightyColumnTerminal) {
    const std::string& help = zentrimo::namedHelpText();
    EXPECT_EQ(help.rfind("Usage: zentrimo [OPTIONS] INPUT...\n", 0), 0u);
    for (const OptionRow& row : zentrimo::optionTable()) {
        std::string option = *row.shortName ? std::string(row.shortName) + ", " + row.longName : row.longName;
        if (zentrimo::takesValue(row)) option += " " + std::string(row.valueName);
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // The exit statuses, the usage error included; a last sample's 3 and 7
    // are the positional form's only.
    for (const char* status : {"\n   0  ", "\n   2  ", "\n   8  ", "\n   9  ", "\n  13  ",
                               "\n  14  ", "\n  15  ", "\n  16  ", "\n  17  ", "\n   1  ", "\n  64  "}) {
        EXPECT_NE(help.find(status), std::string::npos) << status;
    }
    std::size_t start = 0;
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the help text ends with a line end";
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
        start = end + 1;
    }
}

// ---------------------------------------------------------------------------
// Output file names.

TEST(namedOptions, outputNameIsTheInputNameWithoutDirectoryAndLastExtension) {
    const struct {
        const char* input;
        ResultFormat format;
        const char* name;
    } cases[] = {
        {"plate.tsv", ResultFormat::table, "plate.results.tsv"},
        {"plate.tsv", ResultFormat::tidy, "plate.tidy.tsv"},
        {"plate.tsv", ResultFormat::json, "plate.json"},
        {"export.rdml", ResultFormat::rdml, "export.results.rdml"},
        {"runs/2024/plate.txt", ResultFormat::table, "plate.results.tsv"},
        {"plate.v2.tsv", ResultFormat::table, "plate.v2.results.tsv"},
        {"plate", ResultFormat::tidy, "plate.tidy.tsv"},
        {"/data/.hidden", ResultFormat::json, ".hidden.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(zentrimo::outputFileName(c.input, c.format), c.name);
    }
}

}  // namespace
