// The built program, named form, on what users actually hand it: plate tables
// saved with commas, with semicolons and decimal commas, or quoted as R writes
// them (each must give the result of the same table saved tab-separated, byte
// for byte), and the command lines and inputs it must refuse with one line
// naming the file or setting and why.
#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zentrimo::test;
using Values = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Tables in other separators give the tab-separated table's result.

// Runs the named form on `input` with `options`, the result into `result`.
ProcessRun analyse(const Scratch& scratch, const std::string& input, const std::string& result, Values options) {
    options.insert(options.end(), {"-o", result, input});
    return scratch.zentrimo(options);
}

// The fixtures: a four-sample plate as a spreadsheet saves it with commas
// (quoted names, CR LF), as a European spreadsheet saves it (byte order
// mark, semicolons, decimal commas) and as R's write.table(plate, sep = "\t")
// saves it (quoted names, quoted row names without a header cell).
struct FixtureCase {
    const char* name;
    const char* file;
    const char* readAs;  // the stderr line's ending; empty: no line
};

class cliPlateTables : public testing::TestWithParam<FixtureCase> {};

TEST_P(cliPlateTables, fixtureGivesTheTabSeparatedResultByteForByte) {
    const FixtureCase& c = GetParam();
    Scratch scratch;
    zentrimo::test::copyData("tables/boggy4.tsv", scratch.file("plate.tsv"));
    zentrimo::test::copyData(std::string("tables/") + c.file, scratch.file(c.file));
    for (const Values& options : {Values{}, Values{"--output-by-row"}, Values{"--format", "tidy"}}) {
        SCOPED_TRACE(options.empty() ? "table" : options.back());
        const ProcessRun expected = analyse(scratch, "plate.tsv", "expected.txt", options);
        const ProcessRun run = analyse(scratch, c.file, "result.txt", options);
        ASSERT_EQ(expected.exitStatus, 0) << expected.err;
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(firstDifference(readFile(scratch.file("result.txt")), readFile(scratch.file("expected.txt"))), "");
        EXPECT_EQ(run.out, expected.out);
        const std::string summary =
            std::string("zentrimo: ") + c.file + ": 4 samples: 4 analysed; completed -> result.txt\n";
        const std::string readAs = *c.readAs ? std::string("zentrimo: ") + c.file + ": " + c.readAs + "\n" : "";
        EXPECT_EQ(run.err, readAs + summary);
    }
    // Quiet: not a word for a run that went well.
    const ProcessRun quiet = analyse(scratch, c.file, "quiet.txt", {"-q"});
    EXPECT_EQ(quiet.exitStatus, 0);
    EXPECT_EQ(quiet.err, "");
    // The plate table analysed is the tab-separated one.
    const ProcessRun dumped = analyse(scratch, c.file, "dumped.txt", {"-q", "--dump-table", "dumped.tsv"});
    EXPECT_EQ(dumped.exitStatus, 0);
    EXPECT_EQ(analyse(scratch, "dumped.tsv", "again.txt", {"-q"}).exitStatus, 0);
    EXPECT_EQ(readFile(scratch.file("again.txt")), readFile(scratch.file("quiet.txt")));
}

INSTANTIATE_TEST_SUITE_P(cli, cliPlateTables,
                         testing::Values(FixtureCase{"comma", "boggy4.csv", "read as a comma-separated table"},
                                         FixtureCase{"semicolonDecimalComma", "boggy4.semicolon.csv",
                                                     "read as a semicolon-separated table"},
                                         FixtureCase{"quotedByR", "boggy4.r.tsv", ""}),
                         [](const testing::TestParamInfo<FixtureCase>& info) { return info.param.name; });

// A real plate (negative readings, 84 samples) saved in each form here.
std::string cells(const std::vector<std::string>& row, const std::string& separator, bool quoted, bool decimalComma) {
    std::string line;
    for (std::size_t k = 0; k < row.size(); ++k) {
        std::string cell = row[k];
        if (decimalComma) {
            for (char& ch : cell) ch = ch == '.' ? ',' : ch;
        }
        line += (k > 0 ? separator : "") + (quoted ? "\"" + cell + "\"" : cell);
    }
    return line;
}

