// The plate table reader: text normalisation, cutting into rows with the data
// warnings, removal of unnamed columns, and the sample-name grouping.
#include "plate/plateTable.h"
#include "base/sampleNaming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using zentrimo::PlateTable;

// The normalisation written out as the step-by-step rewrite of the plate text,
// one search-and-replace pass per rule, searching again from the place of each
// replacement where the rule says so. Slow, but obviously right; the one-pass
// normaliser must give the same text for every input.
std::string literalNormalize(std::string text) {
    text += '\n';
    std::replace(text.begin(), text.end(), ',', '.');
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    // Empty cells between tabs: search again from the replacement itself.
    for (std::size_t pos = text.find("\t\t"); pos != std::string::npos; pos = text.find("\t\t", pos)) {
        text.replace(pos, 2, "\t \t");
    }
    // Empty last cells: every tab directly before a line feed, from the start.
    for (std::size_t pos = text.find("\t\n"); pos != std::string::npos; pos = text.find("\t\n", pos + 3)) {
        text.replace(pos, 2, "\t \n");
    }
    text += '\n';
    // Blank lines: search again from the replacement itself.
    for (std::size_t pos = text.find("\n\n"); pos != std::string::npos; pos = text.find("\n\n", pos)) {
        text.replace(pos, 2, "\n");
    }
    return text;
}

std::string visible(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

TEST(plateTable, NormalizeGivesTheDocumentedText) {
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"", "\n"},
        {"1,65\t2,5", "1.65\t2.5\n"},                       // decimal comma
        {"Cycle\tActin Skin_1\n", "Cycle\tActinSkin_1\n"},  // spaces go, also inside names
        {"a\t\tb", "a\t \tb\n"},                            // one empty cell between tabs
        {"a\t\t\t\tb", "a\t \t \t \tb\n"},                  // a run of 4 tabs gets 3 markers
        {"a\tb\t\n", "a\tb\t \n"},                          // tab before the line end
        {"a\t\t\n", "a\t \t \n"},                           // both rules on one run
        {"a\n\n\nb\n\n", "a\nb\n"},                         // blank lines collapse
        {"a\tb", "a\tb\n"},                                 // exactly one final line feed
        {"a\tb\n\n\n\n", "a\tb\n"},
        {"\na\tb\n", "\na\tb\n"},  // a leading line feed keeps an empty first line
        {"\n\n\na\tb", "\na\tb\n"},
        {" \t \t ", "\t \t \n"},  // a cell of spaces is an empty cell
        {"a\tb\t", "a\tb\t \n"},  // tab at the very end of the text
        {"a\r\n", "a\r\n"},       // a carriage return is left to the file reader
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(visible(c.input));
        EXPECT_EQ(zentrimo::normalizePlateText(c.input), c.expected);
        EXPECT_EQ(literalNormalize(c.input), c.expected);  // the reference agrees with the hand-written text
    }
}

TEST(plateTable, NormalizeMatchesTheStepByStepRewriteOnTrickyInputs) {
    const std::vector<std::string> inputs = {
        // clang-format off
        "\t", "\t\t", "\t\t\t", "\n", "\n\n", "\t\n", "\n\t", "\t\n\t\n", "\t\n\n\t\n\n", "\n\t\t\n",
        " ", "  \n  ", ",", ",,\t,,", "a \t\tb", "a\t \tb", "a\t\t \n", "\t \t \t", "a\t\n\n\n\tb\t",
        "Cycle\tA\t\tB\n1\t2\t\t4\t\n\n2,5\t3 ,5\t\t\n", "\n\n\t\t\n\n", "x\t\t\t\n\t\t\t\n",
        "a\tb\r\n1\t\r\n", "\t\t\ta", "a\t\t\t", std::string("a\0b\t\t", 6),
    };
    // clang-format on
    for (const std::string& input : inputs) {
        SCOPED_TRACE(visible(input));
        EXPECT_EQ(zentrimo::normalizePlateText(input), literalNormalize(input));
    }
}

TEST(plateTable, NormalizeMatchesTheStepByStepRewriteOnRandomText) {
    // Strings made of the characters the rules act on, plus two plain ones.
    const char alphabet[] = {'\t', '\n', ' ', ',', 'a', '1', '\r'};
    std::mt19937 random(20240611u);  // fixed seed: the same strings on every run
    for (int trial = 0; trial < 3000; ++trial) {
        const std::size_t length = random() % 48;
        std::string input;
        for (std::size_t i = 0; i < length; ++i) input += alphabet[random() % sizeof alphabet];
        SCOPED_TRACE(visible(input));
        ASSERT_EQ(zentrimo::normalizePlateText(input), literalNormalize(input));
    }
}

