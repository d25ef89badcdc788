// The one call that reads an input for the analysis: a plate table's bytes as
// they stand, an export turned into curves with their origins, a file that
// cannot be opened and an unusable export refused with their problem.
#include "input/instrumentInput.h"

#include "support/files.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using zentrimo::InputFormat;
using zentrimo::PlateInput;
using zentrimo::PlateInputWants;
using zentrimo::readPlateInput;
namespace test = zentrimo::test;

PlateInput readFile(const std::string& name, InputFormat format = InputFormat::automatic, bool wantTableBytes = false) {
    std::istringstream unused;
    PlateInputWants wants;
    wants.tableBytes = wantTableBytes;
    return readPlateInput(name, format, {}, unused, wants);
}

TEST(plateInput, aPlateTableArrivesByteForByte) {
    test::Scratch scratch;
    // CR LF and a NUL stay: the analyzer reads a table's bytes as a file holds them.
    const char raw[] = "Cycle\tA_1_1\r\n1\t0,5\r\n2\t1\0x\n";
    const std::string bytes(raw, sizeof raw - 1);
    test::writeFile(scratch / "plate.txt", bytes);
    for (bool wantTableBytes : {false, true}) {
        const PlateInput input = readFile((scratch / "plate.txt").string(), InputFormat::automatic, wantTableBytes);
        EXPECT_EQ(input.format, InputFormat::tsv);
        EXPECT_EQ(input.text, bytes);
        EXPECT_FALSE(input.problem) << input.problem.text;
        EXPECT_TRUE(input.origins.empty());
    }
    std::istringstream in(bytes);
    EXPECT_EQ(readPlateInput("-", InputFormat::automatic, {}, in).text, bytes);
}

TEST(plateInput, aFileThatCannotBeOpenedIsAProblemWithTheOpenFailureStatus) {
    test::Scratch scratch;
    const std::pair<std::string, const char*> cases[] = {
        {(scratch / "missing.tsv").string(), "cannot be opened"},
        {scratch.work().string(), "cannot be opened (a directory)"},
    };
    for (const auto& [name, problem] : cases) {
        SCOPED_TRACE(name);
        // Whatever format it is read in, and whether its bytes are wanted.
        for (InputFormat format : {InputFormat::automatic, InputFormat::tsv, InputFormat::rdml}) {
            for (bool wantTableBytes : {false, true}) {
                const PlateInput input = readFile(name, format, wantTableBytes);
                EXPECT_EQ(input.problem.text, problem);
                EXPECT_EQ(zentrimo::problemExitStatus(input.problem.kind), 14);
                EXPECT_TRUE(input.text.empty());
            }
        }
    }
}

// A comma table becomes plate text with a line saying how it was read, from
// a file and from standard input alike.
TEST(plateInput, aCommaTableBecomesPlateTextWithItsSummary) {
    test::Scratch scratch;
    test::writeFile(scratch / "plate.csv", "\"Cycle\",\"A_1_1\"\r\n1,0.5\r\n");
    std::istringstream in("\"Cycle\",\"A_1_1\"\r\n1,0.5\r\n");
    for (const PlateInput& input :
         {readFile((scratch / "plate.csv").string()), readPlateInput("-", InputFormat::automatic, {}, in)}) {
        EXPECT_EQ(input.format, InputFormat::tsv);
        EXPECT_EQ(input.text, "Cycle\tA_1_1\n1\t0.5\n");
        EXPECT_EQ(input.summary, "read as a comma-separated table");
        EXPECT_FALSE(input.problem) << input.problem.text;
    }
}

// Whether a table with tabs is read with quotes is decided by its first bytes
// alone, so it reads the same by name, with its bytes wanted, and piped.
TEST(plateInput, quotesBeyondTheFirstBytesOfATabTableStayAsTheyAre) {
    test::Scratch scratch;
    std::string table = "Cycle\tA_1_1\n";
    while (table.size() <= zentrimo::kFormatProbeBytes) table += "1\t0.5\n";
    table += "\"2\"\t0.7\n";
    test::writeFile(scratch / "plate.tsv", table);
    const PlateInput byName = readFile((scratch / "plate.tsv").string());
    EXPECT_EQ(byName.text, table);
    const PlateInput wanted = readFile((scratch / "plate.tsv").string(), InputFormat::automatic, true);
    EXPECT_EQ(wanted.text, table);
    std::istringstream in(table);
    EXPECT_EQ(readPlateInput("-", InputFormat::automatic, {}, in).text, table);

    // The same quote within the first bytes is read as a quote.
    const std::string early = "Cycle\tA_1_1\n\"1\"\t0.5\n";
    test::writeFile(scratch / "early.tsv", early);
    for (bool wantTableBytes : {false, true}) {
        const PlateInput input = readFile((scratch / "early.tsv").string(), InputFormat::automatic, wantTableBytes);
        EXPECT_EQ(input.text, "Cycle\tA_1_1\n1\t0.5\n");
        EXPECT_EQ(input.summary, "");
    }
}

TEST(plateInput, anExportBecomesCurvesWithItsOriginsAndSummaryAndItsTableWhenWanted) {
    for (bool wantTableBytes : {false, true}) {
        const PlateInput input =
            readFile(test::dataPath("rdml/stepone_std.rdml").string(), InputFormat::automatic, wantTableBytes);
        EXPECT_EQ(input.format, InputFormat::rdml);
        ASSERT_FALSE(input.problem) << input.problem.text;
        EXPECT_EQ(input.origins.size(), 24u);
        ASSERT_EQ(input.curves.size(), 24u);
        EXPECT_EQ(input.curves[0].cycles.size(), input.curves[0].readings.size());
        EXPECT_FALSE(input.curves[0].name.empty());
        // The table is made only for a copy of it.
        EXPECT_EQ(input.text.rfind("Cycle\t" + input.curves[0].name + "\t", 0),
                  wantTableBytes ? 0u : std::string::npos);
        EXPECT_EQ(input.summary.rfind("RDML 1.0: 1 experiment", 0), 0u) << input.summary;
    }
}

TEST(plateInput, standardInputIsReadWholeAndTellsItsFormatByContent) {
    const std::string rdml = test::readFile(test::dataPath("rdml/stepone_std.rdml"));
    std::istringstream in(rdml);
    const PlateInput fromExport = readPlateInput("-", InputFormat::automatic, {}, in);
    EXPECT_EQ(fromExport.format, InputFormat::rdml);
    EXPECT_EQ(fromExport.origins.size(), 24u);

    std::istringstream table("Cycle\tA_1_1\n1\t2\n");
    const PlateInput fromTable = readPlateInput("-", InputFormat::automatic, {}, table);
    EXPECT_EQ(fromTable.format, InputFormat::tsv);
    EXPECT_EQ(fromTable.text, "Cycle\tA_1_1\n1\t2\n");
}

TEST(plateInput, anUnusableExportIsRefusedWithItsProblem) {
    test::Scratch scratch;
    test::writeFile(scratch / "broken.rdml", "PK\x03\x04 not really an archive");
    const PlateInput input = readFile((scratch / "broken.rdml").string());
    EXPECT_TRUE(input.problem);
    EXPECT_TRUE(input.origins.empty());
}

}  // namespace
