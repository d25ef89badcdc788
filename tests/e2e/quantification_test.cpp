// Relative quantification through the whole program: a dilution series falls
// by its dilution factor, an export's reference targets normalise and its
// negative controls stay out, the table lands beside the result, a design
// gives conditions and exclusions, and settings the run cannot satisfy are
// refused with nothing written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/tables.h"

#include "namedRows.h"

namespace {

using zentrimo::test::copyData;
using zentrimo::test::dataPath;
using zentrimo::test::ProcessRun;
using zentrimo::test::readFile;
using zentrimo::test::Scratch;
using zentrimo::test::splitLines;
using zentrimo::test::splitTable;
using zentrimo::test::Table;
using zentrimo::test::writeFile;

// The quantification table as rows of named cells.
using Row = zentrimo::test::NamedRow;
using zentrimo::test::number;

// Every test here reads its quantification table through this, getting one row per line after the
// header, with cells looked up by column name.
std::vector<Row> quantRows(const std::string& text) { return zentrimo::test::namedRows(text); }

// A plate of two targets in two samples, from real curves: the first four
// triplicates of reps3 renamed Ref_ctrl, Ref_trt, Goi_ctrl and Goi_trt.
void writeTwoTargetPlate(const Scratch& space, const std::string& name) {
    // Row 0 is the header line, whose cells name the curves; the later rows hold the readings.
    Table plate = splitTable(readFile(dataPath("reps3.tsv")));
    const std::vector<std::string> groups = {"Ref_ctrl", "Ref_trt", "Goi_ctrl", "Goi_trt"};
    // Cutting every line to 13 cells keeps the first column and the first twelve curves (four
    // triplicates) and drops the rest of reps3.
    for (auto& line : plate) line.resize(1 + 3 * groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Each header cell becomes group plus replicate: for g = 2 and r = 0, column 7 becomes
        // "Goi_ctrl_1". The tests below read these names as target Ref or Goi and sample ctrl or
        // trt.
        for (std::size_t r = 0; r < 3; ++r) plate[0][1 + 3 * g + r] = groups[g] + "_" + std::to_string(r + 1);
    }
    writeFile(space / name, zentrimo::test::joinTable(plate));
}

TEST(e2eQuantification, dilutionSeriesFallsByItsDilutionFactor) {
    Scratch space;
    copyData("dil4reps94.tsv", space / "dil.tsv");
    // With no --reference and no -o, the quantification goes to dil.quant.tsv beside the input,
    // and the console line below names it.
    const ProcessRun run = space.zentrimo({"--calibrator", "X1", "dil.tsv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("zentrimo: dil.tsv: quantification: 1 target, 4 samples; not normalised (no reference "
                           "targets); calibrator X1 -> "),
              std::string::npos)
        << run.err;
    // One row per sample in dilution order, since the run has a single target, Dil.
    const std::vector<Row> rows = quantRows(readFile(space / "dil.quant.tsv"));
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<std::string> samples = {"X1", "X10", "X100", "X1000"};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].at("target"), "Dil");
        EXPECT_EQ(rows[k].at("sample"), samples[k]);
        // Without reference targets there is no normalised value, so log2_nrq stays empty and
        // every row carries the not-normalised flag.
        EXPECT_EQ(rows[k].at("log2_nrq"), "");
        EXPECT_EQ(rows[k].at("flags"), "not-normalised");
        EXPECT_EQ(rows[k].at("calibrator"), "X1");
    }
    // The calibrator is compared with itself, so its fold is exactly 1 and its log2 standard error
    // is 0.
    EXPECT_EQ(rows[0].at("fold"), "1");
    EXPECT_EQ(rows[0].at("log2_value_se"), "0");
    // Ten-fold less template costs log2(10) / log2(1 + E) cycles, about 8-fold
    // less product at an efficiency near 0.86, with intervals far apart.
    for (std::size_t k = 1; k < rows.size(); ++k) {
        // The ratio of neighbouring folds is the change per tenfold dilution. The 6.5 to 10 bounds
        // allow the measured change to fall below the nominal 10.
        const double step = number(rows[k - 1], "fold") / number(rows[k], "fold");
        EXPECT_GT(step, 6.5) << samples[k];
        EXPECT_LT(step, 10.0) << samples[k];
        // The confidence intervals do not overlap: the more diluted sample's upper bound stays
        // under the previous sample's lower bound.
        EXPECT_LT(number(rows[k], "fold_high"), number(rows[k - 1], "fold_low")) << samples[k];
    }
}

