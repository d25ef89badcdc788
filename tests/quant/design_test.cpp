// The design file: the one-line problem of each malformed design, a design
// read back cell by cell, and a design applied to a run's reactions with the
// warnings it gives.
#include "quant/design.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zentrimo::Design;
using zentrimo::DesignRow;
using zentrimo::QuantReaction;

const std::string kColumns = "; the columns are name, target, sample, type, quantity, condition, exclude";
const std::string kTypes = "unkn, std, ntc, nac, ntp, nrt, pos, opt";

Design readGood(const std::string& text) {
    Design design;
    const std::string problem = zentrimo::readDesign(text, design);
    EXPECT_EQ(problem, "") << text;
    return design;
}

struct Malformed {
    std::string text;
    std::string problem;
};

TEST(design, eachMalformedDesignGivesItsOneLineProblem) {
    const std::vector<Malformed> cases = {
        // No header, no rows.
        {"", "design has no header line"},
        {"\xEF\xBB\xBF\n \t \r\n", "design has no header line"},
        {"name\tsample\n", "design has no rows"},
        {"name\tsample\r\n\r\n\t \r\n", "design has no rows"},
        // The header: line numbers count the blank lines before it.
        {"target\tsample\nActb\tX1\n", "design line 1: the header has no 'name' column" + kColumns},
        {"\n\nname\tSample\nA1\tX1\n", "design line 3: unknown column 'Sample'" + kColumns},
        {"A1\tActb\tctrl\n", "design line 1: unknown column 'A1'" + kColumns},
        {"name\tsample\t sample \nA1\tX1\n", "design line 1: column 'sample' appears twice" + kColumns},
        {"name\t\tsample\nA1\t\tX1\n", "design line 1: column 2 has no name" + kColumns},
        {"name\tsample\t\nA1\tX1\n", "design line 1: column 3 has no name" + kColumns},
        // A row longer than the header, by a cell or by an empty one.
        {"name\tsample\nA1\tX1\tmore\n", "design line 2: 3 cells, but the header has 2 columns"},
        {"name\tsample\nA1\tX1\n\nA2\tX1\t\n", "design line 4: 3 cells, but the header has 2 columns"},
        // Rows that collide or say nothing of whom they are for.
        {"name\tsample\nA1\tX1\nA2\tX1\nA1\tX2\n", "design line 4: name 'A1' is on line 2 as well"},
        {"name\tsample\tquantity\n\tX1\t1\nA1\tX1\t\n\tX1\t10\n",
         "design line 4: sample 'X1' has a row without a name on line 2 as well"},
        {"name\tsample\ttarget\nA1\tX1\n\t\tActb\n", "design line 3: the row has neither a name nor a sample"},
        {"name\ttarget\n\tActb\n", "design line 2: the row has neither a name nor a sample"},
        // Quantities: only a finite decimal number, nothing before or after.
        {"name\tquantity\nA1\tten\n", "design line 2: quantity 'ten' is not a number"},
        {"name\tquantity\nA1\tnan\n", "design line 2: quantity 'nan' is not a number"},
        {"name\tquantity\nA1\tinf\n", "design line 2: quantity 'inf' is not a number"},
        {"name\tquantity\nA1\t-Infinity\n", "design line 2: quantity '-Infinity' is not a number"},
        {"name\tquantity\nA1\t0x10\n", "design line 2: quantity '0x10' is not a number"},
        {"name\tquantity\nA1\t10abc\n", "design line 2: quantity '10abc' is not a number"},
        {"name\tquantity\nA1\t1,5\n", "design line 2: quantity '1,5' is not a number"},
        {"name\tquantity\nA1\t1 000\n", "design line 2: quantity '1 000' is not a number"},
        {"name\tquantity\nA1\t1e\n", "design line 2: quantity '1e' is not a number"},
        {"name\tquantity\nA1\t1e999\n", "design line 2: quantity '1e999' is out of range"},
        {"name\tquantity\nA1\t0\n", "design line 2: quantity '0' is not above 0"},
        {"name\tquantity\nA1\t-3\n", "design line 2: quantity '-3' is not above 0"},
        {"name\tquantity\nA1\t-1e999\n", "design line 2: quantity '-1e999' is out of range"},
        {"name\tquantity\nA1\t1e-999\n", "design line 2: quantity '1e-999' is out of range"},
        // Types and exclusions: only the words of their column.
        {"name\ttype\nA1\tsample\n", "design line 2: type 'sample' is not one of " + kTypes},
        {"name\ttype\nA1\tstandard\n", "design line 2: type 'standard' is not one of " + kTypes},
        {"name\texclude\nA1\tmaybe\n", "design line 2: exclude 'maybe' is not yes or no"},
        {"name\texclude\nA1\ty\n", "design line 2: exclude 'y' is not yes or no"},
        {"name\texclude\nA1\ttrue\n", "design line 2: exclude 'true' is not yes or no"},
        // Control characters show as '?', so the message stays one line.
        // clang-format off
        {"name\tsample\nA\x01" "B\tX1\nA\x01" "B\tX2\n", "design line 3: name 'A?B' is on line 2 as well"},
        {"name\tquantity\nA1\t1\r2\r\n", "design line 2: quantity '1?2' is not a number"},
        {"name\tsam\rple\nA1\n", "design line 1: unknown column 'sam?ple'" + kColumns},
        // A long value is cut, at the start of a UTF-8 character.
        {"name\tquantity\nA1\t" + std::string(59, '7') + "\xC3\xA9xyz\n",
         "design line 2: quantity '" + std::string(59, '7') + "...' is not a number"},
    };
    // clang-format on
    for (const Malformed& c : cases) {
        Design design = readGood("name\nA1\n");
        ASSERT_TRUE(design.nameForAll());
        const std::string problem = zentrimo::readDesign(c.text, design);
        EXPECT_EQ(problem, c.problem) << c.text;
        EXPECT_EQ(problem.find_first_of("\r\n\t\x01"), std::string::npos) << problem;
        // Nothing of a refused design is kept.
        EXPECT_TRUE(design.empty()) << c.text;
        EXPECT_FALSE(design.nameForAll()) << c.text;
    }
}

