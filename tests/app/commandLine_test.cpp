// The command line: the nine positional run values, the help text, the exit
// status table, and the run that hands the values to the analyzer.
#include "app/commandLine.h"

#include "../plate/syntheticPlate.h"
#include "support/files.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using zentrimo::RunSettings;
using Values = std::vector<std::string>;

// Every case below that expects untouched values compares against a default-constructed
// RunSettings, so the defaults test pins what "untouched" means.
RunSettings defaults() { return RunSettings{}; }

// Compares all nine run values with EXPECT rather than ASSERT, so one case reports every field it
// got wrong, not just the first.
void expectSettings(const RunSettings& actual, const RunSettings& expected) {
    EXPECT_EQ(actual.inputFile, expected.inputFile);
    EXPECT_EQ(actual.iDirection, expected.iDirection);
    EXPECT_EQ(actual.outputFile, expected.outputFile);
    EXPECT_EQ(actual.oDirection, expected.oDirection);
    EXPECT_EQ(actual.maxPValue, expected.maxPValue);
    EXPECT_EQ(actual.maxEfficiency, expected.maxEfficiency);
    EXPECT_EQ(actual.minEfficiency, expected.minEfficiency);
    EXPECT_EQ(actual.maxExpPhaseSize, expected.maxExpPhaseSize);
    EXPECT_EQ(actual.firstDataIndex, expected.firstDataIndex);
}

TEST(commandLine, DefaultsAreTheDocumentedOnes) {
    const RunSettings s = defaults();
    EXPECT_EQ(s.inputFile, "inputfile.txt");
    EXPECT_EQ(s.iDirection, 0);
    EXPECT_EQ(s.outputFile, "outputfile.txt");
    EXPECT_EQ(s.oDirection, 0);
    EXPECT_EQ(s.maxPValue, 0.05);
    EXPECT_EQ(s.maxEfficiency, 1.5);
    EXPECT_EQ(s.minEfficiency, 0.5);
    EXPECT_EQ(s.maxExpPhaseSize, 8.0);
    EXPECT_EQ(s.firstDataIndex, 1);
}

// One parsed command line. The expected settings are only compared when no help is expected, so
// help cases just carry the defaults.
struct ArgumentCase {
    const char* name;
    Values values;
    bool help;
    RunSettings expected;
};

// Lets the test framework print a case by its name instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const ArgumentCase& c) { return out << c.name; }

// The five numeric limits are the first member of RunSettings in aggregate order, so they open the
// braces even though they are the last parameters here. The file names are moved in after them.
RunSettings make(std::string in, int iD, std::string out, int oD, double p, double maxE, double minE, double size,
                 int first) {
    return RunSettings{{p, maxE, minE, size, first}, std::move(in), iD, std::move(out), oD};
}

class commandLineArguments : public testing::TestWithParam<ArgumentCase> {};

// The settings are left unchecked when help is requested, since the help path carries no run
// values of its own.
TEST_P(commandLineArguments, TakesTheValuesByTheirCount) {
    const ArgumentCase& c = GetParam();
    const zentrimo::CommandLine line = zentrimo::parseCommandLine(c.values);
    EXPECT_EQ(line.helpRequested, c.help);
    if (!c.help) expectSettings(line.settings, c.expected);
}

// Every one of the nine values differs from its default, so each position shows exactly which
// setting it fills.
const Values kNine{"in.tsv", "1", "out.tsv", "1", "0.01", "1.2", "0.7", "10", "3"};

// Takes the first n values of kNine in their command-line order; n must not exceed nine.
Values firstOf(std::size_t n) { return Values(kNine.begin(), kNine.begin() + n); }