TEST(cliPlateTables, aRealPlateSavedInEveryFormGivesTheSameResult) {
    Scratch scratch;
    const std::string plate = readFile(zentrimo::test::dataPath("guescini1.tsv"));
    ASSERT_FALSE(plate.empty());
    zentrimo::test::writeFile(scratch.file("plate.tsv"), plate);
    const Table table = zentrimo::test::splitTable(plate);
    std::string comma;
    std::string semicolon;
    std::string quotedEverywhere;
    std::string byR = cells(table[0], "\t", true, false) + "\n";
    for (std::size_t k = 0; k < table.size(); ++k) {
        // Names quoted, numbers bare, as spreadsheets write them.
        comma += cells(table[k], ",", k == 0, false) + "\r\n";
        semicolon += cells(table[k], ";", false, true) + "\n";
        quotedEverywhere += cells(table[k], ",", true, false) + "\n";
        if (k > 0) byR += "\"" + std::to_string(k) + "\"\t" + cells(table[k], "\t", false, false) + "\n";
    }
    const std::pair<const char*, std::string> forms[] = {
        {"comma.csv", comma}, {"semicolon.csv", semicolon}, {"quoted.csv", quotedEverywhere}, {"r.tsv", byR}};
    const ProcessRun expected = analyse(scratch, "plate.tsv", "expected.txt", {"-q", "-j", "2"});
    ASSERT_FALSE(readFile(scratch.file("expected.txt")).empty()) << expected.err;
    for (const auto& [name, text] : forms) {
        SCOPED_TRACE(name);
        zentrimo::test::writeFile(scratch.file(name), text);
        const ProcessRun run = analyse(scratch, name, "result.txt", {"-q", "-j", "2"});
        EXPECT_EQ(run.exitStatus, expected.exitStatus);
        EXPECT_EQ(firstDifference(readFile(scratch.file("result.txt")), readFile(scratch.file("expected.txt"))), "");
    }
}

// A table from standard input is told by its content as well.
TEST(cliPlateTables, standardInputInEachFormGivesTheSameResult) {
    Scratch scratch;
    zentrimo::test::copyData("tables/boggy4.tsv", scratch.file("plate.tsv"));
    const ProcessRun expected = scratch.zentrimo({"-q", "-o", "-", "plate.tsv"});
    for (const char* file : {"boggy4.csv", "boggy4.semicolon.csv", "boggy4.r.tsv"}) {
        SCOPED_TRACE(file);
        const RunOptions options = inputFromFile(dataPath(std::string("tables/") + file));
        const ProcessRun run = scratch.zentrimo({"-q", "-o", "-", "-"}, options);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(firstDifference(run.out, expected.out), "");
    }
}

// ---------------------------------------------------------------------------
// Refused: one line on standard error naming the setting or file and why,
// nothing written.

struct RefusedCase {
    Values values;
    int exitStatus;
    const char* err;
};

class cliRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(cliRefused, oneLineNamingWhyAndNothingWritten) {
    const RefusedCase& c = GetParam();
    Scratch scratch;
    zentrimo::test::copyData("tables/boggy4.tsv", scratch.file("plate.tsv"));
    zentrimo::test::copyData("rdml/lc96_bACTXY.rdml", scratch.file("lc96.rdml"));
    zentrimo::test::copyData("rdml/RDES_v1_0_example_amplification.tsv", scratch.file("rdes.tsv"));
    zentrimo::test::writeFile(scratch.file("open.csv"), "Cycle,A_1_1\n1,\"0.5\n2,0.7\n");
    std::filesystem::create_directory(scratch.file("sub"));
    const auto before = scratch.snapshot();

    const ProcessRun run = scratch.zentrimo(c.values);