TEST(design, readsColumnsInAnyOrderWithByteOrderMarkCrLfBlankLinesAndShortRows) {
    const Design design = readGood(
        "\xEF\xBB\xBF quantity \tsample\tname\ttype\texclude\ttarget\tcondition\r\n"
        "\r\n"
        "1000\tX1000\t\tSTD\r\n"  // a sample row of four cells
        " \t \t\r\n"
        " 2.5e-1 \t ctrl 1 \tA1\tunkn\tNo\tActb\tcontrol\r\n"  // spaces around cells, not inside
        "\t\tB2\t\tYES");                                      // the last line, without a line end
    ASSERT_EQ(design.size(), 3u);
    EXPECT_FALSE(design.nameForAll());

    const DesignRow x1000 = design.row(0);
    EXPECT_EQ(x1000.line, 3u);
    EXPECT_EQ(x1000.name, "");
    EXPECT_EQ(x1000.quantity, 1000.0);
    EXPECT_EQ(x1000.sample, "X1000");
    EXPECT_EQ(x1000.type, "std");  // in lower case, as the quantification compares it
    EXPECT_FALSE(x1000.exclude);
    EXPECT_FALSE(x1000.target);
    EXPECT_FALSE(x1000.condition);

    const DesignRow a1 = design.row(1);
    EXPECT_EQ(a1.line, 5u);
    EXPECT_EQ(a1.name, "A1");
    EXPECT_EQ(a1.quantity, 0.25);
    EXPECT_EQ(a1.sample, "ctrl 1");
    EXPECT_EQ(a1.type, "unkn");
    EXPECT_EQ(a1.exclude, false);
    EXPECT_EQ(a1.target, "Actb");
    EXPECT_EQ(a1.condition, "control");

    // Empty cells give nothing: not an empty text, not a quantity of 0.
    const DesignRow b2 = design.row(2);
    EXPECT_EQ(b2.line, 6u);
    EXPECT_EQ(b2.name, "B2");
    EXPECT_FALSE(b2.quantity);
    EXPECT_FALSE(b2.sample);
    EXPECT_FALSE(b2.type);
    EXPECT_EQ(b2.exclude, true);
    EXPECT_FALSE(b2.target);
    EXPECT_FALSE(b2.condition);
}

