// The RDES reader on tables written in the test: metadata columns, cycle
// columns, missing readings, selection, and one exact message for each kind
// of unusable table.
#include "input/rdesReader.h"

#include "readerRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kHeader = "Well\tSample\tSample Type\tTarget\tTarget Type\tDye\tCq\t1\t2\t3\n";

using zentrimo::test::Read;

Read read(const std::string& text, const zentrimo::InstrumentSelection& selection = {}) {
    return zentrimo::test::readerRun(
        [&](zentrimo::InstrumentPlate& plate) { return zentrimo::readRdes(text, selection, plate); });
}

TEST(rdesReader, eachLineBecomesANamedSampleWithItsReadings) {
    const Read r = read(kHeader +
                        "A1\tgDNA\tunkn\tExon 1\ttoi\tSYBR\t-1.0\t1\t2\t4\r\n"
                        "\n"
                        "A2\tgDNA\tunkn\tExon 1\ttoi\tSYBR\t\t1.5\t\t4.5\n"
                        "B1\tNTC_x\tntc\tExon 1\ttoi\tSYBR\t\t0.5\t0.5\n");
    ASSERT_EQ(r.status, 0) << r.problem;
    ASSERT_EQ(r.plate.samples.size(), 3u);
    EXPECT_EQ(r.plate.samples[0].name, "Exon-1_gDNA_1");
    EXPECT_EQ(r.plate.samples[1].name, "Exon-1_gDNA_2");
    EXPECT_EQ(r.plate.samples[2].name, "Exon-1_NTC-x_1");
    EXPECT_EQ(r.plate.samples[2].well, "B1");
    EXPECT_EQ(r.plate.samples[2].sampleType, "ntc");
    // An empty cell is a missing reading; a short line lacks the last ones.
    EXPECT_EQ(r.plate.samples[1].cycles, (std::vector<double>{1, 3}));
    EXPECT_EQ(r.plate.samples[1].readings, (std::vector<double>{1.5, 4.5}));
    EXPECT_EQ(r.plate.samples[2].cycles, (std::vector<double>{1, 2}));
    EXPECT_EQ(zentrimo::contentsSummary(r.plate), "RDES: 3 reactions, 1 target (Exon 1); 3 curves selected");
}

TEST(rdesReader, selectionByTargetAndDye) {
    const std::string table = kHeader +
                              "A1\ts\tunkn\tGAPDH\ttoi\tFAM\t\t1\t2\t3\n"
                              "A1\ts\tunkn\tACTB\tref\tHEX\t\t1\t2\t3\n";
    Read r = read(table, zentrimo::InstrumentSelection{"", "", "", "HEX"});
    ASSERT_EQ(r.plate.samples.size(), 1u);
    EXPECT_EQ(r.plate.samples[0].name, "ACTB_s_1");
    r = read(table, zentrimo::InstrumentSelection{"", "", "GAPDH", ""});
    ASSERT_EQ(r.plate.samples.size(), 1u);
    EXPECT_EQ(r.plate.samples[0].name, "GAPDH_s_1");
    // A selection that takes nothing lists what the table has; a table has
    // no runs, so --run neither selects nor shows.
    r = read(table, zentrimo::InstrumentSelection{"", "r1", "18S", ""});
    EXPECT_EQ(r.status, zentrimo::kUnreadableInstrumentData);
    EXPECT_EQ(r.problem, "no curve matches --target '18S'; the file has targets 'GAPDH', 'ACTB'");
    r = read(table, zentrimo::InstrumentSelection{"", "", "GAPDH", "HEX"});
    EXPECT_EQ(r.problem, "no curve matches --target 'GAPDH' --dye 'HEX'; with --target 'GAPDH' the file has dye 'FAM'");
}