    EXPECT_EQ(run.exitStatus, c.exitStatus);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string(c.err) + "\n");
    EXPECT_EQ(scratch.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    settings, cliRefused,
    testing::Values(
        RefusedCase{{"--min-eff", "2", "--max-eff", "1", "plate.tsv"},
                    64,
                    "zentrimo: --min-eff 2 is not below --max-eff 1: no window efficiency could be accepted"},
        RefusedCase{{"--min-eff", "1.5", "plate.tsv"},
                    64,
                    "zentrimo: --min-eff 1.5 is not below --max-eff 1.5 (the default): no window efficiency could "
                    "be accepted"},
        RefusedCase{
            {"--max-phase-size", "2.5", "plate.tsv"}, 64, "zentrimo: --max-phase-size: '2.5' is not a whole number"},
        RefusedCase{{"--max-phase-size", "3", "plate.tsv"},
                    64,
                    "zentrimo: --max-phase-size: '3' is below 4, the fewest readings a window is fitted to"},
        RefusedCase{{"--max-p", "1e999", "plate.tsv"}, 64, "zentrimo: --max-p: '1e999' is not a finite number"},
        RefusedCase{{"--max-eff=-1e999", "plate.tsv"}, 64, "zentrimo: --max-eff: '-1e999' is not a finite number"},
        RefusedCase{{"--min-eff", "nan", "plate.tsv"}, 64, "zentrimo: --min-eff: 'nan' is not a number"},
        RefusedCase{{"--max-phase-size", "inf", "plate.tsv"}, 64, "zentrimo: --max-phase-size: 'inf' is not a number"},
        RefusedCase{{"--max-p", "0", "plate.tsv"},
                    64,
                    "zentrimo: --max-p: '0' is not above 0: no window's p-value could lie below it"},
        // The positional form keeps its run status 17 for it.
        RefusedCase{{"--first-data-index", "0", "-o", "out.tsv", "plate.tsv"},
                    64,
                    "zentrimo: --first-data-index: '0' is below 1: the readings start at 1"}));

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    outputs, cliRefused,
    testing::Values(
        RefusedCase{{"--report", "same.html", "--dump-table", "same.html", "plate.tsv"}, 64,
                    "zentrimo: the report and the plate table would both write 'same.html'"},
        RefusedCase{{"--report", "same.html", "--dump-table", "sub/../same.html", "plate.tsv"}, 64,
                    "zentrimo: the report and the plate table would both write 'sub/../same.html'"},
        RefusedCase{{"--dump-table", "out.tsv", "-o", "out.tsv", "plate.tsv"}, 64,
                    "zentrimo: the plate table 'out.tsv' would replace the result 'out.tsv'"},
        RefusedCase{{"--dump-table", "plate.tsv", "-o", "out.tsv", "plate.tsv"}, 64,
                    "zentrimo: the plate table 'plate.tsv' would replace the input 'plate.tsv'"},
        RefusedCase{{"--report", "plate.results.tsv", "plate.tsv"}, 64,
                    "zentrimo: the report 'plate.results.tsv' would replace the result 'plate.results.tsv'"}));
// clang-format on

INSTANTIATE_TEST_SUITE_P(
    inputs, cliRefused,
    testing::Values(
        RefusedCase{{"-o", "out.tsv", "absent.tsv"}, 14, "zentrimo: absent.tsv: cannot be opened"},
        RefusedCase{{"--format", "json", "absent.rdml"}, 14, "zentrimo: absent.rdml: cannot be opened"},
        RefusedCase{{"-o", "out.tsv", "sub"}, 14, "zentrimo: sub: cannot be opened (a directory)"},
        RefusedCase{{"-o", "out.tsv", "open.csv"}, 65, "zentrimo: open.csv: line 2: a quoted cell is not closed"},
        RefusedCase{{"--target", "bACT", "-o", "out.tsv", "lc96.rdml"},
                    65,
                    "zentrimo: lc96.rdml: no curve matches --target 'bACT'; the file has targets "
                    "'FAM@30116ec1-44f6-4c9c-9c69-5d6f00226d4e', 'Hex@69b0b5cd-591c-4012-a995-7a8b53861548', "
                    "'Texas Red@7797a698-1b2d-4819-bf7d-1188f2c8ca7f', 'Cy5@c16f36ee-8636-40d2-ae72-b00d3b2eb89d', "
                    "'FAM@bACT', 'Hex@X', 'Texas Red@Y', 'Cy5@IPC'"},
        RefusedCase{{"--run", "Run002", "-o", "out.tsv", "lc96.rdml"},
                    65,
                    "zentrimo: lc96.rdml: no curve matches --run 'Run002'; the file has run "
                    "'65aeb1ec-b377-4ef6-b03f-92898d47488b'"},
        RefusedCase{{"--target", "GAPDH", "--dye", "ROX", "-o", "out.tsv", "rdes.tsv"},
                    65,
                    "zentrimo: rdes.tsv: no curve matches --target 'GAPDH' --dye 'ROX'; the file has targets 'Exon 1', "
                    "'Exon 2', 'Exon 3', 'ZNF80', 'GPR15'"}));

// In a batch the file that cannot be opened is named and skipped; the others
// are analysed, and the exit status is the first failure's.
TEST(cliRefused, aMissingInputInABatchIsNamedAndTheOthersAreAnalysed) {
    Scratch scratch;
    zentrimo::test::copyData("tables/boggy4.tsv", scratch.file("plate.tsv"));
    zentrimo::test::copyData("tables/boggy4.csv", scratch.file("other.csv"));
    const ProcessRun run = scratch.zentrimo({"-q", "plate.tsv", "absent.tsv", "other.csv"});
    EXPECT_EQ(run.exitStatus, 14);
    EXPECT_EQ(run.err, "zentrimo: absent.tsv: cannot be opened\n");
    EXPECT_EQ(scratch.listing(),
              (std::vector<std::string>{"other.csv", "other.results.tsv", "plate.results.tsv", "plate.tsv"}));
    EXPECT_EQ(readFile(scratch.file("other.results.tsv")), readFile(scratch.file("plate.results.tsv")));
}

}  // namespace