TEST(design, namesEveryReactionOnlyWhenEveryRowHasAName) {
    const Design named = readGood("name\tsample\nA1\tX1\nA2\tX1\n");
    EXPECT_TRUE(named.nameForAll());
    // A named row may give a sample that an unnamed row gives too.
    const Design mixed = readGood("name\tsample\tquantity\nA1\tX1\t\n\tX1\t10\n");
    EXPECT_FALSE(mixed.nameForAll());
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed.row(1).quantity, 10.0);
}

TEST(design, quantitiesReadAsTheirNearestDouble) {
    const Design design = readGood("name\tquantity\nA\t0.1\nB\t3\nC\t+1E3\nD\t.5\nE\t5.\nF\t1e-310\n");
    ASSERT_EQ(design.size(), 6u);
    EXPECT_EQ(design.row(0).quantity, 0.1);
    EXPECT_EQ(design.row(1).quantity, 3.0);
    EXPECT_EQ(design.row(2).quantity, 1000.0);
    EXPECT_EQ(design.row(3).quantity, 0.5);
    EXPECT_EQ(design.row(4).quantity, 5.0);
    EXPECT_EQ(design.row(5).quantity, 1e-310);  // subnormal, still a number
}

// The warnings applying the design gives, in their order.
std::vector<std::string> warningsOf(const Design& design, std::vector<QuantReaction>& reactions) {
    std::vector<std::string> warnings;
    zentrimo::applyDesign(design, reactions, [&](const std::string& warning) { warnings.push_back(warning); });
    return warnings;
}

QuantReaction reaction(const std::string& name, const std::string& well, const std::string& target,
                       const std::string& sample) {
    QuantReaction r;
    r.name = name;
    r.well = well;
    r.target = target;
    r.sample = sample;
    r.type = "unkn";
    r.condition = "kept";
    return r;
}

// A dilution series of a plate table, named gene_sample_replicate: two
// replicates of each of the four dilutions.
std::vector<QuantReaction> dilutionPlate() {
    std::vector<QuantReaction> reactions;
    for (const std::string sample : {"X1", "X10", "X100", "X1000"}) {
        for (const std::string replicate : {"1", "2"}) {
            reactions.push_back(reaction("Dil_" + sample + "_" + replicate, "", "Dil", sample));
        }
    }
    return reactions;
}

TEST(design, sampleRowsGiveEveryReactionOfTheirSampleAndNamedRowsWinForTheCellsTheyGive) {
    // The named row stands first: sample rows apply first wherever they are.
    const Design design = readGood(
        "name\tsample\ttype\tquantity\tcondition\texclude\n"
        "Dil_X10_2\t\t\t11\t\tno\n"
        "\tX1\tstd\t1\tdilution\n"
        "\tX10\tstd\t10\tdilution\tyes\n"
        "\tX100\tstd\t100\tdilution\n"
        "\tX1000\tstd\t1000\tdilution\n");
    std::vector<QuantReaction> reactions = dilutionPlate();
    EXPECT_TRUE(warningsOf(design, reactions).empty());

    const std::vector<double> quantities = {1, 1, 10, 11, 100, 100, 1000, 1000};
    const std::vector<bool> excluded = {false, false, true, false, false, false, false, false};
    ASSERT_EQ(reactions.size(), quantities.size());
    for (std::size_t k = 0; k < reactions.size(); ++k) {
        const QuantReaction& r = reactions[k];
        EXPECT_EQ(r.quantity, quantities[k]) << r.name;
        EXPECT_EQ(r.excluded, excluded[k]) << r.name;
        // What the named row leaves empty stays as the sample row gave it,
        // what no row gives stays as the name rule gave it.
        EXPECT_EQ(r.type, "std") << r.name;
        EXPECT_EQ(r.condition, "dilution") << r.name;
        EXPECT_EQ(r.target, "Dil") << r.name;
    }
    EXPECT_EQ(reactions[2].sample, "X10");
}

