// Reading cells that are not numbers ("Undetermined", "N/A", "-"), as
// instrument software and people leave them in a plate table, through the
// whole program: the named form reads each as a missing reading, as it reads
// an empty cell, and names them in one warning; the positional form keeps
// reading them as 0 and names them in one line on standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/tables.h"

namespace {

using namespace zentrimo::test;

struct Cell {
    std::size_t line;    // 0 the header
    std::size_t column;  // 0 the cycle
    const char* text;
};

// Four samples of a real plate, with text where readings belong: in the rise
// of three replicates and of a fourth sample, at its start and at the end.
const std::vector<Cell> kCells = {
    {19, 1, "Undetermined"}, {20, 2, "N/A"}, {21, 3, "-"}, {3, 4, "abc"}, {22, 4, "NaN"}, {40, 1, "?"},
};

// They are named as an empty cell's warning names a cell, in the order of the
// lines, the first five of them.
const std::string kNamed =
    "6 cells are not numbers, read as missing: Row#4,Col#5; Row#20,Col#2; Row#21,Col#3; "
    "Row#22,Col#4; Row#23,Col#5; and 1 more";

// The plate with every cell of kCells holding `replacement`, or its own text
// when replacement is null.
std::string plate(const char* replacement) {
    Table table = splitTable(readFile(dataPath("reps3.tsv")));
    for (std::vector<std::string>& row : table) row.resize(5);
    for (const Cell& cell : kCells) table[cell.line][cell.column] = replacement ? replacement : cell.text;
    return joinTable(table);
}

// One run in a folder of its own, the input always named plate.tsv so that
// runs of different plates write the same names.
struct PlateRun {
    ProcessRun process;
    std::string result;
    std::string report;
};

PlateRun runOn(const std::string& plateText, const std::vector<std::string>& arguments, const std::string& resultName) {
    Scratch space;
    writeFile(space.file("plate.tsv"), plateText);
    PlateRun run;
    run.process = space.zentrimo(arguments);
    run.result = readFile(space.file(resultName));
    if (fs::exists(space.file("report.html"))) run.report = readFile(space.file("report.html"));
    return run;
}

// The result table without its closing lines of warnings and errors.
std::string tablePart(const std::string& result) { return result.substr(0, result.find("\nAnalysis completed")); }

// What the report draws below its warning and error lists: the groups and
// every sample's curve.
std::string drawnPart(const std::string& report) {
    const std::size_t start = report.find("<h2 id=\"overview\">");
    return start == std::string::npos ? "" : report.substr(start);
}

TEST(e2eCellsWithoutNumber, namedFormReadsThemAsMissingReadingsWithOneWarning) {
    const std::vector<std::string> arguments{"-o", "out.tsv", "--report", "report.html", "plate.tsv"};
    const PlateRun text = runOn(plate(nullptr), arguments, "out.tsv");
    const PlateRun empty = runOn(plate(""), arguments, "out.tsv");
    const PlateRun zero = runOn(plate("0"), arguments, "out.tsv");

    EXPECT_EQ(text.process.exitStatus, 0) << text.process.err;
    EXPECT_EQ(text.process.err, "zentrimo: plate.tsv: 4 samples: 4 analysed, 1 warning; completed -> out.tsv\n");
    // Every sample, group and gene as with empty cells; only the warnings differ.
    EXPECT_EQ(tablePart(text.result), tablePart(empty.result));
    EXPECT_NE(tablePart(text.result), tablePart(zero.result));
    EXPECT_NE(text.result.find("\nWarning#1: " + kNamed + "\n"), std::string::npos) << text.result;
    EXPECT_EQ(text.result.find("Warning#2"), std::string::npos);
    EXPECT_NE(empty.result.find("Warning#6: Row#41,Col#2, Data might missing!\n"), std::string::npos);

    // The report draws no reading where the text stood: its curves are those
    // of the plate with empty cells, not those with readings of 0.
    ASSERT_NE(drawnPart(text.report), "");
    EXPECT_EQ(drawnPart(text.report), drawnPart(empty.report));
    EXPECT_NE(drawnPart(text.report), drawnPart(zero.report));
    EXPECT_NE(text.report.find("<li>" + kNamed + "</li>"), std::string::npos);
}

TEST(e2eCellsWithoutNumber, positionalFormReadsThemAsZeroAndSaysSoOnStandardError) {
    const PlateRun text = runOn(plate(nullptr), {"plate.tsv", "out.tsv"}, "out.tsv");
    const PlateRun zero = runOn(plate("0"), {"plate.tsv", "out.tsv"}, "out.tsv");

    EXPECT_EQ(text.process.exitStatus, zero.process.exitStatus);
    EXPECT_EQ(text.result, zero.result);
    EXPECT_EQ(text.process.out, zero.process.out);
    std::string line = kNamed;
    line.replace(line.find("missing"), 7, "0");
    EXPECT_EQ(text.process.err, "Warning found! " + line + "\n" + zero.process.err);
}

}  // namespace