// The cases show that meaning follows the count. With two values the second is the output file,
// and with three it is the input direction. "/?" asks for help only when it stands alone. Ten or
// more values leave every setting at its default.
INSTANTIATE_TEST_SUITE_P(
    commandLine, commandLineArguments,
    testing::Values(
        ArgumentCase{"None", {}, false, defaults()},
        ArgumentCase{"One", firstOf(1), false, make("in.tsv", 0, "outputfile.txt", 0, 0.05, 1.5, 0.5, 8, 1)},
        ArgumentCase{"HelpAlone", {"/?"}, true, defaults()},
        ArgumentCase{"HelpWithAnotherValueIsAFileName", {"/?", "out.tsv"}, false, make("/?", 0, "out.tsv", 0, 0.05, 1.5, 0.5, 8, 1)},
        ArgumentCase{"HelpWithTwoOtherValues", {"/?", "1", "out.tsv"}, false, make("/?", 1, "out.tsv", 0, 0.05, 1.5, 0.5, 8, 1)},
        ArgumentCase{"OtherHelpSpellingsAreFileNames", {"/h"}, false, make("/h", 0, "outputfile.txt", 0, 0.05, 1.5, 0.5, 8, 1)},
        // Two values: the second is the output file, not a direction.
        ArgumentCase{"Two", {"in.tsv", "1"}, false, make("in.tsv", 0, "1", 0, 0.05, 1.5, 0.5, 8, 1)},
        ArgumentCase{"Three", firstOf(3), false, make("in.tsv", 1, "out.tsv", 0, 0.05, 1.5, 0.5, 8, 1)},
        ArgumentCase{"Four", firstOf(4), false, make("in.tsv", 1, "out.tsv", 1, 0.05, 1.5, 0.5, 8, 1)},
        ArgumentCase{"Five", firstOf(5), false, make("in.tsv", 1, "out.tsv", 1, 0.01, 1.5, 0.5, 8, 1)},
        ArgumentCase{"Six", firstOf(6), false, make("in.tsv", 1, "out.tsv", 1, 0.01, 1.2, 0.5, 8, 1)},
        ArgumentCase{"Seven", firstOf(7), false, make("in.tsv", 1, "out.tsv", 1, 0.01, 1.2, 0.7, 8, 1)},
        ArgumentCase{"Eight", firstOf(8), false, make("in.tsv", 1, "out.tsv", 1, 0.01, 1.2, 0.7, 10, 1)},
        ArgumentCase{"Nine", kNine, false, make("in.tsv", 1, "out.tsv", 1, 0.01, 1.2, 0.7, 10, 3)},
        ArgumentCase{"TenAreAllIgnored", [] { Values v = kNine; v.push_back("x"); return v; }(), false, defaults()},
        ArgumentCase{"ElevenAreAllIgnored", [] { Values v = kNine; v.push_back("x"); v.push_back("/?"); return v; }(),
                     false, defaults()},
        ArgumentCase{"EmptyValuesAreTakenAsTheyAre", {"", "", ""}, false, make("", 0, "", 0, 0.05, 1.5, 0.5, 8, 1)}),
    [](const testing::TestParamInfo<ArgumentCase>& info) { return std::string(info.param.name); });

// A value given on the command line and what it must be read as.
template <typename T>
struct ValueCase {
    // The text exactly as it appears on the command line.
    const char* value;
    // The value the parser must produce from that text.
    T expected;
};

// Wraps the value in quotes so empty values and values with leading or trailing spaces stay
// visible in the trace.
std::string quoted(const char* value) { return std::string("\"") + value + "\""; }