TEST(design, aNamedRowMovingAReactionToAnotherSampleDoesNotBringItThatSamplesRow) {
    const Design design = readGood(
        "name\tsample\ttarget\tquantity\n"
        "\tX1\t\t1\n"
        "\tX10\t\t10\n"
        "Dil_X1_2\tX10\tDil2\n");
    std::vector<QuantReaction> reactions = dilutionPlate();
    EXPECT_TRUE(warningsOf(design, reactions).empty());
    EXPECT_EQ(reactions[1].sample, "X10");
    EXPECT_EQ(reactions[1].target, "Dil2");
    EXPECT_EQ(reactions[1].quantity, 1.0);  // X1's row matched it before it moved
    EXPECT_EQ(reactions[2].quantity, 10.0);
    EXPECT_FALSE(reactions[4].quantity);  // X100 has no row
}

TEST(design, aReactionMatchedByItsWellAndItsNameTakesBothRowsInFileOrder) {
    // Either order of the two rows: the later one's cells win, as when every
    // row was compared with every reaction.
    for (const bool wellFirst : {true, false}) {
        SCOPED_TRACE(wellFirst ? "well first" : "name first");
        const std::string wellRow = "A1\tmouse1\ttreated\n";
        const std::string nameRow = "Actb_ctrl_1\t\tuntreated\n";
        const Design design =
            readGood("name\tsample\tcondition\n" + (wellFirst ? wellRow + nameRow : nameRow + wellRow));
        std::vector<QuantReaction> reactions = {reaction("Actb_ctrl_1", "A1", "Actb", "ctrl"),
                                                reaction("Gapdh_ctrl_1", "A1", "Gapdh", "ctrl")};
        EXPECT_TRUE(warningsOf(design, reactions).empty());
        EXPECT_EQ(reactions[0].sample, "mouse1");
        EXPECT_EQ(reactions[0].condition, wellFirst ? "untreated" : "treated");
        EXPECT_EQ(reactions[1].condition, "treated");
    }
}

TEST(design, aWellOfAnExportMatchesEachReactionItHolds) {
    std::vector<QuantReaction> reactions = {
        reaction("Actb_ctrl_1", "A1", "Actb", "ctrl"),
        reaction("Gapdh_ctrl_1", "A1", "Gapdh", "ctrl"),
        reaction("Actb_ctrl_2", "A2", "Actb", "ctrl"),
        reaction("Gapdh_ctrl_2", "A2", "Gapdh", "ctrl"),
    };
    const Design design = readGood(
        "name\tsample\tcondition\texclude\n"
        "A1\tmouse1\ttreated\tyes\n"
        "Gapdh_ctrl_2\tmouse2\n");
    EXPECT_EQ(warningsOf(design, reactions), std::vector<std::string>{"reaction 'Actb_ctrl_2' is not in the design"});
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(reactions[k].sample, "mouse1");
        EXPECT_EQ(reactions[k].condition, "treated");
        EXPECT_TRUE(reactions[k].excluded);
    }
    EXPECT_EQ(reactions[0].target, "Actb");
    EXPECT_EQ(reactions[1].target, "Gapdh");
    EXPECT_EQ(reactions[2].sample, "ctrl");
    EXPECT_FALSE(reactions[2].excluded);
    EXPECT_EQ(reactions[3].sample, "mouse2");
    EXPECT_EQ(reactions[3].condition, "kept");
    EXPECT_FALSE(reactions[3].excluded);
}

