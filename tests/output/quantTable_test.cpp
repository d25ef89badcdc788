// Relative quantification as the outputs see it: a run's samples become
// reactions (target and sample from the name, or the export's ids, type,
// quantity, the annotation that holds the condition and the run as the
// plate), an export's reference targets, and the quantification table's
// cells.
#include "output/quantTable.h"

#include "finishedAnalyzer.h"
#include "support/finishedRuns.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(quantTable, namesGiveTargetAndSampleAndOnlyAnalysedSamplesCount) {
    Zentrimo a;
    a.sampleNames = {"Cycle", "Dil_X10_3", "A1", "Gapdh_ctrl_1"};
    a.sampleResults = {zentrimo::test::analysedRow(), zentrimo::test::analysedRow(), zentrimo::test::noWindowRow()};
    const std::vector<zentrimo::QuantReaction> reactions =
        zentrimo::quantReactions(zentrimo::test::finished(a).view, "");
    ASSERT_EQ(reactions.size(), 3u);
    EXPECT_EQ(reactions[0].target, "Dil");
    EXPECT_EQ(reactions[0].sample, "X10");
    EXPECT_TRUE(reactions[0].analysed);
    EXPECT_EQ(reactions[0].ct, 18.0);
    EXPECT_EQ(reactions[0].efficiency, 0.1);
    // A name without parts is its own target and sample.
    EXPECT_EQ(reactions[1].target, "A1");
    EXPECT_EQ(reactions[1].sample, "A1");
    EXPECT_EQ(reactions[1].type, "");
    // No exponential window: a CT, but no efficiency to quantify with.
    EXPECT_EQ(reactions[2].sample, "ctrl");
    EXPECT_FALSE(reactions[2].analysed);
    EXPECT_TRUE(zentrimo::exportReferences(zentrimo::test::finished(a).view).empty());
}

TEST(quantTable, anExportGivesIdsRolesQuantityAndTheConditionItsAnnotationHolds) {
    Zentrimo a;
    a.sampleNames = {"Cycle", "ACTB_s_1", "X_s_1", "ACTB_u_1"};
    a.sampleResults = {zentrimo::test::analysedRow(), zentrimo::test::analysedRow(), zentrimo::test::analysedRow()};
    zentrimo::SampleOrigin standard("B3", "std");
    standard.sample = "std 1";
    standard.target = "ACTB";
    standard.targetType = "ref";
    standard.quantity = 1e4;
    standard.quantityUnit = "cop";
    standard.annotations = {{"donor", "P7"}, {"treatment", "LPS"}};
    zentrimo::SampleOrigin other = standard;
    other.target = "X gene";
    other.targetType = "toi";
    zentrimo::SampleOrigin control("B4", "ntc");
    control.sample = "u";
    control.target = "ACTB";
    control.targetType = "ref";
    // The view points into the origins: they must outlive it.
    const zentrimo::SampleOrigins origins{standard, other, control};
    const zentrimo::FinishedRun run = zentrimo::test::finished(a, origins);
    const zentrimo::ResultView& view = run.view;

    const std::vector<zentrimo::QuantReaction> reactions = zentrimo::quantReactions(view, "treatment");
    ASSERT_EQ(reactions.size(), 3u);
    EXPECT_EQ(reactions[0].target, "ACTB");
    EXPECT_EQ(reactions[0].sample, "std 1");
    EXPECT_EQ(reactions[0].well, "B3");
    EXPECT_EQ(reactions[0].type, "std");
    EXPECT_EQ(reactions[0].quantity, std::optional<double>(1e4));
    EXPECT_EQ(reactions[0].unit, "cop");
    EXPECT_EQ(reactions[0].condition, "LPS");
    EXPECT_EQ(reactions[1].target, "X gene");
    EXPECT_EQ(reactions[2].type, "ntc");
    EXPECT_EQ(reactions[2].condition, "");
    EXPECT_EQ(zentrimo::quantReactions(view, "donor")[0].condition, "P7");
    EXPECT_EQ(zentrimo::quantReactions(view, "")[0].condition, "");
    EXPECT_EQ(zentrimo::exportReferences(view), std::vector<std::string>{"ACTB"});
}