// An export may name a target with a comma: "\," names it in a list, and a
// plain comma, which splits the name, is refused with the hint.
TEST(e2eQuantification, aTargetWithACommaCanBeNamed) {
    Scratch space;
    std::string rdes = readFile(dataPath("rdml/RDES_v1_0_example_amplification.tsv"));
    // "Exon,1" has the same six characters as "Exon 1", so searching again from `at` cannot match
    // the replaced text twice and skips no occurrence.
    for (std::size_t at = rdes.find("Exon 1"); at != std::string::npos; at = rdes.find("Exon 1", at)) {
        rdes.replace(at, 6, "Exon,1");
    }
    writeFile(space / "comma.tsv", rdes);
    // In the C++ literal "\\," is a backslash and a comma, so the program receives Exon\,1: an
    // escaped comma inside one name.
    const ProcessRun named = space.zentrimo({"-q", "--reference", "Exon\\,1,ZNF80", "--quant", "q.tsv", "comma.tsv"});
    ASSERT_EQ(named.exitStatus, 0) << named.err;
    // The references column joins names with ';', so a comma inside a name stays unambiguous
    // there.
    for (const Row& row : quantRows(readFile(space / "q.tsv"))) EXPECT_EQ(row.at("references"), "Exon,1;ZNF80");

    // An unescaped comma splits the list into 'Exon' and '1'. 'Exon' is not a target, so the run
    // is refused with status 64.
    const ProcessRun split = space.zentrimo({"-q", "--reference", "Exon,1", "--quant", "q2.tsv", "comma.tsv"});
    EXPECT_EQ(split.exitStatus, 64);
    EXPECT_NE(split.err.find("reference 'Exon' is not a target of this run; its targets are 'Exon,1', 'Exon 2', "
                             "'Exon 3', 'ZNF80', 'GPR15' (write a comma within a name as \\,)"),
              std::string::npos)
        << split.err;
}

