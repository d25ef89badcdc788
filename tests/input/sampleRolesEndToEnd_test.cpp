// Sample roles from real exports through the built program: the tidy table's
// origin cells of a standard series and of a file with instrument Cqs,
// --sample-name description on a file whose sample ids are UUIDs, and the
// report counting the no-template controls apart.
#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zentrimo::test::ProcessRun;
using zentrimo::test::Scratch;

std::string dataFile(const std::string& name) { return zentrimo::test::dataPath("rdml/" + name).string(); }

// The first 13 cells (sample and its origin) of the tidy line of `sample`.
std::string originOf(const std::string& tidy, const std::string& sample) {
    const std::size_t at = tidy.find("\n" + sample + "\t");
    if (at == std::string::npos) return "";
    const std::string line = tidy.substr(at + 1, tidy.find('\n', at + 1) - at - 1);
    std::size_t end = 0;
    for (int cell = 0; cell < 13 && end != std::string::npos; ++cell) end = line.find('\t', end + 1);
    return line.substr(0, end);
}

TEST(sampleRolesEndToEnd, tidyCellsCarryWhatTheExportSays) {
    Scratch space;
    ProcessRun run = space.zentrimo({"-q", "--format", "tidy", "-o", "s.tidy.tsv", dataFile("stepone_std.rdml")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::string tidy = zentrimo::test::readFile(space.work() / "s.tidy.tsv");
    // A standard with its quantity (written shortest: 625, not 625.0) and
    // the instrument's Cq; the control has no quantity, an empty cell.
    EXPECT_EQ(
        originOf(tidy, "RNase-P_STD-RNase-P-625.0_3"),
        "RNase-P_STD-RNase-P-625.0_3\tC8\tstd\tRun001\tSTD_RNase P_625.0\t\t625\tother\t\tRNase P\ttoi\t93.91181\t"
        "31.035166");
    EXPECT_EQ(originOf(tidy, "RNase-P_NTC-RNase-P_1"),
              "RNase-P_NTC-RNase-P_1\tA1\tntc\tRun001\tNTC_RNase P\t\t\t\t\tRNase P\ttoi\t93.91181\t40");

    // Cq -1 (the instrument found none) is an empty cell.
    run = space.zentrimo({"-q", "--format", "tidy", "-o", "oc.tidy.tsv", dataFile("experiment_OC_3.rdml")});
    ASSERT_NE(run.exitStatus, 65) << run.err;
    tidy = zentrimo::test::readFile(space.work() / "oc.tidy.tsv");
    EXPECT_EQ(originOf(tidy, "MYH6_0_1"), "MYH6_0_1\tA1\tunkn\tNew Run\t0\t\t\t\t\tMYH6\ttoi\t-1\t");

    // RDES: its Sample Type, Target Type and Cq columns.
    run =
        space.zentrimo({"-q", "--format", "tidy", "-o", "r.tidy.tsv", dataFile("RDES_v1_0_example_amplification.tsv")});
    ASSERT_NE(run.exitStatus, 65) << run.err;
    tidy = zentrimo::test::readFile(space.work() / "r.tidy.tsv");
    EXPECT_EQ(originOf(tidy, "Exon-1_gDNA_1"), "Exon-1_gDNA_1\tA1\tunkn\t\tgDNA\t\t\t\t\tExon 1\ttoi\t\t");
}

TEST(sampleRolesEndToEnd, sampleNamesFromDescriptionsFallBackToIds) {
    Scratch space;
    const ProcessRun run = space.zentrimo({"-q", "--sample-name", "description", "--dump-table", "plate.tsv", "-o",
                                           "out.tsv", dataFile("lc96_bACTXY.rdml")});
    ASSERT_EQ(run.exitStatus, 2) << run.err;
    const std::string plate = zentrimo::test::readFile(space.work() / "plate.tsv");
    const std::vector<std::string> header = zentrimo::test::splitCells(plate.substr(0, plate.find('\n')));
    ASSERT_EQ(header.size(), 385u);
    // The first and last reactions hold the no-template sample, which has no
    // description: its id stays. The standards are named by description.
    EXPECT_EQ(header[1], "FAM@30116ec1-44f6-4c9c-9c69-5d6f00226d4e_9c93d5da-1797-44c1-b46c-05d501af4e22_1");
    EXPECT_EQ(header.back(), "Cy5@c16f36ee-8636-40d2-ae72-b00d3b2eb89d_9c93d5da-1797-44c1-b46c-05d501af4e22_80");
    std::size_t described = 0;
    for (const std::string& name : header) described += name.find("_Sample-") != std::string::npos ? 1 : 0;
    EXPECT_EQ(described, 64u);
    EXPECT_NE(plate.find("\tFAM@bACT_Sample-39_1\t"), std::string::npos);
}

TEST(sampleRolesEndToEnd, reportCountsControlsWithoutAmplificationApart) {
    Scratch space;
    const ProcessRun run =
        space.zentrimo({"-q", "--report", "s.html", "-o", "s.results.tsv", dataFile("stepone_std.rdml")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string page = zentrimo::test::readFile(space.work() / "s.html");
    // 24 reactions: 21 analysed and the 3 no-template controls flat.
    EXPECT_NE(page.find("<td>Analysed</td><td>21</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>Failed</td><td>0</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>Negative controls without amplification</td><td>3</td>"), std::string::npos);
    EXPECT_NE(page.find("<span class=\"origin\">A1 \xC2\xB7 ntc</span>"), std::string::npos);
    EXPECT_EQ(page.find("panel failed"), std::string::npos);
}

}  // namespace