// The table names no plate size: the wells of all its lines, those the
// selection leaves out too, give 8 x 12 or 16 x 24, or no grid at all.
TEST(rdesReader, theGridIsTheSmallestUsualPlateThatHoldsEveryWell) {
    struct Case {
        std::vector<std::string> wells;  // the first line's target is GAPDH, the others' ACTB
        int rows;
        int columns;
    };
    const Case cases[] = {
        {{"A1", "H12"}, 8, 12},  {{"A01", "B7"}, 8, 12}, {{"A1", "I1"}, 16, 24}, {{"A1", "A13"}, 16, 24},
        {{"A1", "P24"}, 16, 24}, {{"A1", "Q1"}, 0, 0},   {{"A1", "A25"}, 0, 0},  {{"A1", "A0"}, 0, 0},
        {{"A1", "7"}, 0, 0},     {{"A1", "a2"}, 0, 0},   {{"A1", "B1b"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wells.back());
        std::string table = kHeader;
        for (std::size_t k = 0; k < c.wells.size(); ++k) {
            table += c.wells[k] + "\ts\tunkn\t" + (k == 0 ? "GAPDH" : "ACTB") + "\ttoi\tFAM\t\t1\t2\t3\n";
        }
        // Only the first line is taken: the grid still holds the others.
        const Read r = read(table, zentrimo::InstrumentSelection{"", "", "GAPDH", ""});
        ASSERT_EQ(r.status, 0) << r.problem;
        ASSERT_EQ(r.plate.samples.size(), 1u);
        const zentrimo::InstrumentSample& a1 = r.plate.samples[0];
        EXPECT_EQ(a1.plateRows, c.rows);
        EXPECT_EQ(a1.plateColumns, c.columns);
        EXPECT_EQ(a1.onGrid(), c.rows > 0);
        EXPECT_EQ(a1.wellRow, c.rows > 0 ? 0 : -1);
        EXPECT_EQ(a1.wellColumn, c.rows > 0 ? 0 : -1);
    }
    // Every sample's place, by its letter and number.
    const Read r = read(kHeader +
                        "P24\ts\tunkn\tT\ttoi\tFAM\t\t1\t2\t3\n"
                        "C07\ts\tunkn\tT\ttoi\tFAM\t\t1\t2\t3\n");
    ASSERT_EQ(r.plate.samples.size(), 2u);
    EXPECT_EQ(r.plate.samples[0].wellRow, 15);
    EXPECT_EQ(r.plate.samples[0].wellColumn, 23);
    EXPECT_EQ(r.plate.samples[1].wellRow, 2);
    EXPECT_EQ(r.plate.samples[1].wellColumn, 6);
    EXPECT_EQ(r.plate.samples[1].well, "C07");
}

TEST(rdesReader, unusableTablesAreRefusedWithTheirMessage) {
    struct Case {
        std::string text;
        const char* problem;
    };
    const Case cases[] = {
        {"", "RDES table is empty"},
        {"Well\tSample\tType\tTarget\tTarget Type\tDye\tCq\t1\n", "RDES header: column 3 must be 'Sample Type'"},
        {"Well\tSample\tSample Type\tTarget\tTarget Type\tDye\tTm\t70.5\n",
         "RDES table holds melting data (Tm), not amplification data"},
        {"Well\tSample\tSample Type\tTarget\tTarget Type\tDye\tCq\n", "RDES header has no cycle columns"},
        {"Well\tSample\tSample Type\tTarget\tTarget Type\tDye\tCq\t1\tx\n",
         "RDES header: cycle 'x' in column 9 is not a number"},
        {"Well\tSample\tSample Type\tTarget\tTarget Type\tDye\tCq\t1\t3\t2\n",
         "RDES header: cycles out of order (cycle 2 in column 10)"},
        // A number read with a line-end byte beside it is shown without it,
        // so the message stays one line.
        {"Well\tSample\tSample Type\tTarget\tTarget Type\tDye\tCq\t1\t \r0.5\n",
         "RDES header: cycles out of order (cycle 0.5 in column 9)"},
        {kHeader, "RDES table has no reactions"},
        {kHeader + "A1\ts\tunkn\tT\ttoi\tFAM\t\t1\t2\t3\t4\n", "line 2 has more cells than the header"},
        {kHeader + "A1\ts\tunkn\n", "line 2 lacks the seven leading columns"},
        {kHeader + "A1\ts\tunkn\tT\ttoi\tFAM\t\t1\tn/a\t3\n",
         "line 2 (well 'A1'): fluorescence 'n/a' in column 9 is not a number"},
        {kHeader + "\nC3\ts\tunkn\tT\ttoi\tFAM\t20.1\t\t\t\n", "line 3 (well 'C3') has no readings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        const Read r = read(c.text);
        EXPECT_EQ(r.status, zentrimo::kUnreadableInstrumentData);
        EXPECT_EQ(r.problem, c.problem);
        EXPECT_TRUE(r.plate.samples.empty());
    }
}

TEST(rdesReader, headerIsRecognisedByItsFirstColumns) {
    EXPECT_TRUE(zentrimo::looksLikeRdes(kHeader));
    EXPECT_TRUE(zentrimo::looksLikeRdes("\xEF\xBB\xBF" + kHeader));
    EXPECT_FALSE(zentrimo::looksLikeRdes("Cycle\tg_a_1\n1\t0.5\n"));
    EXPECT_FALSE(zentrimo::looksLikeRdes("Well,Sample,Sample Type,Target\n"));
}

}  // namespace
