// Quantification runs whose numbers degenerate, through the whole program:
// standards whose CTs all but agree (a slope so near 0 that the efficiency it
// implies overflows), a single standard, standards of one CT, replicates that
// agree exactly, and a reference that normalises alone. Every table a run
// writes is swept for cells a reader cannot take as numbers (inf, -inf, nan);
// a number that does not exist is an empty cell. Then --genorm auto on a run
// that offers too few candidates, which keeps every other output.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/tables.h"

#include "namedRows.h"

namespace {

using namespace zentrimo::test;

using Row = NamedRow;

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// A plate table by column: one smooth amplification curve per column, the
// named CT shifting the whole curve, so two columns differ in CT by the
// difference of their shifts and in nothing else.
std::string plateOf(const std::vector<std::pair<std::string, double>>& columns) {
    std::string text = "Cycle";
    for (const auto& [name, ct] : columns) text += "\t" + name;
    text += '\n';
    for (int cycle = 1; cycle <= 40; ++cycle) {
        text += std::to_string(cycle);
        const double wobble = 0.002 * ((cycle * 7) % 5);  // the same in every column
        for (const auto& [name, ct] : columns) {
            (void)name;
            text += "\t" + number(0.05 + wobble + 10.0 / (1.0 + std::exp(-(cycle - ct) / 1.6)));
        }
        text += '\n';
    }
    return text;
}

// Every cell of every quantification table in the folder (each .tsv but the
// inputs and the analysis's result table out.tsv, whose fixed layout writes
// "nan" for a statistic of a single value) that reads as an infinity or
// not-a-number, as "file line:column 'cell'".
std::vector<std::string> nonFiniteCells(const Scratch& space) {
    std::vector<std::string> found;
    for (const std::string& file : space.listing()) {
        if (file.size() < 4 || file.compare(file.size() - 4, 4, ".tsv") != 0) continue;
        if (file == "plate.tsv" || file == "design.tsv" || file == "out.tsv") continue;
        const Table table = splitTable(readFile(space / file));
        for (std::size_t line = 0; line < table.size(); ++line) {
            for (std::size_t column = 0; column < table[line].size(); ++column) {
                std::string cell;
                for (char c : table[line][column]) cell += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
                if (cell == "inf" || cell == "-inf" || cell == "+inf" || cell == "nan" || cell == "-nan" ||
                    cell == "infinity" || cell == "-infinity") {
                    found.push_back(file + " " + std::to_string(line + 1) + ":" + std::to_string(column + 1) + " '" +
                                    table[line][column] + "'");
                }
            }
        }
    }
    return found;
}

// Six tenfold standards of Std (std1 the least, at quantity 10) with the
// given CTs, and an unknown at `unknownCt`; the design gives the standards
// their type and quantity.
void writeStandards(const Scratch& space, const std::vector<double>& cts, double unknownCt) {
    std::vector<std::pair<std::string, double>> columns;
    std::string design = "name\tsample\ttype\tquantity\n";
    double quantity = 10;
    for (std::size_t k = 0; k < cts.size(); ++k, quantity *= 10) {
        const std::string sample = "std" + std::to_string(k + 1);
        for (int replicate = 1; replicate <= 2; ++replicate) {
            columns.push_back({"Std_" + sample + "_" + std::to_string(replicate), cts[k]});
        }
        design += "\t" + sample + "\tstd\t" + number(quantity) + "\n";
    }
    for (int replicate = 1; replicate <= 2; ++replicate)
        columns.push_back({"Std_unk_" + std::to_string(replicate), unknownCt});
    writeFile(space / "plate.tsv", plateOf(columns));
    writeFile(space / "design.tsv", design);
}

const std::vector<std::string> kStandardCurveRun = {
    "--design", "design.tsv", "--efficiency", "standard-curve", "--stdcurve", "curve.tsv", "--quant", "quant.tsv",
    "--format", "json",       "-o",           "out.json",       "plate.tsv"};

TEST(e2eDegenerate, standardsOfAlmostOneCtGiveNoEfficiencyAndNoQuantity) {
    // Within 0.005 cycle of each other, falling by 0.001 a tenfold step.
    Scratch space;
    writeStandards(space, {25.005, 25.004, 25.003, 25.002, 25.001, 25.000}, 30.0);
    const ProcessRun run = space.zentrimo(kStandardCurveRun);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(nonFiniteCells(space), std::vector<std::string>{});

    const std::vector<Row> curves = zentrimo::test::namedRows(readFile(space / "curve.tsv"));
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].at("flags"), "slope-near-zero");
    EXPECT_LT(zentrimo::test::number(curves[0], "slope"), 0.0);
    EXPECT_GT(zentrimo::test::number(curves[0], "slope"), -0.00324);
    EXPECT_EQ(curves[0].at("efficiency"), "");
    EXPECT_EQ(curves[0].at("efficiency_se"), "");
    EXPECT_NE(curves[0].at("r2"), "");
    EXPECT_NE(run.err.find("standard curves: 1 target; Std: slope "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(", no efficiency (the analysis's "), std::string::npos) << run.err;

    // The curve gives no efficiency: the target's own is used, and said so;
    // the unknown has no quantity.
    for (const Row& row : zentrimo::test::namedRows(readFile(space / "quant.tsv"))) {
        SCOPED_TRACE(row.at("sample"));
        EXPECT_EQ(row.at("efficiency_source"), "gene");
        EXPECT_NE(row.at("flags").find("no-standard-curve"), std::string::npos);
        EXPECT_EQ(row.at("quantity"), "");
        EXPECT_EQ(row.at("quantity_low"), "");
        EXPECT_EQ(row.at("quantity_high"), "");
    }
    const nlohmann::json document = nlohmann::json::parse(readFile(space / "out.json"));
    EXPECT_TRUE(document.at("standard_curves")[0].at("efficiency").is_null());
    EXPECT_EQ(document.at("standard_curves")[0].at("flags"), std::vector<std::string>{"slope-near-zero"});
}