TEST(quantTable, theRunsOfAnExportAreItsPlates) {
    Zentrimo a;
    a.sampleNames = {"Cycle", "G_s_1", "G_s_2", "G_s_3"};
    a.sampleResults = {zentrimo::test::analysedRow(), zentrimo::test::analysedRow(), zentrimo::test::analysedRow()};
    // (experiment, run) of each sample; the plate each reaction gets.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> runs;
        std::vector<std::string> plates;
    } cases[] = {
        {"one run: one plate, unnamed", {{"E", "R1"}, {"E", "R1"}, {"E", "R1"}}, {"", "", ""}},
        {"two runs", {{"E", "R1"}, {"E", "R2"}, {"E", "R1"}}, {"run 'R1'", "run 'R2'", "run 'R1'"}},
        // A run's id is unique only within its experiment.
        {"one run id in two experiments",
         {{"E1", "R1"}, {"E2", "R1"}, {"E2", "R2"}},
         {"experiment 'E1' run 'R1'", "experiment 'E2' run 'R1'", "experiment 'E2' run 'R2'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zentrimo::SampleOrigins origins;
        for (const auto& [experiment, run] : c.runs) {
            zentrimo::SampleOrigin o("A1", "unkn");
            o.experiment = experiment;
            o.run = run;
            origins.push_back(o);
        }
        const zentrimo::FinishedRun run = zentrimo::test::finished(a, origins);
        const std::vector<zentrimo::QuantReaction> reactions = zentrimo::quantReactions(run.view, "");
        ASSERT_EQ(reactions.size(), c.plates.size());
        for (std::size_t k = 0; k < reactions.size(); ++k) EXPECT_EQ(reactions[k].plate, c.plates[k]) << k;
    }
}

TEST(quantTable, rowsHoldShortestNumbersAndEmptyCellsForWhatDoesNotExist) {
    zentrimo::Quantification q;
    q.references = {"Ref1", "Ref2"};
    q.calibrator = "ctrl";
    zentrimo::QuantRow row;
    row.target = "Goi";
    row.sample = "trt\tA";
    row.n = 1;
    row.ctMean = 23.02;
    row.efficiency = 0.88;
    row.efficiencySe = 0.02;
    row.log2Rq = 0.1;
    row.log2RqSe = 0.0;
    row.flags = {zentrimo::QuantFlag::singleReplicate, zentrimo::QuantFlag::referenceMissing};
    q.rows = {row};
    const std::string table = zentrimo::quantTable(q);
    const std::string header = table.substr(0, table.find('\n'));
    EXPECT_EQ(header,
              "target\tsample\tcondition\tn\tct_mean\tct_se\tefficiency\tefficiency_se\tefficiency_source\tlog2_rq\t"
              "log2_rq_se\tlog2_nrq\tlog2_nrq_se\tlog2_value\tlog2_value_se\tfold\tfold_low\tfold_high\treferences\t"
              "calibrator\tflags\tquantity\tquantity_low\tquantity_high");
    EXPECT_EQ(zentrimo::quantColumns().size(), 24u);
    EXPECT_EQ(table.substr(header.size() + 1),
              "Goi\ttrt A\t\t1\t23.02\t\t0.88\t0.02\tgene\t0.1\t0\t\t\t\t\t\t\t\tRef1;Ref2\tctrl\t"
              "single-replicate;reference-missing\t\t\t\n");
}

// A row whose target and sample are empty (a plate name "_a_1" has no gene)
// keeps every column: its empty first cells are cells too.
TEST(quantTable, emptyFirstCellsKeepTheirColumns) {
    zentrimo::Quantification q;
    zentrimo::QuantRow row;
    row.n = 2;
    q.rows = {row};
    const std::string table = zentrimo::quantTable(q);
    const std::string line = table.substr(table.find('\n') + 1);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 23);
    EXPECT_EQ(line.rfind("\t\t\t2\t", 0), 0u) << line;
}

}  // namespace
