// The program as a user starts it: the values by their count, the help text,
// the defaults, file names, and the exit status of every way a run can end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/resultTable.h"
#include "support/scratch.h"
#include "support/tables.h"

namespace {

using namespace zentrimo::test;

const std::string kProblemLine = "\nAnalysis completed with the warnings and errors listed below.\n";

std::string repeatCells(const std::string& cell, int count) {
    std::string cells;
    for (int k = 0; k < count; ++k) cells += "\t" + cell;
    return cells;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// ---------------------------------------------------------------------------
// Exit status of each way a run can end, with the console and result file
// that go with it.

struct ExitCase {
    std::string name;
    std::optional<std::string> plate;  // written to plate.tsv in the working directory
    std::vector<std::string> values;
    int exitStatus;
    std::optional<std::string> out;  // exact standard output; not checked when empty
    std::string err;                 // exact standard error
    std::string resultName;
    std::optional<std::string> result;  // exact result file; none: no file may be written
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class e2eExitStatus : public testing::TestWithParam<ExitCase> {};

TEST_P(e2eExitStatus, statusConsoleAndResultFile) {
    const ExitCase& c = GetParam();
    Scratch space;
    if (c.plate) zentrimo::test::writeFile(space.file("plate.tsv"), *c.plate);
    std::vector<std::string> expectedFiles = space.listing();

    const ProcessRun run = space.zentrimo(c.values);

    EXPECT_EQ(run.exitStatus, c.exitStatus);
    EXPECT_EQ(run.err, c.err);
    if (c.out) {
        EXPECT_EQ(run.out, *c.out);
    }
    if (c.result) {
        const std::string written = readFile(space.file(c.resultName));
        EXPECT_TRUE(written == *c.result) << firstDifference(written, *c.result);
        expectedFiles.push_back(c.resultName);
    }
    // Nothing else appears in the working directory, no folder is created.
    EXPECT_EQ(space.listing(), sorted(expectedFiles));
}

std::vector<ExitCase> exitCases() {
    const std::string reps3 = dataPath("reps3.tsv").string();
    const std::string boggy = dataPath("boggy.tsv").string();
    const std::string openInputFailed = kProblemLine + "Error#1: Open input file failed!\n";
    const std::string firstIndexOut = kProblemLine + "Error#1: First data index out of range!\n";
    const std::string noDataHeader = kProblemLine + "Error#1: No data found in input file!!\n";

    std::vector<ExitCase> cases = {
        // clang-format off
        {"missingInputFile", std::nullopt, {"absent.tsv", "0", "result.tsv", "0"}, 14, "", "Error found! Open input file failed!\n", "result.tsv", openInputFailed},
        // "/?" with other values is an ordinary (missing) input file.
        {"helpMarkWithOtherValuesIsAFileName", std::nullopt, {"/?", "result.tsv"}, 14, "", "Error found! Open input file failed!\n", "result.tsv", openInputFailed},
        {"emptyInputFile", "", {"plate.tsv", "0", "result.tsv", "0"}, 15, "", "Error found! No data found in input file!\n", "result.tsv", kProblemLine + "Error#1: No data found in input file!\n"},
        {"fileWithoutTab", "Cycle A_x_1 A_x_2\n1 10 20\n2 11 21\n", {"plate.tsv", "0", "result.tsv", "0"}, 8, "", "Error found! No data found in input file!\n", "result.tsv", noDataHeader},
        {"headerBeginningWithTab", "\tA_x_1\tA_x_2\n1\t10\t20\n", {"plate.tsv", "0", "result.tsv", "0"}, 8, "", "Error found! No data found in input file!\n", "result.tsv", noDataHeader},
        {"textBeginningWithEmptyLine", "\nCycle\tA_x_1\n1\t10\n", {"plate.tsv", "0", "result.tsv", "0"}, 8, "", "Error found! No data found in input file!\n", "result.tsv", noDataHeader},
        // A header and no data line: the sample has no data cells.
        {"sampleWithoutDataLines", "Cycle\tA_x_1\n", {"plate.tsv", "0", "result.tsv", "0"}, 8, "Sample 1\n", "Error found! No Data found in input file!\n", "result.tsv", kProblemLine + "Error#1: Error found! No Data found in input file!\n"},
        // By row, a cycle header and no sample line: nothing to analyse, and
        // the result file says so instead of reporting success.
        {"byRowWithoutSampleLines", "Cycle\t1\t2\t3\n", {"plate.tsv", "1", "result.tsv", "0"}, 8, "", "Error found! No data found in input file!\n", "result.tsv", kProblemLine + "Error#1: No Data found in input file!\n"},
        // The empty last header cell leaves the cycle column alone: a warning
        // and no sample.
        {"onlyDataWarnings", "Cycle\t\n", {"plate.tsv", "0", "result.tsv", "0"}, 9, "", "", "result.tsv", kProblemLine + "Warning#1: Row#1,Col#2, Data might missing!\n"},
        {"outputInMissingFolder", std::nullopt, {boggy, "0", "missing/result.tsv", "0"}, 13, std::nullopt, "Error found! Open output file failed!\n", "", std::nullopt},
        {"outputIsAFolder", std::nullopt, {boggy, "0", ".", "0"}, 13, std::nullopt, "Error found! Open output file failed!\n", "", std::nullopt},
        {"equalCycleNumbers", "Cycle\tA_x_1\tA_x_2\n1\t10\t20\n2\t11\t21\n2\t12\t22\n3\t13\t23\n", {"plate.tsv", "0", "result.tsv", "0"}, 16, "Sample 1\n", "Error found! Equal Cycle number found!\n", "result.tsv", kProblemLine + "Error#1: Equal Cycle number found!\n"},
    };
    // clang-format on
    // The ninth value is truncated toward zero; a value that is no number
    // reads as 0. Below 1 the run stops before the first sample.
    const std::pair<const char*, const char*> indexes[] = {
        {"0", "zero"}, {"0.9", "zeroPointNine"}, {"-1.5", "minusOnePointFive"}, {"abc", "notANumber"}};
    for (const auto& [index, label] : indexes) {
        // clang-format off
        cases.push_back({std::string("firstDataIndex_") + label, std::nullopt, {reps3, "0", "result.tsv", "0", "0.05", "1.5", "0.5", "8", index}, 17, "", "Error found! First data index out of range!\n", "result.tsv", firstIndexOut});
        // clang-format on
    }
    // A first data line beyond the last one leaves every sample without
    // points: each logistic fit fails, the last one decides the status.
    const std::string titles =
        "SampleNames:\tLogistic_a:\tLogistic_b:\tLogistic_X0:\tLogistic_Y0:\tLogistic_Pvalue:\tNoise(SPE):\t"
        "EndofExpPhase(SDM):\tCP(SPE):\tCP(SDM):\tDynamicThreshold:\tLowerCycleNumber:\tUpperCycleNumber:\t"
        "PointsForRegression:\tNumber_OfRegressionWindows:\tWeightedAverage_OfPvalue:\tStderr_OfWeightedPvalue:\t"
        "WeightedAverage_OfEfficiency:\tStderr_OfWeightedEfficiency:\tCT:\n";
    const std::string replicateTitles =
        "ReplicateSampleNames:\tAverageEfficiency_OfReplicateSamples\tStdErr_OfReplicateSamplesEfficiency:\t"
        "CoefficientVariation(CV%)_OfReplicateSamplesEfficiencies:\tAverageCT_OfReplicateSamples:\t"
        "StdErr_OfReplicateSamplesCT:\tCV%_OfReplicateSamplesCTs:\n";
    const std::string geneTitles =
        "GeneNames\tAverageEfficiency_OfGenes:\tStdev_OfGenesEfficiency:\tMeanCV%_OfGenesEfficiencies\t"
        "MeanCV%_OfGenesCTs\n";
    const std::string logisticFailed =
        "Error found! Not enough data for Logistic curve fitting!\nError found! Logistic curve fitting failed!\n";
    cases.push_back({"firstDataIndexBeyondData",
                     "Cycle\tA_x_1\tA_x_2\n1\t10\t20\n2\t11\t21\n3\t12\t22\n",
                     {"plate.tsv", "0", "result.tsv", "1", "0.05", "1.5", "0.5", "8", "9"},
                     7,
                     "Sample 1\nSample 2\n",
                     logisticFailed + logisticFailed,
                     "result.tsv",
                     titles + "A_x_1" + repeatCells("Error!", 19) + "\nA_x_2" + repeatCells("Error!", 19) +
                         "\nTotalSampleNumber:\t2\n" + replicateTitles + "A_x" + repeatCells("Error!", 6) + "\n" +
                         geneTitles + "A" + repeatCells("Error!", 4) + "\n" + kProblemLine +
                         "Error#1: Sample#1:A_x_1, Logistic regression failed!\n"
                         "Error#2: Sample#2:A_x_2, Logistic regression failed!\n"});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(e2eRuns, e2eExitStatus, testing::ValuesIn(exitCases()),
                         [](const testing::TestParamInfo<ExitCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Equal cycle numbers met at the second sample of a real plate: the first
// sample skips the repeated line (its cell there is empty), the second stops
// the run. The first keeps its row; no statistics are made, so its group
// still holds the sums and counts of the collecting step.

class e2eEqualCycle : public testing::Test {
protected:
    void SetUp() override {
        zentrimo::test::Table plate = zentrimo::test::splitTable(readFile(dataPath("boggy.tsv")));
        for (std::vector<std::string>& line : plate) line.resize(3);  // cycle column and two samples
        plate[31][0] = plate[30][0];                                  // table row 32 repeats the cycle of row 31
        plate[31][1] = "";
        zentrimo::test::writeFile(space.file("plate.tsv"), zentrimo::test::joinTable(plate));
    }
    Scratch space;
};

TEST_F(e2eEqualCycle, byRowKeepsEarlierSampleAndCollectingSums) {
    const ProcessRun run = space.zentrimo({"plate.tsv", "0", "result.tsv", "1"});
    EXPECT_EQ(run.exitStatus, 16);
    EXPECT_EQ(run.err, "Error found! Equal Cycle number found!\n");
    ASSERT_GE(run.out.size(), 9u);
    EXPECT_EQ(run.out.substr(run.out.size() - 9), "Sample 2\n");

    zentrimo::test::ByRowResult result;
    ASSERT_EQ(zentrimo::test::parseByRow(readFile(space.file("result.tsv")), result), "");
    EXPECT_EQ(result.totalSamples, 1);
    ASSERT_EQ(result.samples.size(), 1u);
    ASSERT_EQ(zentrimo::test::classifyRow(result.samples[0]), zentrimo::test::Outcome::analysed);
    EXPECT_EQ(result.samples[0][0], "boggy_F1_1");
    const double efficiency = zentrimo::test::cellValue(result.samples[0][17]);
    const double ct = zentrimo::test::cellValue(result.samples[0][19]);

    // Sum, sum of squares and count of efficiency and CT of the one sample.
    ASSERT_EQ(result.replicates.size(), 1u);
    const std::vector<std::string>& group = result.replicates[0];
    ASSERT_EQ(group.size(), 7u);
    EXPECT_EQ(group[0], "boggy_F1");
    const double expected[] = {efficiency, efficiency * efficiency, 1, ct, ct * ct, 1};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(zentrimo::test::cellValue(group[k + 1]), expected[k], 1e-5 * std::fabs(expected[k]))
            << "cell " << k;
    }
    EXPECT_TRUE(result.genes.empty());
    EXPECT_EQ(result.warnings, std::vector<std::string>{"Row#32,Col#2, Data might missing!"});
    EXPECT_EQ(result.errors, std::vector<std::string>{"Equal Cycle number found!"});
}

TEST_F(e2eEqualCycle, byColumnWritesGeneTitlesOnly) {
    const ProcessRun run = space.zentrimo({"plate.tsv", "0", "result.tsv", "0"});
    EXPECT_EQ(run.exitStatus, 16);
    const std::string expectedEnd =
        "\nGeneNames\nAverageEfficiency_OfGenes:\nStdev_OfGenesEfficiency:\nMeanCV%_OfGenesEfficiencies\n"
        "MeanCV%_OfGenesCTs\n" +
        kProblemLine +
        "Warning#1: Row#32,Col#2, Data might missing!\n"
        "Error#1: Equal Cycle number found!\n";
    const std::string written = readFile(space.file("result.tsv"));
    ASSERT_GE(written.size(), expectedEnd.size());
    EXPECT_EQ(written.substr(written.size() - expectedEnd.size()), expectedEnd);
    EXPECT_EQ(written.substr(0, 24), "SampleNames:\tboggy_F1_1\n");
    EXPECT_NE(written.find("\nTotalSampleNumber:\t1\nReplicateSampleNames:\tboggy_F1\n"), std::string::npos);
}

// ---------------------------------------------------------------------------

TEST(e2eHelp, printsTheHelpTextAndTouchesNoFile) {
    Scratch space;
    // A default input file is present: the help must not analyse it.
    zentrimo::test::writeFile(space.file("inputfile.txt"), readFile(dataPath("boggy.tsv")));

    const ProcessRun run = space.zentrimo({"/?"});  // standard input at its end

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(space.listing(), std::vector<std::string>{"inputfile.txt"});
    ASSERT_FALSE(run.out.empty());
    ASSERT_EQ(run.out.back(), '\n');
    EXPECT_EQ(run.out.substr(0, 81), std::string(80, '-') + "\n");
    EXPECT_EQ(run.out.substr(run.out.size() - 81), std::string(80, '-') + "\n");

    const std::vector<std::string> outLines = [&] {
        std::vector<std::string> all;
        std::string::size_type start = 0, end;
        while ((end = run.out.find('\n', start)) != std::string::npos) {
            all.push_back(run.out.substr(start, end - start));
            start = end + 1;
        }
        return all;
    }();
    // The help as it stands in tests/data/positionalHelp.txt, but for its
    // line 5, whose wording is free.
    const std::string expected = readFile(dataPath("positionalHelp.txt"));
    std::vector<std::string> expectedLines;
    for (std::string::size_type start = 0, end; (end = expected.find('\n', start)) != std::string::npos;
         start = end + 1) {
        expectedLines.push_back(expected.substr(start, end - start));
    }
    ASSERT_EQ(expectedLines.size(), 47u);
    ASSERT_EQ(outLines.size(), 47u);
    for (std::size_t k = 0; k < 47; ++k) {
        if (k != 4) {
            EXPECT_EQ(outLines[k], expectedLines[k]) << "help line " << k + 1;
        }
    }
    // Line 5: a tab, then one line of description.
    EXPECT_EQ(outLines[4].substr(0, 1), "\t");
    EXPECT_GT(outLines[4].size(), 10u);
    EXPECT_EQ(outLines[4].find('\t', 1), std::string::npos);
}

// ---------------------------------------------------------------------------
// No values, or ten and more: the plate is inputfile.txt in the working
// directory, the results go to outputfile.txt there, all by column, with the
// default settings.

class e2eDefaults : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(e2eDefaults, readsInputfileWritesOutputfileByColumn) {
    Scratch space;
    zentrimo::test::writeFile(space.file("inputfile.txt"), readFile(dataPath("boggy.tsv")));

    const ProcessRun run = space.zentrimo(GetParam());

    EXPECT_EQ(run.exitStatus, 0);
    const std::string written = readFile(space.file("outputfile.txt"));
    const std::string expected = readFile(dataPath("golden/boggy.bycolumn.tsv"));
    EXPECT_TRUE(written == expected) << firstDifference(written, expected);
    EXPECT_TRUE(run.out == readFile(dataPath("golden/boggy.bycolumn.stdout")));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(space.listing(), (std::vector<std::string>{"inputfile.txt", "outputfile.txt"}));
}

INSTANTIATE_TEST_SUITE_P(e2eRuns, e2eDefaults,
                         testing::Values(std::vector<std::string>{},
                                         // Would read a missing file by row and write by row.
                                         std::vector<std::string>{"absent.tsv", "1", "result.tsv", "1", "0", "0", "0",
                                                                  "0", "0", "0"},
                                         std::vector<std::string>(12, "1")),
                         [](const testing::TestParamInfo<std::vector<std::string>>& info) {
                             return "values" + std::to_string(info.param.size());
                         });

// ---------------------------------------------------------------------------
// Values taken by their count; directions are 1 only for exactly "1";
// numbers are read from their leading decimal part.

struct CountCase {
    const char* name;
    std::vector<std::string> values;  // "@" stands for the plate
    const char* resultName;
    const char* golden;  // boggy.bycolumn or boggy.byrow
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class e2eArgumentCount : public testing::TestWithParam<CountCase> {};

TEST_P(e2eArgumentCount, valuesTakenByTheirCount) {
    const CountCase& c = GetParam();
    Scratch space;
    std::vector<std::string> values = c.values;
    for (std::string& value : values) {
        if (value == "@") value = dataPath("boggy.tsv").string();
    }
    const ProcessRun run = space.zentrimo(values);

    EXPECT_EQ(run.exitStatus, 0);
    const std::string written = readFile(space.file(c.resultName));
    const std::string expected = readFile(dataPath(std::string("golden/") + c.golden + ".tsv"));
    EXPECT_TRUE(written == expected) << firstDifference(written, expected);
    EXPECT_TRUE(run.out == readFile(dataPath(std::string("golden/") + c.golden + ".stdout")));
    EXPECT_EQ(space.listing(), std::vector<std::string>{c.resultName});
}

const CountCase kCountCases[] = {
    {"oneValue", {"@"}, "outputfile.txt", "boggy.bycolumn"},
    {"twoValuesSecondIsOutputName", {"@", "1"}, "1", "boggy.bycolumn"},
    {"threeValues", {"@", "0", "res.tsv"}, "res.tsv", "boggy.bycolumn"},
    {"fourValuesByRow", {"@", "0", "res.tsv", "1"}, "res.tsv", "boggy.byrow"},
    {"outputDirection01", {"@", "0", "res.tsv", "01"}, "res.tsv", "boggy.bycolumn"},
    {"outputDirectionRow", {"@", "0", "res.tsv", "row"}, "res.tsv", "boggy.bycolumn"},
    {"outputDirectionSpace1", {"@", "0", "res.tsv", " 1"}, "res.tsv", "boggy.bycolumn"},
    {"outputDirection2", {"@", "0", "res.tsv", "2"}, "res.tsv", "boggy.bycolumn"},
    {"inputDirection01IsByColumn", {"@", "01", "res.tsv", "1"}, "res.tsv", "boggy.byrow"},
    {"explicitDefaults", {"@", "0", "res.tsv", "1", "0.05", "1.5", "0.5", "8", "1"}, "res.tsv", "boggy.byrow"},
    // " 0.05" (leading blank), "1.5abc" (trailing text), "5e-1", "8.0" and
    // "1.9" (truncated to 1) are the defaults again.
    {"numbersByLeadingPart",
     {"@", "0", "res.tsv", "1", " 0.05", "1.5abc", "5e-1", "8.0", "1.9"},
     "res.tsv",
     "boggy.byrow"},
};

INSTANTIATE_TEST_SUITE_P(e2eRuns, e2eArgumentCount, testing::ValuesIn(kCountCases),
                         [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// File names reach the file system byte for byte: UTF-8 and blanks (blanks
// are dropped only inside the plate text, never from a name).

struct NameCase {
    const char* name;
    const char* input;
    const char* output;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class e2eFileName : public testing::TestWithParam<NameCase> {};

TEST_P(e2eFileName, readsAndWritesTheNamedFiles) {
    const NameCase& c = GetParam();
    Scratch space;
    zentrimo::test::writeFile(space.file(c.input), readFile(dataPath("reps3.tsv")));

    const ProcessRun run = space.zentrimo({c.input, "0", c.output, "1"});

    EXPECT_EQ(run.exitStatus, 0);
    const std::string expected = readFile(dataPath("golden/reps3.byrow.tsv"));
    const std::string written = readFile(space.file(c.output));
    EXPECT_TRUE(written == expected) << firstDifference(written, expected);
    EXPECT_EQ(space.listing(), sorted({c.input, c.output}));
}

const NameCase kNameCases[] = {
    {"utf8", "plaque_\xC2\xB5.tsv", "r\xC3\xA9sultat_\xC2\xB5.tsv"},  // plaque_µ.tsv, résultat_µ.tsv
    {"blanks", "plate with blanks.tsv", "result file.tsv"},
};

INSTANTIATE_TEST_SUITE_P(e2eRuns, e2eFileName, testing::ValuesIn(kNameCases),
                         [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

}  // namespace