TEST(plateTable, NormalizedTextKeepsItsPromises) {
    // After normalisation: one final line feed, no empty line but possibly the
    // first, and every space an empty-cell marker right after a tab.
    std::mt19937 random(7u);
    const char alphabet[] = {'\t', '\n', ' ', 'x'};
    for (int trial = 0; trial < 1000; ++trial) {
        std::string input;
        const std::size_t length = random() % 30;
        for (std::size_t i = 0; i < length; ++i) input += alphabet[random() % sizeof alphabet];
        const std::string text = zentrimo::normalizePlateText(input);
        SCOPED_TRACE(visible(input) + " -> " + visible(text));
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(text.back(), '\n');
        ASSERT_EQ(text.find("\n\n"), std::string::npos);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != ' ') continue;
            ASSERT_GT(i, 0u);
            ASSERT_EQ(text[i - 1], '\t');
            ASSERT_TRUE(i + 1 < text.size() && (text[i + 1] == '\t' || text[i + 1] == '\n'));
        }
    }
}

struct ParseCase {
    const char* name;
    const char* text;  // raw plate text, normalised before parsing
    bool headerMissing;
    PlateTable table;  // as parsed
    std::vector<std::string> warnings;
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c) { return out << c.name; }

class plateTableParse : public testing::TestWithParam<ParseCase> {};

TEST_P(plateTableParse, CutsRowsAndWarns) {
    const ParseCase& c = GetParam();
    std::vector<std::string> warnings{"earlier warning\n"};  // the parser appends
    const zentrimo::PlateParse parse = zentrimo::parsePlateText(zentrimo::normalizePlateText(c.text), warnings);

    std::vector<std::string> expectedWarnings{"earlier warning\n"};
    expectedWarnings.insert(expectedWarnings.end(), c.warnings.begin(), c.warnings.end());
    EXPECT_EQ(warnings, expectedWarnings);
    EXPECT_EQ(parse.warned, !c.warnings.empty());
    EXPECT_EQ(parse.headerMissing, c.headerMissing);
    if (c.headerMissing) return;

    EXPECT_EQ(parse.table, c.table);
    // Columns without a name are left out already.
    PlateTable table = parse.table;
    zentrimo::removeEmptyColumns(table);
    EXPECT_EQ(table, c.table);
}

std::string missing(int row, int col) {
    return "Row#" + std::to_string(row) + ",Col#" + std::to_string(col) + ", Data might missing!\n";
}
std::string surplus(int row) { return "Row#" + std::to_string(row) + ", Too much Data found!\n"; }

