// The experiment around the quantities through the whole program: standard
// curves of a real export and of a dilution series given by a design, tests
// between the design's conditions and an export's annotated ones with their
// answer in words (references left untested), the stability of an export's
// candidate references, and the settings refused with nothing written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/tables.h"

#include "namedRows.h"

namespace {

using zentrimo::test::copyData;
using zentrimo::test::ProcessRun;
using zentrimo::test::readFile;
using zentrimo::test::Scratch;
using zentrimo::test::splitTable;
using zentrimo::test::Table;
using zentrimo::test::writeFile;

using Row = zentrimo::test::NamedRow;
using zentrimo::test::number;

std::vector<Row> rowsOf(const std::string& text) { return zentrimo::test::namedRows(text); }

// dil4reps94's four dilutions as standards of known quantity, two conditions.
const char* const kDilutionDesign =
    "name\tsample\ttype\tquantity\tcondition\n"
    "\tX1\tstd\t1000\tA\n"
    "\tX10\tstd\t100\tA\n"
    "\tX100\tstd\t10\tB\n"
    "\tX1000\tstd\t1\tB\n";

TEST(e2eExperiment, anExportsStandardsGiveItsCurveAndItsUnknownsAQuantity) {
    Scratch space;
    copyData("rdml/stepone_std.rdml", space / "std.rdml");
    const ProcessRun run = space.zentrimo({"--stdcurve", "curve.tsv", "std.rdml"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<Row> curves = rowsOf(readFile(space / "curve.tsv"));
    ASSERT_EQ(curves.size(), 1u);
    const Row& c = curves[0];
    EXPECT_EQ(c.at("target"), "RNase P");
    EXPECT_EQ(c.at("points"), "15");
    EXPECT_NEAR(number(c, "slope"), -3.548, 5e-4);
    EXPECT_NEAR(number(c, "efficiency"), 0.914, 5e-4);
    EXPECT_NEAR(number(c, "r2"), 0.9995, 5e-5);
    EXPECT_EQ(c.at("quantity_min"), "625");
    EXPECT_EQ(c.at("quantity_max"), "10000");
    // The analysis's own efficiency of these curves is far lower.
    EXPECT_LT(number(c, "method_efficiency"), 0.85);
    EXPECT_EQ(c.at("flags"), "efficiency-disagrees");
    EXPECT_NE(run.err.find("standard curves: 1 target; RNase P: slope -3.54794, efficiency 0.913612"),
              std::string::npos)
        << run.err;

    // The two unknowns lie inside the standards' range, with intervals
    // around their quantities; the standards get none.
    std::size_t unknowns = 0;
    for (const Row& row : rowsOf(readFile(space / "std.quant.tsv"))) {
        if (row.at("quantity").empty()) continue;
        ++unknowns;
        EXPECT_GT(number(row, "quantity"), 625);
        EXPECT_LT(number(row, "quantity"), 10000);
        EXPECT_LT(number(row, "quantity_low"), number(row, "quantity"));
        EXPECT_GT(number(row, "quantity_high"), number(row, "quantity"));
    }
    EXPECT_EQ(unknowns, 2u);
}

TEST(e2eExperiment, aDesignedDilutionSeriesGivesItsCurveTestsAndCurveEfficiency) {
    Scratch space;
    copyData("dil4reps94.tsv", space / "dil.tsv");
    writeFile(space / "design.tsv", kDilutionDesign);
    const ProcessRun run = space.zentrimo({"--design", "design.tsv", "--efficiency", "standard-curve", "--calibrator",
                                           "X1", "--format", "json", "dil.tsv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const Row curve = rowsOf(readFile(space / "dil.stdcurve.tsv")).at(0);
    EXPECT_EQ(curve.at("points"), "375");  // every analysed replicate
    EXPECT_NEAR(number(curve, "slope"), -3.397, 5e-4);
    EXPECT_NEAR(number(curve, "efficiency"), 0.970, 5e-4);

    // At the curve's efficiency each ten-fold dilution is close to a
    // ten-fold step.
    const std::vector<Row> quant = rowsOf(readFile(space / "dil.quant.tsv"));
    ASSERT_EQ(quant.size(), 4u);
    for (std::size_t k = 1; k < quant.size(); ++k) {
        EXPECT_EQ(quant[k].at("efficiency_source"), "standard-curve");
        const double step = number(quant[k - 1], "fold") / number(quant[k], "fold");
        EXPECT_GT(step, 9.0);
        EXPECT_LT(step, 11.0);
    }

    // The answer in words after the tests' count: one target, not
    // normalised, two samples a condition.
    EXPECT_NE(run.err.find("zentrimo: dil.tsv: tests: 2 conditions against A (the control: first in the file; choose "
                           "with --control): 1 test, 0 with adjusted p below 0.05 -> dil.stats.tsv\n"
                           "zentrimo: dil.tsv: Dil: B 0.010x A (8.5e-06 to 12), adjusted p 0.11, n 2 vs 2, not "
                           "normalised\n"),
              std::string::npos)
        << run.err;

    const std::vector<Row> tests = rowsOf(readFile(space / "dil.stats.tsv"));
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(tests[0].at("condition"), "B");
    EXPECT_EQ(tests[0].at("control"), "A");
    EXPECT_EQ(tests[0].at("n"), "2");
    EXPECT_EQ(tests[0].at("test"), "Welch t-test");
    EXPECT_EQ(tests[0].at("p"), tests[0].at("p_adjusted"));  // one test: nothing to adjust
    EXPECT_LT(number(tests[0], "log2_fold"), 0.0);

    const nlohmann::json document = nlohmann::json::parse(readFile(space / "dil.json"));
    EXPECT_EQ(document.at("standard_curves").size(), 1u);
    EXPECT_EQ(document.at("standard_curves")[0].at("slope").get<double>(), number(curve, "slope"));
    EXPECT_EQ(document.at("tests").at("control"), "A");
    EXPECT_EQ(document.at("tests").at("rows")[0].at("p").get<double>(), number(tests[0], "p"));
}

TEST(e2eExperiment, testsAskedForWithoutConditionsSaySo) {
    Scratch space;
    copyData("dil4reps94.tsv", space / "dil.tsv");
    const ProcessRun run = space.zentrimo({"--stats", "s.tsv", "dil.tsv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("zentrimo: dil.tsv: tests: no conditions (a design's condition column or --condition "
                           "PROPERTY gives them): no tests; no table written\n"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(space / "s.tsv"));
}

TEST(e2eExperiment, anExportsTargetsRankedByStability) {
    Scratch space;
    copyData("rdml/RDES_v1_0_example_amplification.tsv", space / "rdes.tsv");
    const ProcessRun run = space.zentrimo({"--genorm", "ZNF80,GPR15,Exon 1", "rdes.tsv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const Table table = splitTable(readFile(space / "rdes.genorm.tsv"));
    ASSERT_EQ(table.size(), 7u);  // header, 3 + 2 step rows, V2/3
    EXPECT_EQ(table[0], (std::vector<std::string>{"step", "target", "m_value", "excluded"}));
    EXPECT_EQ(table[3][1], "Exon 1");
    EXPECT_EQ(table[3][3], "yes");
    // The last two share one M.
    EXPECT_EQ(table[4][2], table[5][2]);
    EXPECT_EQ(table[6][1], "V2/3");
    EXPECT_NE(run.err.find("reference stability: 3 candidates over 4 samples; most stable first: ZNF80, GPR15, "
                           "Exon 1"),
              std::string::npos)
        << run.err;
}

// The RDES example's samples in two conditions: gDNA and 1 (A), 2 and
// SJ-NB-6 (B), so every target of interest has two samples a condition.
const char* const kRdesDesign = "name\tsample\tcondition\n\tgDNA\tA\n\t1\tA\n\t2\tB\n\tSJ-NB-6\tB\n";

// The RDES example as an RDML 1.2 document whose samples carry their
// condition as the annotation "Biological Replicate" (gDNA and 1 Adult, 2
// and SJ-NB-6 Embryo), and a second annotation, "donor", on sample 1 alone:
// each well a reaction, each of its rows a curve.
std::string rdesAsAnnotatedRdml() {
    const Table rdes = splitTable(readFile(zentrimo::test::dataPath("rdml/RDES_v1_0_example_amplification.tsv")));
    const std::map<std::string, std::string> stage = {
        {"gDNA", "Adult"}, {"1", "Adult"}, {"2", "Embryo"}, {"SJ-NB-6", "Embryo"}};
    std::vector<std::string> samples;
    std::vector<std::pair<std::string, std::string>> targets;  // id, type
    std::vector<std::string> wells;
    std::map<std::string, std::vector<const std::vector<std::string>*>> byWell;
    const auto once = [](auto& list, const auto& item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    };
    for (std::size_t line = 1; line < rdes.size(); ++line) {
        const std::vector<std::string>& r = rdes[line];
        if (r.size() < 8) continue;
        once(samples, r[1]);
        once(targets, std::make_pair(r[3], r[4]));
        once(wells, r[0]);
        byWell[r[0]].push_back(&r);
    }
    std::string xml = "<rdml version=\"1.2\"><dye id=\"SYBR\"/>";
    for (const std::string& sample : samples) {
        xml += "<sample id=\"" + sample + "\"><type>" + (sample == "NTC" ? "ntc" : "unkn") + "</type>";
        if (stage.count(sample) > 0) {
            xml += "<annotation><property>Biological Replicate</property><value>" + stage.at(sample) +
                   "</value></annotation>";
        }
        if (sample == "1") xml += "<annotation><property>donor</property><value>P7</value></annotation>";
        xml += "</sample>";
    }
    for (const auto& [target, type] : targets) {
        xml += "<target id=\"" + target + "\"><type>" + type + "</type><dyeId id=\"SYBR\"/></target>";
    }
    xml += "<experiment id=\"e\"><run id=\"r\">";
    for (const std::string& well : wells) {
        xml += "<react id=\"" + well + "\"><sample id=\"" + (*byWell[well].front())[1] + "\"/>";
        for (const std::vector<std::string>* r : byWell[well]) {
            xml += "<data><tar id=\"" + (*r)[3] + "\"/>";
            for (std::size_t c = 7; c < r->size() && c < rdes[0].size(); ++c) {
                if (!(*r)[c].empty()) xml += "<adp><cyc>" + rdes[0][c] + "</cyc><fluor>" + (*r)[c] + "</fluor></adp>";
            }
            xml += "</data>";
        }
        xml += "</react>";
    }
    return xml + "</run></experiment></rdml>";
}

// The lines of standard error that begin with "zentrimo: LABEL: " and one of
// the targets' names, without that prefix.
std::vector<std::string> answerLinesOf(const std::string& err, const std::string& label) {
    std::vector<std::string> lines;
    for (const std::string& line : zentrimo::test::splitLines(err)) {
        const std::string prefix = "zentrimo: " + label + ": ";
        if (line.rfind(prefix, 0) != 0) continue;
        const std::string text = line.substr(prefix.size());
        for (const char* target : {"Exon 1: ", "Exon 2: ", "Exon 3: ", "references, "}) {
            if (text.rfind(target, 0) == 0) lines.push_back(text);
        }
    }
    return lines;
}

// The RDES example with its two references and a design's two conditions:
// the references are not tested (their rows say so, the count line and the
// adjustment leave them out), the answer is one line per target of
// interest, the same on standard error and at the top of the report.
TEST(e2eExperiment, theAnswerOfAnExportsConditionsLeavesItsReferencesUntested) {
    Scratch space;
    copyData("rdml/RDES_v1_0_example_amplification.tsv", space / "rdes.tsv");
    writeFile(space / "design.tsv", kRdesDesign);
    const ProcessRun run = space.zentrimo({"--design", "design.tsv", "--report", "rdes.html", "rdes.tsv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("zentrimo: rdes.tsv: tests: 2 conditions against A (the control: first in the file; choose "
                           "with --control): 3 tests, 2 with adjusted p below 0.05 -> rdes.stats.tsv\n"),
              std::string::npos)
        << run.err;
    const std::vector<std::string> answer = {
        "Exon 1: B 0.57x A (0.40-0.82), adjusted p 0.048, n 2 vs 2",
        "Exon 2: B 0.55x A (0.42-0.72), adjusted p 0.048, n 2 vs 2",
        "Exon 3: B 0.70x A (0.036-14), adjusted p 0.47, n 2 vs 2",
        "references, not tested: ZNF80, GPR15 (--genorm gives their stability)",
    };
    EXPECT_EQ(answerLinesOf(run.err, "rdes.tsv"), answer) << run.err;

    const std::vector<Row> tests = rowsOf(readFile(space / "rdes.stats.tsv"));
    ASSERT_EQ(tests.size(), 5u);
    std::vector<double> p;
    for (const Row& row : tests) {
        SCOPED_TRACE(row.at("target"));
        EXPECT_EQ(row.at("n"), "2");
        EXPECT_EQ(row.at("n_control"), "2");
        const bool reference = row.at("target") == "ZNF80" || row.at("target") == "GPR15";
        EXPECT_EQ(row.at("flags"), reference ? "reference" : "");
        for (const char* column : {"log2_fold", "test", "p", "p_adjusted"}) {
            EXPECT_EQ(row.at(column).empty(), reference) << column;
        }
        if (!reference) p.push_back(number(row, "p"));
    }
    // Adjusted over the three targets of interest: the two smallest p
    // share 3/2 of the larger one.
    EXPECT_DOUBLE_EQ(number(tests[0], "p_adjusted"), std::max(p[0], p[1]) * 3 / 2);
    EXPECT_EQ(tests[0].at("p_adjusted"), tests[1].at("p_adjusted"));
    EXPECT_EQ(tests[2].at("p_adjusted"), tests[2].at("p"));

    // The report opens with the same lines.
    const std::string report = readFile(space / "rdes.html");
    const std::size_t top = report.find("<h2 id=\"answer\">Answer</h2>");
    ASSERT_NE(top, std::string::npos);
    EXPECT_LT(top, report.find("<h2 id=\"summary\">"));
    for (const std::string& line : answer) EXPECT_NE(report.find(line, top), std::string::npos) << line;

    // With --genorm the references' stability stands beside them.
    const ProcessRun measured = space.zentrimo({"--design", "design.tsv", "--genorm", "auto", "rdes.tsv"});
    ASSERT_EQ(measured.exitStatus, 0) << measured.err;
    EXPECT_EQ(answerLinesOf(measured.err, "rdes.tsv").back(),
              "references, not tested: ZNF80 (M 0.416), GPR15 (M 0.377)")
        << measured.err;
}

// The same curves from RDML whose samples carry their conditions as
// annotations: the summary line names what --condition can choose, the
// conditions from the annotation give the design's answer, and a condition
// or a control the file lacks is refused with what it has.
TEST(e2eExperiment, conditionsFromAnExportsAnnotationsCanBeFound) {
    Scratch space;
    writeFile(space / "stages.xml", rdesAsAnnotatedRdml());
    ProcessRun run = space.zentrimo({"--condition", "Biological Replicate", "stages.xml"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err.rfind("zentrimo: stages.xml: RDML 1.2: 1 experiment (e), 1 run (r), 90 reactions, 5 targets "
                            "(Exon 1, Exon 2, Exon 3, ZNF80, GPR15); 90 curves selected; annotations: Biological "
                            "Replicate (Adult, Embryo), donor (P7)\n",
                            0),
              0u)
        << run.err;
    EXPECT_NE(run.err.find("tests: 2 conditions against Adult (the control: first in the file; choose with "
                           "--control): 3 tests, 2 with adjusted p below 0.05"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(answerLinesOf(run.err, "stages.xml"),
              (std::vector<std::string>{
                  "Exon 1: Embryo 0.57x Adult (0.40-0.82), adjusted p 0.048, n 2 vs 2",
                  "Exon 2: Embryo 0.55x Adult (0.42-0.72), adjusted p 0.048, n 2 vs 2",
                  "Exon 3: Embryo 0.70x Adult (0.036-14), adjusted p 0.47, n 2 vs 2",
                  "references, not tested: ZNF80, GPR15 (--genorm gives their "
                  "stability)",
              }))
        << run.err;

    // The control named: the other way round, and no word of a choice.
    run = space.zentrimo({"--condition", "Biological Replicate", "--control", "Embryo", "stages.xml"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("tests: 2 conditions against Embryo: 3 tests"), std::string::npos) << run.err;
    EXPECT_EQ(answerLinesOf(run.err, "stages.xml").front(),
              "Exon 1: Adult 1.7x Embryo (1.2-2.5), adjusted p 0.048, n 2 vs 2");

    struct Refusal {
        std::vector<std::string> arguments;
        std::string line;
    };
    const std::vector<Refusal> refusals = {
        {{"--condition", "biological replicate", "stages.xml"},
         "zentrimo: stages.xml: condition 'biological replicate' is not an annotation of this run's samples; their "
         "annotations are 'Biological Replicate' (Adult, Embryo), 'donor' (P7); nothing written\n"},
        {{"--condition", "Biological Replicate", "--control", "Larva", "stages.xml"},
         "zentrimo: stages.xml: control 'Larva' is not a condition of this run; its conditions are 'Adult', "
         "'Embryo'; nothing written\n"},
        {{"--condition", "stage", "--design", "design.tsv", "--stats", "s.tsv", "dil.tsv"},
         "zentrimo: dil.tsv: condition 'stage' is not an annotation of this run's samples; its samples have no "
         "annotations; nothing written\n"},
    };
    copyData("dil4reps94.tsv", space / "dil.tsv");
    writeFile(space / "design.tsv", kDilutionDesign);
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.arguments.front() + " " + r.arguments[1]);
        const auto before = space.snapshot();
        const ProcessRun refused = space.zentrimo(r.arguments);
        EXPECT_EQ(refused.exitStatus, 64);
        const std::vector<std::string> lines = zentrimo::test::splitLines(refused.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back() + "\n", r.line) << refused.err;
        EXPECT_TRUE(space.snapshot() == before);
    }
}

TEST(e2eExperiment, settingsTheExperimentCannotSatisfyWriteNothing) {
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"--design", "design.tsv", "--control", "C", "dil.tsv"},
         "zentrimo: dil.tsv: control 'C' is not a condition of this run; its conditions are 'A', 'B'; nothing "
         "written\n"},
        {{"--genorm", "Dil", "dil.tsv"},
         "zentrimo: dil.tsv: reference stability needs at least 3 candidates; the command line names 'Dil'; nothing "
         "written\n"},
        {{"--design", "zero.tsv", "dil.tsv"},
         "zentrimo: the design 'zero.tsv': design line 2: quantity '0' is not above 0\n"},
        {{"--stats", "s.tsv", "dil.tsv", "dil.tsv"},
         "zentrimo: --stats takes one input file, 2 given (or --combine)\n"},
    };
    for (const Case& c : cases) {
        Scratch space;
        copyData("dil4reps94.tsv", space / "dil.tsv");
        writeFile(space / "design.tsv", kDilutionDesign);
        writeFile(space / "zero.tsv", "name\tsample\ttype\tquantity\n\tX1\tstd\t0\n");
        const auto before = space.snapshot();
        const ProcessRun run = space.zentrimo(c.arguments);
        EXPECT_EQ(run.exitStatus, 64) << c.arguments.front();
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(space.snapshot() == before) << c.arguments.front();
    }
}

// reps3's first four triplicates as Ref and Goi in ctrl and a second
// sample; `shift` moves every cycle number, so every CT moves by about as
// much.
void writeShiftedPlate(const Scratch& space, const std::string& name, double shift, const std::string& second) {
    Table plate = splitTable(readFile(zentrimo::test::dataPath("reps3.tsv")));
    const std::vector<std::string> groups = {"Ref_ctrl", "Ref_" + second, "Goi_ctrl", "Goi_" + second};
    for (std::size_t line = 0; line < plate.size(); ++line) {
        plate[line].resize(1 + 3 * groups.size());
        if (line > 0) plate[line][0] = std::to_string(std::stod(plate[line][0]) + shift);
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::size_t r = 0; r < 3; ++r) plate[0][1 + 3 * g + r] = groups[g] + "_" + std::to_string(r + 1);
    }
    writeFile(space / name, zentrimo::test::joinTable(plate));
}

TEST(e2eExperiment, platesCombinedThroughAnInterRunCalibrator) {
    Scratch space;
    writeShiftedPlate(space, "p1.tsv", 0.0, "trt");
    writeShiftedPlate(space, "p2.tsv", 1.0, "new");  // trt again, a cycle later, named new
    const ProcessRun run = space.zentrimo({"--combine", "--reference", "Ref", "--calibrator", "ctrl",
                                           "--inter-run-calibrator", "ctrl", "p1.tsv", "p2.tsv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(zentrimo::test::listing(space.work()),
              (std::vector<std::string>{"combined.quant.tsv", "p1.results.tsv", "p1.tsv", "p2.results.tsv", "p2.tsv"}));
    EXPECT_NE(run.err.find("zentrimo: 2 plates combined: quantification: 2 targets, 3 samples; normalised by Ref; "
                           "calibrator ctrl -> combined.quant.tsv\n"),
              std::string::npos)
        << run.err;
    std::map<std::string, Row> byName;
    for (const Row& row : rowsOf(readFile(space / "combined.quant.tsv"))) {
        byName[row.at("target") + "/" + row.at("sample")] = row;
    }
    ASSERT_EQ(byName.size(), 6u);
    EXPECT_EQ(byName.at("Goi/ctrl").at("n"), "6");  // on both plates
    // The same curves a cycle later, aligned through ctrl, read as trt does.
    EXPECT_NEAR(number(byName.at("Goi/new"), "log2_value"), number(byName.at("Goi/trt"), "log2_value"), 0.01);
    EXPECT_EQ(byName.at("Goi/new").at("flags"), "");

    // Without the calibrator the plates still share ctrl and are pooled as
    // one run: ctrl's CTs then spread over the plates' shift.
    const ProcessRun pooled = space.zentrimo({"-q", "--combine", "--quant", "pooled.tsv", "p1.tsv", "p2.tsv"});
    ASSERT_EQ(pooled.exitStatus, 0) << pooled.err;
    for (const Row& row : rowsOf(readFile(space / "pooled.tsv"))) {
        if (row.at("sample") == "ctrl") {
            EXPECT_NE(row.at("flags").find("replicate-spread"), std::string::npos);
        }
        // ctrl pools the replicates of both plates uncorrected; the others
        // stand on one plate each.
        EXPECT_EQ(row.at("flags").find("plates-pooled") != std::string::npos, row.at("sample") == "ctrl")
            << row.at("sample");
        EXPECT_EQ(row.at("flags").find("plates-not-linked"), std::string::npos);
    }

    // Plates that share no sample are quantified each on its own.
    writeShiftedPlate(space, "p3.tsv", 0.0, "trt");
    Table third = splitTable(readFile(space / "p3.tsv"));
    for (std::string& name : third[0]) {
        if (name.find("_ctrl_") != std::string::npos) name.replace(name.find("_ctrl_"), 6, "_mock_");
    }
    for (std::string& name : third[0]) {
        if (name.find("_trt_") != std::string::npos) name.replace(name.find("_trt_"), 5, "_virus_");
    }
    writeFile(space / "p3.tsv", zentrimo::test::joinTable(third));
    const ProcessRun apart = space.zentrimo({"-q", "--combine", "--quant", "apart.tsv", "p1.tsv", "p3.tsv"});
    ASSERT_EQ(apart.exitStatus, 0) << apart.err;
    for (const Row& row : rowsOf(readFile(space / "apart.tsv"))) {
        EXPECT_NE(row.at("flags").find("plates-not-linked"), std::string::npos) << row.at("sample");
    }
}

// two_runs.rdml: one RDML 1.4 export of two runs (plates) that share the
// inter-run calibrators IRC1 and IRC2 and a sample B; two_runs_plate1.rdml
// and two_runs_plate2.rdml hold the same runs one per file (made by
// scripts/make-two-runs-rdml.py).
TEST(e2eExperiment, theRunsOfOneExportCombineAsThePlatesGivenAsFilesWould) {
    Scratch space;
    for (const char* file : {"two_runs.rdml", "two_runs_plate1.rdml", "two_runs_plate2.rdml"}) {
        copyData(std::string("rdml/") + file, space / file);
    }
    const struct {
        const char* what;
        std::vector<std::string> options;
    } cases[] = {
        {"without calibrators", {}},
        {"through inter-run calibrators", {"--inter-run-calibrator", "IRC1,IRC2", "--calibrator", "IRC1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> oneFile = {"--combine", "--quant", "one.tsv"};
        std::vector<std::string> twoFiles = {"--combine", "--quant", "two.tsv"};
        for (const std::string& option : c.options) {
            oneFile.push_back(option);
            twoFiles.push_back(option);
        }
        oneFile.push_back("two_runs.rdml");
        twoFiles.insert(twoFiles.end(), {"two_runs_plate1.rdml", "two_runs_plate2.rdml"});
        const ProcessRun one = space.zentrimo(oneFile);
        const ProcessRun two = space.zentrimo(twoFiles);
        ASSERT_EQ(one.exitStatus, 0) << one.err;
        ASSERT_EQ(two.exitStatus, 0) << two.err;
        // The same plates, the same table, byte for byte.
        const std::string table = readFile(space / "one.tsv");
        ASSERT_FALSE(table.empty());
        EXPECT_EQ(table, readFile(space / "two.tsv"));
        // Each run counts as a plate, the file once.
        EXPECT_NE(one.err.find("zentrimo: 2 plates of 1 file combined: quantification: 2 targets, 5 samples; "
                               "normalised by Ref; "),
                  std::string::npos)
            << one.err;
        EXPECT_NE(two.err.find("zentrimo: 2 plates combined: quantification: 2 targets, 5 samples; "),
                  std::string::npos)
            << two.err;
        std::map<std::string, Row> byName;
        for (const Row& row : rowsOf(table)) byName[row.at("target") + "/" + row.at("sample")] = row;
        ASSERT_EQ(byName.size(), 10u);
        EXPECT_EQ(byName.at("Goi/IRC1").at("n"), "6");  // on both plates
        EXPECT_EQ(byName.at("Goi/A").at("n"), "3");
        // Pooled without calibrators, flagged and warned about; aligned
        // with them, neither.
        const bool calibrated = !c.options.empty();
        for (const auto& [name, row] : byName) {
            const bool shared = row.at("n") == "6";
            EXPECT_EQ(row.at("flags"), shared && !calibrated ? "plates-pooled" : "") << name;
        }
        const std::string warning =
            "warning: samples 'IRC1', 'IRC2', 'B' pool replicates of several plates in 6 values without inter-run "
            "calibration: the plates' differences are not corrected (flagged plates-pooled; --combine with "
            "--inter-run-calibrator SAMPLES aligns the plates)\n";
        EXPECT_EQ(one.err.find("zentrimo: 2 plates of 1 file combined: " + warning) != std::string::npos, !calibrated)
            << one.err;
        EXPECT_EQ(two.err.find("zentrimo: 2 plates combined: " + warning) != std::string::npos, !calibrated) << two.err;
    }

    // The file alone, without --combine, pools its runs' replicates the same
    // way, and says so.
    const ProcessRun alone = space.zentrimo({"--quant", "alone.tsv", "two_runs.rdml"});
    ASSERT_EQ(alone.exitStatus, 0) << alone.err;
    EXPECT_NE(alone.err.find("zentrimo: two_runs.rdml: warning: samples 'IRC1', 'IRC2', 'B' pool replicates of "
                             "several plates in 6 values"),
              std::string::npos)
        << alone.err;
    for (const Row& row : rowsOf(readFile(space / "alone.tsv"))) {
        EXPECT_EQ(row.at("flags"), row.at("n") == "6" ? "plates-pooled" : "") << row.at("sample");
    }
}

TEST(e2eExperiment, combinedSettingsTheyCannotSatisfyAreRefused) {
    Scratch space;
    writeShiftedPlate(space, "p1.tsv", 0.0, "trt");
    writeShiftedPlate(space, "p2.tsv", 1.0, "new");
    ProcessRun run = space.zentrimo({"--inter-run-calibrator", "ctrl", "p1.tsv"});
    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.err, "zentrimo: --inter-run-calibrator needs --combine\n");
    run = space.zentrimo({"-q", "--combine", "--inter-run-calibrator", "pool", "p1.tsv", "p2.tsv"});
    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.err,
              "zentrimo: 2 plates combined: inter-run calibrator 'pool' is not a sample of these runs; their samples "
              "are 'ctrl', 'trt', 'new'; no quantities written\n");
    EXPECT_FALSE(std::filesystem::exists(space / "combined.quant.tsv"));
    // Plate tables have no annotations to take conditions from.
    run = space.zentrimo({"-q", "--combine", "--condition", "treatment", "p1.tsv", "p2.tsv"});
    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.err,
              "zentrimo: 2 plates combined: condition 'treatment' is not an annotation of this run's samples; its "
              "samples have no annotations; no quantities written\n");
    EXPECT_FALSE(std::filesystem::exists(space / "combined.quant.tsv"));
}

}  // namespace
