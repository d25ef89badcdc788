// The named-option form of the command line: the values it refuses with
// their messages, help and version winning over everything else, and the
// output file names.
#include "namedOptionsTesting.h"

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

using namespace namedOptionsTesting;
using zentrimo::OptionRow;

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
        ProblemCase{{"--max-p", "0", "plate.tsv"},
                    "--max-p: '0' is not above 0: no window's p-value could lie below it"},
        ProblemCase{{"--max-p", "-0.01", "plate.tsv"},
                    "--max-p: '-0.01' is not above 0: no window's p-value could lie below it"},
        ProblemCase{{"--max-phase-size", "2.5", "plate.tsv"}, "--max-phase-size: '2.5' is not a whole number"},
        ProblemCase{{"--max-phase-size", "4.5", "plate.tsv"}, "--max-phase-size: '4.5' is not a whole number"},
        ProblemCase{{"--max-phase-size", "3", "plate.tsv"},
                    "--max-phase-size: '3' is below 4, the fewest readings a window is fitted to"},
        ProblemCase{{"--max-phase-size", "-8", "plate.tsv"},
                    "--max-phase-size: '-8' is below 4, the fewest readings a window is fitted to"},
        ProblemCase{{"--first-data-index", "0", "plate.tsv"},
                    "--first-data-index: '0' is below 1: the readings start at 1"},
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
        ProblemCase{{"--first-data-index", "0", "--max-p", "0"},
                    "--max-p: '0' is not above 0: no window's p-value could lie below it"},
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
    const NamedCommandLine line = parseNamedOptions({"--max-p", "abc", "--max-p", "0.2", "--format", "xml", "--format",
                                                     "json", "-o", "-q", "-o", "out.tsv", "plate.tsv"});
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
    for (const char* status : {"\n   0  ", "\n   2  ", "\n   8  ", "\n   9  ", "\n  13  ", "\n  14  ", "\n  15  ",
                               "\n  16  ", "\n  17  ", "\n   1  ", "\n  64  "}) {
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