// The same text fills both direction positions, the second and fourth of four values. Any spelling
// other than exactly "1" reads as 0, whether "01", " 1", "1.0" or empty.
TEST(commandLine, OnlyTheExactValueOneMeansByRow) {
    const ValueCase<int> cases[] = {{"1", 1},  {"2", 0},   {"01", 0}, {"row", 0}, {" 1", 0},
                                    {"1 ", 0}, {"1.0", 0}, {"", 0},   {"0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(quoted(c.value));
        const RunSettings s = zentrimo::parseCommandLine({"in", c.value, "out", c.value}).settings;
        EXPECT_EQ(s.iDirection, c.expected);
        EXPECT_EQ(s.oDirection, c.expected);
    }
}

// The same text fills positions five to eight, so one case checks all four numeric limits. "1e400"
// overflows and reads as HUGE_VAL instead of failing.
TEST(commandLine, NumbersAreReadAsLeadingDecimalNumbers) {
    // Whatever follows the number is ignored; text without a leading number,
    // nan and inf included, reads as 0.
    const ValueCase<double> cases[] = {
        {"0.1", 0.1},   {"abc", 0.0},    {"0.1xyz", 0.1}, {"  0.25", 0.25}, {"-0.5", -0.5}, {"+2", 2.0},
        {"1e-2", 0.01}, {"1.5E1", 15.0}, {"1e", 1.0},     {".5", 0.5},      {"5.", 5.0},    {"1,5", 1.0},
        {"nan", 0.0},   {"inf", 0.0},    {"0x10", 0.0},   {"", 0.0},        {"-", 0.0},     {"1e400", HUGE_VAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(quoted(c.value));
        const RunSettings s =
            zentrimo::parseCommandLine({"in", "0", "out", "0", c.value, c.value, c.value, c.value}).settings;
        EXPECT_EQ(s.maxPValue, c.expected);
        EXPECT_EQ(s.maxEfficiency, c.expected);
        EXPECT_EQ(s.minEfficiency, c.expected);
        EXPECT_EQ(s.maxExpPhaseSize, c.expected);
    }
}

// The ninth value is read as a number and cut toward zero: "-0.9" gives 0, "1e1" gives 10 and
// "3rd" gives 3.
TEST(commandLine, FirstDataIndexIsTruncatedTowardZero) {
    const ValueCase<int> cases[] = {{"2.9", 2},  {"-1.5", -1}, {"x", 0},   {"7", 7},
                                    {"1e1", 10}, {"-0.9", 0},  {"3rd", 3}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(quoted(c.value));
        // Starts from all nine values so that the first data index, at index 8, is actually read.
        Values values = kNine;
        values[8] = c.value;
        EXPECT_EQ(zentrimo::parseCommandLine(values).settings.firstDataIndex, c.expected);
    }
}

// ---------------------------------------------------------------------------
// Help text

std::vector<std::string> helpLines() {
    // Splits the help text at each line feed. Text after the last line feed is never pushed, which
    // is why start must reach the end of the text.
    const std::string& text = zentrimo::helpText();
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // For an empty help text no line is found, start stays 0 and this check passes.
    EXPECT_EQ(start, text.size()) << "the help text must end with a line feed";
    return lines;
}

// Line numbers in the loop and in the comments are one-based, while the vector index is that
// number minus one. The last line, 47, is the rule again.
TEST(commandLine, HelpTextHasItsFortySevenLines) {
    const std::vector<std::string> lines = helpLines();
    ASSERT_EQ(lines.size(), 47u);
    const std::string rule(80, '-');
    EXPECT_EQ(lines[0], rule);
    EXPECT_EQ(lines[46], rule);
    for (int empty : {3, 6, 17, 46}) EXPECT_EQ(lines[empty - 1], "") << "line " << empty;

    // Line 5: a tab and a one-line description of the method.
    ASSERT_GT(lines[4].size(), 1u);
    EXPECT_EQ(lines[4][0], '\t');
    EXPECT_NE(lines[4][1], '\t');

    // The line is compared word for word, so any change to the help text must be matched here.
    EXPECT_EQ(lines[1],
              "Zentrimo is a tool for analyze Real-time PCR data. It calculate the \"Efficiency\" and \"CT\" values "
              "for PCR samples from raw data without the need of standard curve.");
    EXPECT_EQ(lines[3], "Reference for the algorithm: ");
    EXPECT_EQ(lines[6], "How to use Zentrimo.exe?");
    EXPECT_EQ(lines[8], "\t\t<iFN>:\t\t\tInput file's name, default file is \"inputFile.txt\";");
    EXPECT_EQ(lines[12], "\t\t<MAX_EXP3_FP>:\t\t\tThe Max P-value of the efficiency, default value = 0.05;");
    EXPECT_EQ(lines[15], "\t\t<MAX_EP_Size>:\t\tThe Max Exponential phase size, default value = 11;");
    EXPECT_EQ(lines[18], "\t\tFull version: Zentrimo <iFN> <iD> <oFN> <oD> <MAX_FP> <MAX_EFF> <MIN_EFF> <MAX_EP_Size>");
    EXPECT_EQ(lines[42], "\t\tNon parameter: Zentrimo");
    EXPECT_EQ(lines[44],
              "\t\t\tNote:\tUse default input file by default setting, use default output file by default setting, "
              "default value for Max P-value, Max Efficiency, and Min Efficiency.");
}

// ---------------------------------------------------------------------------
// Exit status

TEST(commandLine, ExitStatusTable) {
    // Pairs a status returned by the run with the process exit status it must map to.
    struct Case {
        int run;
        int exit;
    };
    // Each listed code maps to its own exit status, for example -10004 to 14 and 10002 to 2. Every
    // other code in the table, such as 21, 1, -1 and 256, maps to 1.
    const Case cases[] = {
        {0, 0},       {10002, 2},   {10003, 3},   {-100007, 7}, {-8, 8}, {-10001, 9}, {-10003, 13},
        {-10004, 14}, {-10005, 15}, {-10006, 16}, {-10007, 17}, {21, 1}, {1, 1},      {-1, 1},
        {40, 1},      {-21, 1},     {-100008, 1}, {10004, 1},   {2, 1},  {-10002, 1}, {256, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        EXPECT_EQ(zentrimo::exitStatus(c.run), c.exit);
    }
}

// ---------------------------------------------------------------------------
// The run

struct RunOutcome {
    // The status returned by runAnalysis.
    int status = 0;
    // The bytes of the output file read back after the run.
    std::string result;
    // What the run wrote to standard error.
    std::string err;
};

// Both streams are captured around the run. Standard output is then fetched and dropped, since it
// must be collected to end its capture, and only standard error is kept.
RunOutcome run(const RunSettings& settings) {
    RunOutcome outcome;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    outcome.status = zentrimo::runAnalysis(settings);
    outcome.err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    // The result is read from the output file the settings name, after the run has returned.
    outcome.result = zentrimo::test::readFile(settings.outputFile);
    return outcome;
}

// Even when the input cannot be opened, the run still writes a result file listing the error and
// returns -10004.
TEST(commandLine, MissingInputStillWritesTheResultFile) {
    zentrimo::test::Scratch dir;
    RunSettings s;
    s.inputFile = (dir / "missing.tsv").string();
    s.outputFile = (dir / "result.tsv").string();
    const RunOutcome outcome = run(s);
    EXPECT_EQ(outcome.status, -10004);
    EXPECT_EQ(zentrimo::exitStatus(outcome.status), 14);
    EXPECT_EQ(outcome.err, "Error found! Open input file failed!\n");
    EXPECT_EQ(outcome.result,
              "\nAnalysis completed with the warnings and errors listed below.\nError#1: Open input file failed!\n");
}

// The same three curves are written once one sample per column and once transposed, so the
// directions can be checked against each other.
TEST(commandLine, RunHandsEverySettingToTheAnalyzer) {
    using namespace zentrimo::test;
    Scratch dir;
    const auto rows = plateCells(threeCurves());
    writeFile(dir / "columns.tsv", joinTable(rows));
    writeFile(dir / "rows.tsv", joinTable(transpose(rows)));

    RunSettings s;
    s.inputFile = (dir / "columns.tsv").string();
    s.outputFile = (dir / "result.tsv").string();
    const RunOutcome byColumn = run(s);
    EXPECT_EQ(byColumn.status, 0);
    // Comparing rfind(prefix, 0) with zero checks that the result starts with the prefix.
    EXPECT_EQ(byColumn.result.rfind("SampleNames:\tG_A_1\tG_A_2\tG_B_1\n", 0), 0u);

    // Directions: the transposed plate read by row gives the same table,
    // written one sample per line.
    s.inputFile = (dir / "rows.tsv").string();
    s.iDirection = 1;
    s.oDirection = 1;
    const RunOutcome byRow = run(s);
    EXPECT_EQ(byRow.status, 0);
    EXPECT_EQ(byRow.result.rfind("SampleNames:\tLogistic_a:", 0), 0u);
    EXPECT_EQ(allPieces(byRow.result, '\n').size(), 10u + 2u);  // 3 samples, 2 groups, 1 gene

    // The size limit of the exponential phase caps the points for regression.
    s.maxExpPhaseSize = 6;
    int sampleLines = 0;
    for (const std::string& line : allPieces(run(s).result, '\n')) {
        if (line.rfind("G_", 0) != 0 || splitCells(line).size() != 20) continue;
        EXPECT_EQ(splitCells(line)[13], "6") << line;
        ++sampleLines;
    }
    EXPECT_EQ(sampleLines, 3);
    // Puts the size limit back to its default so the limit checks below run with it.
    s.maxExpPhaseSize = 8;

    // Acceptance limits no window meets: every sample ends without a window.
    s.minEfficiency = 1.4;
    // Each limit is set so that no window passes, then restored before the next, so only one limit
    // is off at a time. A maximum p of 0 rejects every window.
    EXPECT_EQ(run(s).status, 10002);
    s.minEfficiency = 0.5;
    s.maxEfficiency = 0.6;
    EXPECT_EQ(run(s).status, 10002);
    s.maxEfficiency = 1.5;
    s.maxPValue = 0.0;
    EXPECT_EQ(run(s).status, 10002);
    s.maxPValue = 0.05;

    // The first data index: below 1 stops the run before the first sample.
    s.firstDataIndex = 0;
    // A first data index of 0 returns -10007 and still writes a result file naming that error.
    const RunOutcome stopped = run(s);
    EXPECT_EQ(stopped.status, -10007);
    EXPECT_EQ(
        stopped.result,
        "\nAnalysis completed with the warnings and errors listed below.\nError#1: First data index out of range!\n");
}

// The "x" sent on standard input is the one character the program waits for. Standard output goes
// to help.txt in the folder, so the listing may hold that file alone.
TEST(commandLine, ProgramPrintsHelpAndWaitsForOneCharacter) {
    // The built program with "/?": the help text on standard output, exit
    // status 0, and no file written in the folder it runs in.
    zentrimo::test::Scratch dir;
    zentrimo::test::RunOptions options;
    options.input = zentrimo::test::Input::text;
    options.inputText = "x";
    options.output = dir / "help.txt";
    const zentrimo::test::ProcessRun run = dir.zentrimo({"/?"}, options);
    // Stops here if the process ended by a signal, since then its exit status means nothing.
    ASSERT_TRUE(run.exited()) << "signal " << run.signal();
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(zentrimo::test::readFile(dir / "help.txt"), zentrimo::helpText());
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"help.txt"});
}

// ---------------------------------------------------------------------------
// Instrument exports, told by content alone

TEST(commandLine, InputFormatIsToldByContentAlone) {
    using zentrimo::InputFormat;
    // A tab-separated header line of an instrument export, followed by two cycle columns.
    const std::string rdes = "Well\tSample\tSample Type\tTarget\tTarget Type\tDye\tCq\t1\t2\n";
    const struct {
        const char* name;
        const char* file;
        std::string bytes;
        InputFormat format;
    } cases[] = {
        {"zip archive", "a.txt", std::string("PK\x03\x04", 4) + "rest", InputFormat::rdml},
        {"bare rdml", "a.tsv", "<rdml version='1.1'/>", InputFormat::rdml},
        {"declaration, comment, doctype, prefix", "a",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- made by -> an instrument -->\n"
         "<!DOCTYPE r:rdml [<!ENTITY a \"<x>\">]>\r\n<r:rdml xmlns:r=\"http://www.rdml.org\">",
         InputFormat::rdml},
        {"xml of another root", "a.rdml", "<?xml version=\"1.0\"?><rdmlx/>", InputFormat::tsv},
        {"root beyond a comment never closed", "a.xml", "<!-- <rdml>", InputFormat::tsv},
        {"rdes header", "a.xml", rdes, InputFormat::rdes},
        {"rdes header after a byte order mark", "a.rdml", "\xEF\xBB\xBF" + rdes, InputFormat::rdes},
        {"plate table named like an export", "a.rdml", "Cycle\tA_x_1\n1\t10\n", InputFormat::tsv},
        {"empty file", "a.rdml", "", InputFormat::tsv},
    };
    zentrimo::test::Scratch dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (dir / c.file).string();
        zentrimo::test::writeFile(file, c.bytes);
        // The format is told from the bytes alone; the file name never decides. For example,
        // "a.rdml" holding a plate table is taken as tsv.
        EXPECT_EQ(zentrimo::positionalInputFormat(file), c.format);
    }
    // A missing file and a directory both fall back to tsv.
    EXPECT_EQ(zentrimo::positionalInputFormat((dir / "missing.rdml").string()), InputFormat::tsv);
    EXPECT_EQ(zentrimo::positionalInputFormat(dir.work().string()), InputFormat::tsv);
}