// The empty-cell marker, one space.
const std::string E = " ";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    plateTable, plateTableParse,
    testing::Values(
        ParseCase{"CleanTable", "Cycle\tA\tB\n1\t5\t6\n2\t7\t8\n", false,
                  {{"Cycle", "A", "B"}, {"1", "5", "6"}, {"2", "7", "8"}}, {}},
        ParseCase{"HeaderOnly", "Cycle\tA\n", false, {{"Cycle", "A"}}, {}},
        ParseCase{"DecimalCommaAndSpaces", "Cycle\tActin Skin_1\n1,65\t 5,5 \n", false,
                  {{"Cycle", "ActinSkin_1"}, {"1.65", "5.5"}}, {}},
        ParseCase{"EmptyMiddleCellIsKept", "Cycle\tA\tB\n1\t\t3\n", false,
                  {{"Cycle", "A", "B"}, {"1", E, "3"}}, {missing(2, 2)}},
        ParseCase{"CellOfSpacesIsEmpty", "Cycle\tA\tB\n1\t   \t3\n", false,
                  {{"Cycle", "A", "B"}, {"1", E, "3"}}, {missing(2, 2)}},
        ParseCase{"EmptyLastCell", "Cycle\tA\tB\n1\t5\t\n", false,
                  {{"Cycle", "A", "B"}, {"1", "5", E}}, {missing(2, 3)}},
        ParseCase{"ShortRowNamesItsFirstMissingColumnAndIsPadded", "Cycle\tA\tB\tC\n1\t5\n", false,
                  {{"Cycle", "A", "B", "C"}, {"1", "5", E, E}}, {missing(2, 3)}},
        ParseCase{"RowOneCellLong", "Cycle\tA\tB\n1\t5\t6\t7\n", false,
                  {{"Cycle", "A", "B"}, {"1", "5", "6"}}, {surplus(2)}},
        ParseCase{"RowSeveralCellsLongWarnsOnce", "Cycle\tA\tB\n1\t5\t6\t7\t\t9\t10\n", false,
                  {{"Cycle", "A", "B"}, {"1", "5", "6"}}, {surplus(2)}},
        ParseCase{"EmptySurplusCellWarnsTwice", "Cycle\tA\tB\n1\t5\t6\t\t8\n", false,
                  {{"Cycle", "A", "B"}, {"1", "5", "6"}}, {missing(2, 4), surplus(2)}},
        ParseCase{"TrailingTabMakesARowLong", "Cycle\tA\n1\t5\t\n", false,
                  {{"Cycle", "A"}, {"1", "5"}}, {missing(2, 3), surplus(2)}},
        // Skipped lines (blank, no tab, first character a tab) take no row number.
        ParseCase{"SkippedLinesTakeNoRowNumber", "Cycle\tA\tB\n\nnote\n\t9\t9\n1\t\t3\n\n\n2\t5\n", false,
                  {{"Cycle", "A", "B"}, {"1", E, "3"}, {"2", "5", E}}, {missing(2, 2), missing(3, 3)}},
        // A column without a name is left out, but its cells are counted
        // and warned of at their place.
        ParseCase{"HeaderEmptyMiddleCellRemovesItsColumn", "cycle\tA\t\tB\n1\t2\t3\t4\n2\t5\t\t7\n", false,
                  {{"cycle", "A", "B"}, {"1", "2", "4"}, {"2", "5", "7"}}, {missing(1, 3), missing(3, 3)}},
        ParseCase{"TwoAdjacentEmptyHeaderCellsRemoveBoth", "cycle\tA\t\t\tB\n1\t2\t3\t4\t5\n", false,
                  {{"cycle", "A", "B"}, {"1", "2", "5"}}, {missing(1, 3), missing(1, 4)}},
        ParseCase{"ManyUnnamedColumnsBeforeTheLastName", "cycle\tA\t\t\t\t\t\tB\n1\t2\n1\t2\t\t\t\t\t\t3\t4\n", false,
                  {{"cycle", "A", "B"}, {"1", "2", E}, {"1", "2", "3"}},
                  {missing(1, 3), missing(1, 4), missing(1, 5), missing(1, 6), missing(1, 7), missing(2, 3),
                   missing(3, 3), missing(3, 4), missing(3, 5), missing(3, 6), missing(3, 7), surplus(3)}},
        // An empty last header cell names no sample: it goes with the empty
        // cells right before it, and data rows are held to the kept count.
        ParseCase{"HeaderEmptyLastCell", "cycle\tA\tB\t\n1\t2\t3\n2\t5\t6\t7\n", false,
                  {{"cycle", "A", "B"}, {"1", "2", "3"}, {"2", "5", "6"}}, {missing(1, 4), surplus(3)}},
        ParseCase{"HeaderEmptyLastCellTakesEmptyCellsBeforeIt", "cycle\tA\t\t\t\n1\t2\n1\t2\t3\n", false,
                  {{"cycle", "A"}, {"1", "2"}, {"1", "2"}}, {missing(1, 3), missing(1, 4), missing(1, 5), surplus(3)}},
        ParseCase{"HeaderEmptyLastCellKeepsEmptyCellsBeforeAName", "cycle\t\tA\t\n1\t2\t3\n", false,
                  {{"cycle", "A"}, {"1", "3"}}, {missing(1, 2), missing(1, 4)}},
        ParseCase{"HeaderWithoutTab", "Cycle\n1\t2\n", true, {}, {}},
        ParseCase{"HeaderBeginningWithTab", "\tA\tB\n1\t2\t3\n", true, {}, {}},
        ParseCase{"TextBeginningWithEmptyLine", "\nCycle\tA\n1\t2\n", true, {}, {}},
        ParseCase{"EmptyText", "", true, {}, {}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(plateTable, EmptyCellMarkerIsOneSpace) {
    EXPECT_EQ(zentrimo::kEmptyCell, " ");
    EXPECT_TRUE(zentrimo::isEmptyCell(" "));
    EXPECT_FALSE(zentrimo::isEmptyCell("1"));
}

TEST(plateTable, RemovesEveryColumnWithAnEmptyHeaderCell) {
    // Columns 2, 3 and 5 are unnamed; the one right after a removed column is
    // examined too.
    PlateTable table{{"c", E, E, "A", E, "B"}, {"1", "x", "y", "2", "z", "3"}, {"2", E, E, "4", E, "5"}};
    zentrimo::removeEmptyColumns(table);
    EXPECT_EQ(table, (PlateTable{{"c", "A", "B"}, {"1", "2", "3"}, {"2", "4", "5"}}));
}

// ---------------------------------------------------------------------------
// Reading cells that are not numbers

struct WithoutNumberCase {
    const char* name;
    const char* text;  // raw plate text
    bool byRow;
    std::size_t firstLine;
    std::size_t count;
    std::vector<std::string> named;
};

std::ostream& operator<<(std::ostream& out, const WithoutNumberCase& c) { return out << c.name; }

class plateTableWithoutNumber : public testing::TestWithParam<WithoutNumberCase> {};

TEST_P(plateTableWithoutNumber, NamesTheReadingCellsInTheWarningsTerms) {
    const WithoutNumberCase& c = GetParam();
    std::vector<std::string> warnings;
    zentrimo::PlateParse parse = zentrimo::parsePlateText(zentrimo::normalizePlateText(c.text), warnings);
    const PlateTable before = parse.table;

    const zentrimo::CellsWithoutNumber kept = zentrimo::findCellsWithoutNumber(parse, c.byRow, c.firstLine, false);
    EXPECT_EQ(kept.count, c.count);
    EXPECT_EQ(kept.named, c.named);
    EXPECT_EQ(parse.table, before);

    // Marked missing: the same cells, each now the empty-cell marker, and
    // nothing else changed; a second search finds none.
    const zentrimo::CellsWithoutNumber marked = zentrimo::findCellsWithoutNumber(parse, c.byRow, c.firstLine, true);
    EXPECT_EQ(marked.count, c.count);
    EXPECT_EQ(marked.named, c.named);
    std::size_t changed = 0;
    for (std::size_t row = 0; row < before.size(); ++row) {
        for (std::size_t col = 0; col < before[row].size(); ++col) {
            if (parse.table[row][col] == before[row][col]) continue;
            EXPECT_EQ(parse.table[row][col], zentrimo::kEmptyCell);
            ++changed;
        }
    }
    EXPECT_EQ(changed, c.count);
    EXPECT_EQ(zentrimo::findCellsWithoutNumber(parse, c.byRow, c.firstLine, false).count, 0u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    plateTable, plateTableWithoutNumber,
    testing::Values(
        // Numbers that read as 0 or carry text after them stay numbers;
        // empty cells are warned of by the parser already.
        WithoutNumberCase{"OnlyNumbers", "Cycle\tA\tB\n1\t-0\t+5\n2\t1e3\t2.5abc\n3\t.5\t\n4\t1,5\t0x1A\n", false, 1, 0, {}},
        WithoutNumberCase{"ByColumn", "Cycle\tA\tB\n1\tUndetermined\t6\n2\t7\tN/A\n3\t-\t\n", false, 1, 3,
                          {"Row#2,Col#2", "Row#3,Col#3", "Row#4,Col#2"}},
        // Cycles and names are not readings; a column without a name is
        // counted in the numbers but not searched.
        WithoutNumberCase{"CycleCellsAndUnnamedColumnsAreNotReadings", "Cycle\tA\t\tB\nx\t1\tabc\tnan\n", false, 1, 1,
                          {"Row#2,Col#4"}},
        WithoutNumberCase{"LinesBeforeTheFirstDataLineAreNotRead", "Cycle\tA\nunit\tRFU\n1\tinf\n", false, 2, 1,
                          {"Row#3,Col#2"}},
        WithoutNumberCase{"ByRow", "Name\t1\t2\t3\nA\tRFU\t5\t?\nB\t-\t6\t7\n", true, 1, 3,
                          {"Row#2,Col#2", "Row#2,Col#4", "Row#3,Col#2"}},
        WithoutNumberCase{"ByRowFromTheSecondDataColumn", "Name\t1\t2\t3\nA\tRFU\t5\t?\nB\t-\t6\t7\n", true, 2, 1,
                          {"Row#2,Col#4"}},
        WithoutNumberCase{"FiveNamedTheRestCounted", "C\tA\tB\n1\ta\tb\n2\tc\td\n3\te\tf\n4\tg\t1\n", false, 1, 7,
                          {"Row#2,Col#2", "Row#2,Col#3", "Row#3,Col#2", "Row#3,Col#3", "Row#4,Col#2"}}),
    [](const testing::TestParamInfo<WithoutNumberCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(plateTable, CellsWithoutNumberAreNamedInOneLine) {
    zentrimo::CellsWithoutNumber cells;
    EXPECT_EQ(zentrimo::cellsWithoutNumberText(cells, "missing"), "");
    cells.count = 1;
    cells.named = {"Row#3,Col#2"};
    EXPECT_EQ(zentrimo::cellsWithoutNumberText(cells, "missing"),
              "1 cell is not a number, read as missing: Row#3,Col#2");
    cells.count = 2;
    cells.named.push_back("Row#4,Col#2");
    EXPECT_EQ(zentrimo::cellsWithoutNumberText(cells, "0"),
              "2 cells are not numbers, read as 0: Row#3,Col#2; Row#4,Col#2");
    cells.count = 9;
    EXPECT_EQ(zentrimo::cellsWithoutNumberText(cells, "0"),
              "9 cells are not numbers, read as 0: Row#3,Col#2; Row#4,Col#2; and 7 more");
}

}  // namespace