TEST(design, warnsOfRowsMatchingNoReactionInFileOrderWithoutListingReactionsWhenRowsAreUnnamed) {
    const Design design = readGood(
        "name\tsample\tquantity\n"
        "Dil_X1_1\t\t2\n"
        "\tX5\t5\n"
        "B12\n"
        "\tX10\t10\n");
    std::vector<QuantReaction> reactions = dilutionPlate();
    const std::vector<std::string> expected = {
        "design line 3: sample 'X5' matches no reaction",
        "design line 4: 'B12' matches no reaction",
    };
    EXPECT_EQ(warningsOf(design, reactions), expected);
    EXPECT_EQ(reactions[0].quantity, 2.0);
    EXPECT_EQ(reactions[2].quantity, 10.0);
}

TEST(design, whenEveryRowIsNamedWarnsOfEachReactionNotListedAfterTheRowsInRunOrder) {
    const Design design = readGood(
        "name\texclude\n"
        "Dil_X1000_2\tyes\n"
        "B12\n"
        "Dil_X1_1\n"
        "Dil_X10_1\n"
        "Dil_X10_2\n"
        "Dil_X100_1\n"
        "Dil_X100_2\n");
    std::vector<QuantReaction> reactions = dilutionPlate();
    reactions.push_back(reaction("odd\x1fname", "", "Dil", "X1"));
    const std::vector<std::string> expected = {
        "design line 3: 'B12' matches no reaction",
        "reaction 'Dil_X1_2' is not in the design",
        "reaction 'Dil_X1000_1' is not in the design",
        "reaction 'odd?name' is not in the design",
    };
    EXPECT_EQ(warningsOf(design, reactions), expected);
    EXPECT_TRUE(reactions[7].excluded);
    EXPECT_FALSE(reactions[6].excluded);
}

// Rows are found by name and by sample however many a design has, and a
// name given again far down is still caught, with the line it first stood
// on; a design's rows stay readable wherever the design is moved, its text
// however short.
TEST(design, manyRowsAreEachFoundByNameAndBySample) {
    std::string text = "name\tsample\tquantity\n";
    std::vector<QuantReaction> reactions;
    constexpr int kRows = 3000;
    for (int k = 0; k < kRows; ++k) {
        const std::string n = std::to_string(k);
        text += "R" + n + "\t\t" + std::to_string(k + 1) + "\n";
        text += "\tS" + n + "\t" + std::to_string(k + 1) + ".5\n";
        reactions.push_back(reaction("R" + n, "", "T", "S" + n));
        reactions.push_back(reaction("other" + n, "", "T", "S" + n));
    }
    const Design design = readGood(text);
    ASSERT_EQ(design.size(), 2u * kRows);
    EXPECT_TRUE(warningsOf(design, reactions).empty());
    for (int k = 0; k < kRows; ++k) {
        EXPECT_EQ(reactions[2 * k].quantity, k + 1.0) << k;      // its named row wins
        EXPECT_EQ(reactions[2 * k + 1].quantity, k + 1.5) << k;  // its sample's row
    }
    Design again;
    EXPECT_EQ(zentrimo::readDesign(text + "\tS17\t3\nR2999\n", again),
              "design line " + std::to_string(2 * kRows + 2) + ": sample 'S17' has a row without a name on line " +
                  std::to_string(2 * 17 + 3) + " as well");
    EXPECT_EQ(zentrimo::readDesign(text + "R2999\n", again), "design line " + std::to_string(2 * kRows + 2) +
                                                                 ": name 'R2999' is on line " +
                                                                 std::to_string(2 * 2999 + 2) + " as well");

    Design moved = readGood("name\nA\n");
    const Design small = std::move(moved);
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(small.row(0).name, "A");
    EXPECT_EQ(small.namedRow("A"), 0u);
    EXPECT_EQ(small.namedRow("B"), small.size());
}

}  // namespace