TEST(e2eDegenerate, everyTableOfADegenerateRunHoldsOnlyNumbersOrEmptyCells) {
    struct Case {
        const char* what;
        std::vector<double> standardCts;  // CTs of the tenfold standards
        const char* flags;                // of the curve
    };
    const Case standards[] = {
        {"standards within 0.005 cycle", {25.005, 25.004, 25.003, 25.002, 25.001, 25.000}, "slope-near-zero"},
        {"a single standard", {25.0}, "no-curve"},
        {"standards of one CT", {25.0, 25.0, 25.0, 25.0, 25.0, 25.0}, "slope-not-negative"},
    };
    for (const Case& c : standards) {
        SCOPED_TRACE(c.what);
        Scratch space;
        writeStandards(space, c.standardCts, 30.0);
        std::vector<std::string> arguments = {"--genorm-table", "genorm.tsv"};
        arguments.insert(arguments.end(), kStandardCurveRun.begin(), kStandardCurveRun.end());
        const ProcessRun run = space.zentrimo(arguments);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(nonFiniteCells(space), std::vector<std::string>{});
        const std::vector<Row> curves = zentrimo::test::namedRows(readFile(space / "curve.tsv"));
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_EQ(curves[0].at("flags"), c.flags) << readFile(space / "curve.tsv");
    }

    // Replicates that agree exactly (no spread: SE 0) and one reference
    // that normalises alone, tested between two conditions.
    Scratch space;
    std::vector<std::pair<std::string, double>> columns;
    for (const auto& [target, sample, ct] :
         std::vector<std::tuple<std::string, std::string, double>>{{"Ref", "a1", 20.0},
                                                                   {"Ref", "a2", 20.4},
                                                                   {"Ref", "b1", 20.2},
                                                                   {"Ref", "b2", 20.1},
                                                                   {"Goi", "a1", 24.0},
                                                                   {"Goi", "a2", 24.3},
                                                                   {"Goi", "b1", 22.0},
                                                                   {"Goi", "b2", 22.5}}) {
        for (int replicate = 1; replicate <= 3; ++replicate) {
            columns.push_back({target + "_" + sample + "_" + std::to_string(replicate), ct});
        }
    }
    writeFile(space / "plate.tsv", plateOf(columns));
    writeFile(space / "design.tsv", "name\tsample\tcondition\n\ta1\tA\n\ta2\tA\n\tb1\tB\n\tb2\tB\n");
    const ProcessRun run =
        space.zentrimo({"--design", "design.tsv", "--reference", "Ref", "--calibrator", "a1", "--stats", "stats.tsv",
                        "--genorm-table", "genorm.tsv", "--quant", "quant.tsv", "-o", "out.tsv", "plate.tsv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(nonFiniteCells(space), std::vector<std::string>{});
    const std::vector<Row> rows = zentrimo::test::namedRows(readFile(space / "quant.tsv"));
    ASSERT_EQ(rows.size(), 8u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.at("target") + " " + row.at("sample"));
        // Equal CTs: no spread but the rounding of the sums.
        EXPECT_LT(zentrimo::test::number(row, "ct_se"), 1e-6);
        if (row.at("target") != "Ref") continue;
        // Its own ratio to itself: exact.
        EXPECT_EQ(row.at("log2_nrq"), "0");
        EXPECT_EQ(row.at("log2_nrq_se"), "0");
        EXPECT_EQ(row.at("fold_low"), "1");
        EXPECT_EQ(row.at("fold_high"), "1");
    }
    EXPECT_EQ(zentrimo::test::namedRows(readFile(space / "stats.tsv")).size(), 2u);
}

TEST(e2eDegenerate, tooFewCandidatesFoundByAutoWarnAndKeepTheRestOfTheRun) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, double>> columns;
        std::string offers;
        int status;
    };
    const std::vector<Case> cases = {
        {"two targets",
         {{"Ref_a_1", 20.0},
          {"Ref_a_2", 20.1},
          {"Goi_a_1", 24.0},
          {"Goi_a_2", 24.1},
          {"Ref_b_1", 20.3},
          {"Ref_b_2", 20.2},
          {"Goi_b_1", 23.0},
          {"Goi_b_2", 23.1}},
         "'Ref', 'Goi'",
         0},
        // No curve rises: every sample fails, and so does the run.
        {"every sample failed", {{"Goi_a_1", 400.0}, {"Goi_a_2", 400.0}}, "none", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch space;
        writeFile(space / "plate.tsv", plateOf(c.columns));
        Scratch plain;
        writeFile(plain / "plate.tsv", plateOf(c.columns));
        const ProcessRun without = plain.zentrimo({"-o", "out.tsv", "plate.tsv"});
        const ProcessRun run =
            space.zentrimo({"--genorm", "auto", "--genorm-table", "g.tsv", "-o", "out.tsv", "plate.tsv"});
        if (c.status >= 0) {
            EXPECT_EQ(run.exitStatus, c.status) << run.err;
        }
        EXPECT_EQ(run.exitStatus, without.exitStatus) << run.err;
        EXPECT_NE(run.err.find("plate.tsv: warning: reference stability needs at least 3 candidates; the run offers " +
                               c.offers + "; no reference stability\n"),
                  std::string::npos)
            << run.err;
        // The result as without --genorm, and an empty stability table.
        EXPECT_EQ(readFile(space / "out.tsv"), readFile(plain / "out.tsv"));
        EXPECT_EQ(readFile(space / "g.tsv"), "step\ttarget\tm_value\texcluded\n");
        EXPECT_NE(run.err.find("reference stability: 0 candidates over 0 samples (reference stability needs at least "
                               "3 candidates; the run offers " +
                               c.offers + ") -> g.tsv"),
                  std::string::npos)
            << run.err;
    }

    // A list the command line names stays a setting to correct.
    Scratch space;
    writeFile(space / "plate.tsv", plateOf(cases[0].columns));
    const auto before = space.snapshot();
    const ProcessRun run = space.zentrimo({"--genorm", "Ref,Goi", "-o", "out.tsv", "plate.tsv"});
    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.err,
              "zentrimo: plate.tsv: reference stability needs at least 3 candidates; the command line names 'Ref', "
              "'Goi'; nothing written\n");
    EXPECT_TRUE(space.snapshot() == before);
}

}  // namespace
