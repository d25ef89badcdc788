// Comma- and semicolon-separated and quoted plate tables: which layout a text
// shows, and the tab-separated plate text each stands for.
#include "input/delimitedTable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>

namespace {

using zentrimo::CellSeparator;
using zentrimo::TableLayout;

// One text and the layout tableLayout must report for it; `what` also becomes the test's name.
struct LayoutCase {
    const char* what;
    std::string text;
    CellSeparator separator;
    bool quoted;
};

class delimitedTableLayout : public testing::TestWithParam<LayoutCase> {};

// Besides the separator and the quoting, readsAsItStands must be true exactly for an unquoted tab
// table and false for every other case.
TEST_P(delimitedTableLayout, isTold) {
    const LayoutCase& c = GetParam();
    const TableLayout layout = zentrimo::tableLayout(c.text);
    EXPECT_EQ(layout.separator, c.separator);
    EXPECT_EQ(layout.quoted, c.quoted);
    EXPECT_EQ(zentrimo::readsAsItStands(layout), c.separator == CellSeparator::tab && !c.quoted);
}

// A layout that ties or finds no separator falls back as the cases show: a text with no separator
// at all, and the empty text, both count as tab tables without quotes.
INSTANTIATE_TEST_SUITE_P(
    cases, delimitedTableLayout,
    testing::Values(
        LayoutCase{"tabs", "Cycle\tA_1_1\n1\t0,5\n", CellSeparator::tab, false},
        // A tab anywhere makes a tab table, whatever else its lines hold.
        LayoutCase{"tabs with commas", "Cycle,x\tA_1_1\n1\t0,5\n", CellSeparator::tab, false},
        LayoutCase{"tab only further down", "Cycle,A_1_1\n1,0.5\n2\t1\n", CellSeparator::tab, false},
        LayoutCase{"commas", "Cycle,A_1_1,A_1_2\n1,0.5,0.6\n", CellSeparator::comma, false},
        LayoutCase{"semicolons, decimal commas", "Cycle;A_1_1\n1;0,5\n", CellSeparator::semicolon, false},
        // Equal counts are a semicolon line with one decimal comma per cell.
        LayoutCase{"a data line decides a tie", "1;0,5\n", CellSeparator::semicolon, false},
        LayoutCase{"more commas than semicolons", "Cycle,A;x,B\n", CellSeparator::comma, false},
        LayoutCase{"separators inside quotes do not count", "\"C;y;c\",\"A\"\n", CellSeparator::comma, true},
        LayoutCase{"doubled quotes stay inside", "\"a \"\"b;\"\";c\",d\n", CellSeparator::comma, true},
        LayoutCase{"the first line with a separator decides", "Plate 3\n\nCycle;A\n1;0,5\n", CellSeparator::semicolon,
                   false},
        LayoutCase{"no separator at all", "Cycle A_1_1\n1 2\n", CellSeparator::tab, false},
        LayoutCase{"empty", "", CellSeparator::tab, false},
        LayoutCase{"quoted header of a tab table", "\"Cycle\"\t\"A_1_1\"\n1\t2\n", CellSeparator::tab, true},
        LayoutCase{"quoted row name", "Cycle\tA_1_1\n\"1\"\t2\n", CellSeparator::tab, true},
        LayoutCase{"a quote inside a cell quotes nothing", "Cycle\tA\"1\n1\t2\n", CellSeparator::tab, false},
        LayoutCase{"byte order mark before the quote", "\xEF\xBB\xBF\"Cycle\";\"A\"\n", CellSeparator::semicolon,
                   true}),
    [](const testing::TestParamInfo<LayoutCase>& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // `what` becomes '_': "tabs with commas" gives "tabs_with_commas".
        std::string name;
        for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// A delimited text and the exact tab-separated plate text toPlateText must give for it, with every
// line ended by "\n".
struct PlateTextCase {
    const char* what;
    std::string text;
    std::string plate;
};

class delimitedTablePlateText : public testing::TestWithParam<PlateTextCase> {};

TEST_P(delimitedTablePlateText, isTheTabSeparatedTable) {
    const PlateTextCase& c = GetParam();
    // The output starts non-empty so that a conversion which appended instead of replacing would
    // fail the comparison.
    std::string plate = "left over";
    // The layout comes from tableLayout on the same text, so each case also relies on the
    // detection checked above.
    const zentrimo::Problem problem = zentrimo::toPlateText(c.text, zentrimo::tableLayout(c.text), plate);
    ASSERT_FALSE(problem) << problem.text;
    EXPECT_EQ(plate, c.plate);
    // A Problem that tests false must also carry no text, not just a false flag.
    EXPECT_EQ(problem.text, "");
}

// Conversion drops quotes, turns doubled quotes into one, ends lines with "\n" (also after a last
// line without one), keeps blank lines, titles and a byte order mark, and drops R's unheaded
// quoted row names.
INSTANTIATE_TEST_SUITE_P(
    cases, delimitedTablePlateText,
    testing::Values(
        PlateTextCase{"comma", "Cycle,A_1_1,A_1_2\r\n1,0.5,\r\n2,,0.7\r\n",
                      "Cycle\tA_1_1\tA_1_2\n1\t0.5\t\n2\t\t0.7\n"},
        // Decimal commas stay for the analyzer to read as points.
        PlateTextCase{"semicolon", "Cycle;A_1_1\n1;0,5\n2;1,25", "Cycle\tA_1_1\n1\t0,5\n2\t1,25\n"},
        PlateTextCase{"quoted cells", "\"Cycle\",\"A,x_1_1\",\"say \"\"hi\"\"\"\n\"1\",\"0.5\",2\n",
                      "Cycle\tA,x_1_1\tsay \"hi\"\n1\t0.5\t2\n"},
        // A tab or line end inside quotes has no place in plate text.
        PlateTextCase{"line end in a quoted cell", "\"Cy\ncle\"\t\"A\tB\"\n1\t2\n", "Cy cle\tA B\n1\t2\n"},
        PlateTextCase{"text after the closing quote", "\"A\"x,B\n", "Ax\tB\n"},
        PlateTextCase{"empty quoted cells", "\"\",\"\"\n", "\t\n"},
        PlateTextCase{"blank lines and titles stay", "Run 3\n\n\"Cycle\",A\n", "Run 3\n\nCycle\tA\n"},
        PlateTextCase{"byte order mark", "\xEF\xBB\xBF\"Cycle\";\"A\"\n1;2\n",
                      "\xEF\xBB\xBF"
                      "Cycle\tA\n1\t2\n"},
        // R writes a header without a cell for its quoted row names.
        PlateTextCase{"R row names", "\"Cycle\"\t\"A_1_1\"\n\"1\"\t1\t0.5\n\"2\"\t2\t0.7\n",
                      "Cycle\tA_1_1\n1\t0.5\n2\t0.7\n"},
        PlateTextCase{"R row names in a comma table", "\"Cycle\",\"A_1_1\"\n\n\"r1\",1,0.5\n\"r2\",2,0.7\n",
                      "Cycle\tA_1_1\n\n1\t0.5\n2\t0.7\n"},
        // A trailing separator, or an unquoted first cell, is no row name.
        PlateTextCase{"trailing separator", "\"Cycle\",\"A_1_1\"\n\"1\",0.5,\n", "Cycle\tA_1_1\n1\t0.5\t\n"},
        PlateTextCase{"unquoted first cell", "\"Cycle\",\"A_1_1\"\n1,0.5,0.6\n", "Cycle\tA_1_1\n1\t0.5\t0.6\n"}),
    [](const testing::TestParamInfo<PlateTextCase>& info) {
        std::string name;
        for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(delimitedTable, aQuoteNeverClosedIsAProblemNamingItsLine) {
    const std::pair<std::string, const char*> cases[] = {
        {"Cycle,\"A_1_1\n1,2\n", "line 1: a quoted cell is not closed"},
        {"Cycle;A\n1;2\n\n3;\"4\n", "line 4: a quoted cell is not closed"},
        {"\"Cycle\"\tA\n\"1\t2\n", "line 2: a quoted cell is not closed"},
    };
    for (const auto& [text, problem] : cases) {
        SCOPED_TRACE(text);
        // Starts non-empty so the check below shows a failed conversion clears the output rather
        // than leaving it as it was.
        std::string plate = "left over";
        const zentrimo::Problem found = zentrimo::toPlateText(text, zentrimo::tableLayout(text), plate);
        EXPECT_TRUE(found);
        EXPECT_EQ(found.text, problem);
        EXPECT_EQ(plate, "");
    }
}

// separatorName returns C strings, so EXPECT_STREQ compares their characters rather than their
// addresses.
TEST(delimitedTable, separatorNames) {
    EXPECT_STREQ(zentrimo::separatorName(CellSeparator::comma), "comma-separated");
    EXPECT_STREQ(zentrimo::separatorName(CellSeparator::semicolon), "semicolon-separated");
    EXPECT_STREQ(zentrimo::separatorName(CellSeparator::tab), "tab-separated");
}

}  // namespace