// An export's result goes beside it under the named form's name when the
// values name no output file; a named output, and a plate table's default,
// stand.
TEST(commandLine, ExportWithoutOutputWritesBesideIt) {
    zentrimo::test::Scratch dir;
    const std::string run = (dir / "sub" / "run.rdml").string();
    zentrimo::test::writeFile(run, "<rdml/>");
    const std::string plate = (dir / "sub" / "plate.rdml").string();
    zentrimo::test::writeFile(plate, "Cycle\tA_x_1\n1\t10\n");

    // With only the input given, settleInput names the result after the export's stem, in the
    // export's own folder.
    zentrimo::CommandLine line = zentrimo::parseCommandLine({run});
    EXPECT_EQ(zentrimo::settleInput(line), zentrimo::InputFormat::rdml);
    EXPECT_EQ(line.settings.outputFile, (dir / "sub" / "run.results.tsv").string());

    // An output file named on the command line is kept as given.
    line = zentrimo::parseCommandLine({run, "out.tsv"});
    zentrimo::settleInput(line);
    EXPECT_EQ(line.settings.outputFile, "out.tsv");

    // A plate table keeps the positional default output name, whatever its extension.
    line = zentrimo::parseCommandLine({plate});
    EXPECT_EQ(zentrimo::settleInput(line), zentrimo::InputFormat::tsv);
    EXPECT_EQ(line.settings.outputFile, "outputfile.txt");
}

}  // namespace