TEST(e2eQuantification, exportReferencesNormaliseAndNegativeControlsStayOut) {
    Scratch space;
    copyData("rdml/RDES_v1_0_example_amplification.tsv", space / "rdes.tsv");
    const ProcessRun run =
        space.zentrimo({"--calibrator", "gDNA", "--format", "json", "-o", "r.json", "--quant", "q.tsv", "rdes.tsv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // The ten negative-control reactions are left out before quantifying, and the line reports
    // them.
    EXPECT_NE(run.err.find("quantification: 5 targets, 4 samples; normalised by ZNF80, GPR15; calibrator gDNA; 10 "
                           "reactions left out (10 negative controls) -> q.tsv"),
              std::string::npos)
        << run.err;
    const std::vector<Row> rows = quantRows(readFile(space / "q.tsv"));
    // 5 targets times 4 samples gives 20 rows, and the JSON rows must come in the same order.
    ASSERT_EQ(rows.size(), 20u);
    const nlohmann::json document = nlohmann::json::parse(readFile(space / "r.json"));
    const nlohmann::json& quant = document.at("quantification");
    EXPECT_EQ(quant.at("references"), (std::vector<std::string>{"ZNF80", "GPR15"}));
    EXPECT_EQ(quant.at("calibrator"), "gDNA");
    EXPECT_TRUE(quant.at("normalised").get<bool>());
    // Every left-out entry is a negative control, matching the 10 counted on the console.
    ASSERT_EQ(quant.at("left_out").size(), 10u);
    for (const auto& out : quant.at("left_out")) EXPECT_EQ(out.at("reason"), "negative control");
    ASSERT_EQ(quant.at("rows").size(), rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const nlohmann::json& entry = quant.at("rows")[k];
        EXPECT_EQ(entry.at("target"), rows[k].at("target"));
        EXPECT_EQ(entry.at("sample"), rows[k].at("sample"));
        EXPECT_EQ(rows[k].at("references"), "ZNF80;GPR15");
        // The table's shortest text reads back as the JSON number exactly.
        for (const char* column : {"ct_mean", "log2_nrq", "log2_value", "log2_value_se", "fold"}) {
            // Exact equality holds only if the table writes each number as the shortest text that
            // reads back to the same double.
            EXPECT_EQ(entry.at(column).get<double>(), number(rows[k], column)) << column;
        }
        if (rows[k].at("sample") == "gDNA") {
            EXPECT_EQ(rows[k].at("log2_value"), "0");
            EXPECT_TRUE(entry.at("calibrator").get<bool>());
        }
        // The reference flag is true for exactly the two targets named as references and false for
        // the other three.
        EXPECT_EQ(entry.at("reference").get<bool>(),
                  rows[k].at("target") == "ZNF80" || rows[k].at("target") == "GPR15");
    }
}

TEST(e2eQuantification, referencesOnTheCommandLineNormaliseAPlateTable) {
    Scratch space;
    writeTwoTargetPlate(space, "two.tsv");
    // The gene of interest is normalised by Ref, and ctrl is the calibrator; the table lands at
    // two.quant.tsv beside the input.
    const ProcessRun run = space.zentrimo({"--reference", "Ref", "--calibrator", "ctrl", "two.tsv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<Row> rows = quantRows(readFile(space / "two.quant.tsv"));
    ASSERT_EQ(rows.size(), 4u);
    std::map<std::string, Row> byName;
    // The key "target/sample", such as "Goi/trt", finds each of the four rows whatever order they
    // come in.
    for (const Row& row : rows) byName[row.at("target") + "/" + row.at("sample")] = row;
    // A reference normalised by itself alone is 0 in every sample.
    EXPECT_NEAR(number(byName.at("Ref/trt"), "log2_value"), 0.0, 1e-12);
    // trt against ctrl, both normalised: the gene of interest's RQ difference
    // less the reference's.
    const double expected = (number(byName.at("Goi/trt"), "log2_rq") - number(byName.at("Goi/ctrl"), "log2_rq")) -
                            (number(byName.at("Ref/trt"), "log2_rq") - number(byName.at("Ref/ctrl"), "log2_rq"));
    // The 1e-12 tolerance allows only rounding in the difference of differences of log2_rq.
    EXPECT_NEAR(number(byName.at("Goi/trt"), "log2_value"), expected, 1e-12);
    EXPECT_EQ(byName.at("Goi/trt").at("references"), "Ref");
    // No --efficiency was given, so the efficiency source shown is "gene".
    EXPECT_EQ(byName.at("Goi/trt").at("efficiency_source"), "gene");
}

// Each command line is refused with one line and status 64, and the folder
// holds afterwards exactly what it held before.
TEST(e2eQuantification, settingsTheRunCannotSatisfyWriteNothing) {
    // Each case pairs a command line with the whole standard error it must produce, byte for byte.
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    // Option errors are prefixed by the option, design errors by the design's name, and errors
    // found against the run by the input; only the run-level ones end with "nothing written".
    const std::vector<Case> cases = {
        {{"--reference", "Nope", "two.tsv"},
         "zentrimo: two.tsv: reference 'Nope' is not a target of this run; its targets are 'Ref', 'Goi'; nothing "
         "written\n"},
        {{"--reference", "Ref", "--calibrator", "mock", "two.tsv"},
         "zentrimo: two.tsv: calibrator 'mock' is not a sample of this run; its samples are 'ctrl', 'trt'; "
         "nothing written\n"},
        {{"--reference", "reps3", "one.tsv"},
         "zentrimo: one.tsv: reference 'reps3' is the only target of this run: there is nothing to normalise; "
         "nothing written\n"},
        {{"--efficiency", "Actb=0.9", "two.tsv"},
         "zentrimo: two.tsv: efficiency given for 'Actb', which is not a target of this run; its targets are "
         "'Ref', 'Goi'; nothing written\n"},
        {{"--efficiency", "0", "two.tsv"},
         "zentrimo: --efficiency: '0' is not above 0 and below 2 (an efficiency is a fraction: 0.95 is 95 %)\n"},
        {{"--efficiency", "95", "two.tsv"},
         "zentrimo: --efficiency: '95' is not above 0 and below 2 (an efficiency is a fraction: 0.95 is 95 %)\n"},
        {{"--efficiency", "Goi=nan", "two.tsv"},
         "zentrimo: --efficiency: 'Goi=nan' is not gene, sample, standard-curve, a number or TARGET=NUMBER,... with "
         "one number per target\n"},
        {{"--reference", "Ref,,Goi", "two.tsv"},
         "zentrimo: --reference: 'Ref,,Goi' is not a list of names separated by commas\n"},
        {{"--design", "missing.tsv", "two.tsv"}, "zentrimo: the design 'missing.tsv' cannot be read\n"},
        {{"--design", "no-name.tsv", "two.tsv"},
         "zentrimo: the design 'no-name.tsv': design line 1: the header has no 'name' column; the columns are "
         "name, target, sample, type, quantity, condition, exclude\n"},
        {{"--design", "bad-quantity.tsv", "two.tsv"},
         "zentrimo: the design 'bad-quantity.tsv': design line 2: quantity 'ten' is not a number\n"},
        {{"--design", "twice.tsv", "two.tsv"},
         "zentrimo: the design 'twice.tsv': design line 3: name 'Ref_ctrl_1' is on line 2 as well\n"},
        {{"--quant", "q.tsv", "one.tsv", "two.tsv"},
         "zentrimo: --quant takes one input file, 2 given (with --output-dir each input's table is "
         "<stem>.quant.tsv there)\n"},
        {{"--quant", "./one.tsv", "one.tsv"},
         "zentrimo: the quantification table './one.tsv' would replace the input 'one.tsv'\n"},
        {{"--quant", "no-name.tsv", "--design", "no-name.tsv", "two.tsv"},
         "zentrimo: the quantification table 'no-name.tsv' would replace the design 'no-name.tsv'\n"},
    };
    // Each case gets a fresh folder, so a file left by one case cannot change the next case's
    // snapshot.
    for (const Case& c : cases) {
        Scratch space;
        writeTwoTargetPlate(space, "two.tsv");
        copyData("reps3.tsv", space / "one.tsv");
        // no-name.tsv has no 'name' column. The last case also names it as the --quant target, to
        // test overwriting a design.
        writeFile(space / "no-name.tsv", "sample\tcondition\nctrl\tcontrol\n");
        writeFile(space / "bad-quantity.tsv", "name\tquantity\nRef_ctrl_1\tten\n");
        writeFile(space / "twice.tsv", "name\ttarget\nRef_ctrl_1\tA\nRef_ctrl_1\tB\n");
        // Snapshot taken after the fixtures are written, so any file the refused run creates or
        // changes shows up as a difference.
        const auto before = space.snapshot();
        const ProcessRun run = space.zentrimo(c.arguments);
        // On failure the first two arguments identify which case went wrong.
        EXPECT_EQ(run.exitStatus, 64) << c.arguments.front() << " " << c.arguments[1];
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(space.snapshot() == before) << c.arguments.front() << " " << c.arguments[1];
    }
}

TEST(e2eQuantification, tablesGoBesideTheResultsOrWhereTheCommandLineSays) {
    Scratch space;
    writeTwoTargetPlate(space, "two.tsv");
    copyData("reps3.tsv", space / "one.tsv");
    std::filesystem::create_directory(space / "out");
    // With --output-dir the results and the quantification table both go into out under the
    // input's stem; -q keeps the console empty.
    ProcessRun run = space.zentrimo({"-q", "--calibrator", "ctrl", "--output-dir", "out", "two.tsv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(zentrimo::test::listing(space / "out"), (std::vector<std::string>{"two.quant.tsv", "two.results.tsv"}));
    EXPECT_EQ(run.err, "");

    // Two inputs are accepted here, unlike with --quant, because --output-dir gives each input its
    // own table; both go to out.
    run = space.zentrimo({"--efficiency", "0.9", "--output-dir", "out", "one.tsv", "two.tsv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(space / "out" / "one.quant.tsv"));
    // A single number given to --efficiency makes the source "given".
    EXPECT_EQ(quantRows(readFile(space / "out" / "one.quant.tsv")).front().at("efficiency_source"), "given");

    // With -o the quantities have no file of their own unless --quant names one.
    run = space.zentrimo({"--reference", "Ref", "-o", "r.tsv", "two.tsv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(space / "r.quant.tsv"));
    EXPECT_FALSE(std::filesystem::exists(space / "two.quant.tsv"));
    // The console still reports the quantification, then points to --quant as the way to write the
    // table.
    EXPECT_NE(run.err.find("; no table written (--quant FILE writes one)\n"), std::string::npos) << run.err;
}

TEST(e2eQuantification, aDesignGivesConditionsAndLeavesReactionsOut) {
    Scratch space;
    copyData("dil4reps94.tsv", space / "dil.tsv");
    // An empty name cell matches reactions by sample. The X1000 row excludes that whole sample,
    // and the row naming Dil_X10_1 excludes one reaction.
    writeFile(space / "design.tsv",
              "name\tsample\tcondition\texclude\n"
              "\tX1\tneat\t\n"
              "\tX10\tdiluted\t\n"
              "\tX1000\t\tyes\n"
              "Dil_X10_1\t\t\tyes\n"
              "\tX5\t\t\n");
    const ProcessRun run = space.zentrimo({"--design", "design.tsv", "--quant", "q.tsv", "dil.tsv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("zentrimo: dil.tsv: warning: design line 6: sample 'X5' matches no reaction\n"),
              std::string::npos)
        << run.err;
    // 95 excluded is the one reaction named plus every X1000 reaction.
    EXPECT_NE(run.err.find("95 reactions left out (95 excluded by the design)"), std::string::npos) << run.err;
    const std::vector<Row> rows = quantRows(readFile(space / "q.tsv"));
    // X1000 has no reaction left, so three samples remain in dilution order.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at("condition"), "neat");
    EXPECT_EQ(rows[1].at("condition"), "diluted");
    EXPECT_EQ(rows[1].at("n"), "92");  // 93 analysed, one excluded by name
    EXPECT_EQ(rows[2].at("sample"), "X100");
    // X100 has no design row, so its condition cell is empty.
    EXPECT_EQ(rows[2].at("condition"), "");
}

TEST(e2eQuantification, aRunWithNothingToQuantifyStillWritesItsResults) {
    Scratch space;
    copyData("reps3.tsv", space / "one.tsv");
    // One row per sample, each excluding the sample's every reaction.
    std::string design = "name\tsample\texclude\n";
    // Seven rows with an empty name each exclude one sample, F1 to F7, leaving nothing to
    // quantify.
    for (int f = 1; f <= 7; ++f) design += "\tF" + std::to_string(f) + "\tyes\n";
    writeFile(space / "design.tsv", design);
    const ProcessRun run = space.zentrimo({"--design", "design.tsv", "one.tsv"});
    // Having nothing to quantify is not an error, so the exit status stays 0.
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The analysis results are still written, but no quantification table.
    EXPECT_TRUE(std::filesystem::exists(space / "one.results.tsv"));
    EXPECT_FALSE(std::filesystem::exists(space / "one.quant.tsv"));
    // 21 reactions are left out: seven samples of three replicates each.
    EXPECT_NE(run.err.find("quantification: no sample could be quantified (21 reactions left out); no "
                           "quantification table written\n"),
              std::string::npos)
        << run.err;
}

}  // namespace
