// The RDML reader on documents and archives written in the test: samples,
// names, wells and types from every version's forms, the selection, and one
// exact message for each kind of unusable file.
#include "input/rdmlReader.h"

#include "readerRun.h"
#include "support/files.h"
#include "zipBuilder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

using zentrimo::InstrumentPlate;
using zentrimo::InstrumentSelection;

// One reaction of a run: its id, sample and the inner XML of its data.
std::string react(const std::string& id, const std::string& sample, const std::string& data) {
    return "<react id=\"" + id + "\"><sample id=\"" + sample + "\"/>" + data + "</react>";
}

// Data for one target with readings at cycles 1, 2, 3 ... unless given.
std::string data(const std::string& target, const std::vector<std::pair<std::string, std::string>>& points) {
    std::string text = "<data><tar id=\"" + target + "\"/>";
    for (const auto& p : points) text += "<adp><cyc>" + p.first + "</cyc><fluor>" + p.second + "</fluor></adp>";
    return text + "</data>";
}

std::string curve(const std::string& target) { return data(target, {{"1", "0.5"}, {"2", "0.75"}, {"3", "1.5"}}); }

std::string document(const std::string& runBody, const std::string& version = "1.3") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rdml version=\"" + version +
           "\" xmlns=\"http://www.rdml.org\">"
           "<sample id=\"s1\"><type>std</type></sample><sample id=\"s 2_x\"><type>ntc</type></sample>"
           "<target id=\"GAPDH\"><type>toi</type><dyeId id=\"FAM\"/></target>"
           "<target id=\"ACTB\"><type>ref</type><dyeId id=\"HEX\"/></target>"
           "<experiment id=\"e1\"><run id=\"r1\">"
           "<pcrFormat><rows>8</rows><columns>12</columns><rowLabel>ABC</rowLabel><columnLabel>123</columnLabel>"
           "</pcrFormat>" +
           runBody + "</run></experiment></rdml>\n";
}

using zentrimo::test::Read;

Read read(const std::string& bytes, const InstrumentSelection& selection = {}) {
    return zentrimo::test::readerRun(
        [&](InstrumentPlate& plate) { return zentrimo::readRdml(bytes, selection, plate); });
}

TEST(rdmlReader, eachDataElementBecomesANamedSampleWithWellAndType) {
    const Read r = read(document(react("1", "s1", curve("GAPDH") + curve("ACTB")) + react("13", "s1", curve("GAPDH")) +
                                 react("96", "s 2_x", curve("GAPDH"))));
    ASSERT_EQ(r.status, 0) << r.problem;
    ASSERT_EQ(r.plate.samples.size(), 4u);
    struct Expected {
        const char* name;
        const char* well;
        const char* type;
        const char* dye;
    };
    // Reaction 13 of a 12-column plate is B1, reaction 96 is H12; the
    // replicate counts reactions with the same target and sample.
    const Expected expected[] = {{"GAPDH_s1_1", "A1", "std", "FAM"},
                                 {"ACTB_s1_1", "A1", "std", "HEX"},
                                 {"GAPDH_s1_2", "B1", "std", "FAM"},
                                 {"GAPDH_s-2-x_1", "H12", "ntc", "FAM"}};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(r.plate.samples[k].name, expected[k].name);
        EXPECT_EQ(r.plate.samples[k].well, expected[k].well);
        EXPECT_EQ(r.plate.samples[k].sampleType, expected[k].type);
        EXPECT_EQ(r.plate.samples[k].dye, expected[k].dye);
    }
    EXPECT_EQ(r.plate.samples[0].cycles, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(r.plate.samples[0].readings, (std::vector<double>{0.5, 0.75, 1.5}));
    EXPECT_EQ(zentrimo::contentsSummary(r.plate),
              "RDML 1.3: 1 experiment (e1), 1 run (r1), 3 reactions, 2 targets (GAPDH, ACTB); 4 curves selected");
}

// The run's plate format travels with each sample, with the reaction's row
// and column, counted along the rows, whatever labels the format gives them.
TEST(rdmlReader, eachSampleKnowsItsRunsGridAndItsPlaceInIt) {
    struct Case {
        const char* reaction;
        const char* well;
        int row;  // -1: no place in the grid
        int column;
    };
    const std::string runBody = react("1", "s1", curve("GAPDH")) + react("13", "s1", curve("GAPDH")) +
                                react("96", "s1", curve("GAPDH")) + react("97", "s1", curve("GAPDH")) +
                                react("B2", "s1", curve("GAPDH"));
    const Case plate96[] = {
        {"1", "A1", 0, 0}, {"13", "B1", 1, 0}, {"96", "H12", 7, 11}, {"97", "97", -1, -1}, {"B2", "B2", -1, -1}};
    const Read r = read(document(runBody));
    ASSERT_EQ(r.status, 0) << r.problem;
    ASSERT_EQ(r.plate.samples.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(plate96[k].reaction);
        const zentrimo::InstrumentSample& s = r.plate.samples[k];
        EXPECT_EQ(s.plateRows, 8);
        EXPECT_EQ(s.plateColumns, 12);
        EXPECT_EQ(s.well, plate96[k].well);
        EXPECT_EQ(s.wellRow, plate96[k].row);
        EXPECT_EQ(s.wellColumn, plate96[k].column);
        EXPECT_EQ(s.onGrid(), plate96[k].row >= 0);
    }

    // Rows numbered and columns lettered: reaction 13 of 12 columns is still
    // the second row's first well, named "2A".
    std::string swapped = document(runBody);
    const std::string labels = "<rowLabel>ABC</rowLabel><columnLabel>123</columnLabel>";
    swapped.replace(swapped.find(labels), labels.size(), "<rowLabel>123</rowLabel><columnLabel>ABC</columnLabel>");
    const Read numbered = read(swapped);
    ASSERT_EQ(numbered.status, 0) << numbered.problem;
    EXPECT_EQ(numbered.plate.samples[1].well, "2A");
    EXPECT_EQ(numbered.plate.samples[1].wellRow, 1);
    EXPECT_EQ(numbered.plate.samples[1].wellColumn, 0);

    // A free-format run, or a format without its numbers, has no grid.
    for (const char* other :
         {"<pcrFormat>free format</pcrFormat>", "<pcrFormat><rows>8</rows><columns>x</columns></pcrFormat>"}) {
        SCOPED_TRACE(other);
        std::string free = document(runBody);
        const std::size_t start = free.find("<pcrFormat>");
        const std::size_t end = free.find("</pcrFormat>") + std::string("</pcrFormat>").size();
        free.replace(start, end - start, other);
        const Read none = read(free);
        ASSERT_EQ(none.status, 0) << none.problem;
        for (const zentrimo::InstrumentSample& s : none.plate.samples) {
            EXPECT_EQ(s.plateRows, 0);
            EXPECT_EQ(s.plateColumns, 0);
            EXPECT_EQ(s.wellRow, -1);
            EXPECT_EQ(s.wellColumn, -1);
            EXPECT_FALSE(s.onGrid());
        }
        EXPECT_EQ(none.plate.samples[0].well, "1");
        EXPECT_EQ(none.plate.samples[4].well, "B2");
    }
}

// Real exports (tests/data/rdml): two 96-well plates, a 384-well one, and a
// free-format run that names its wells.
TEST(rdmlReader, realExportsGiveTheirGrids) {
    const struct {
        const char* file;
        int rows;
        int columns;
    } cases[] = {{"rdml/BioRad_qPCR_melt.rdml", 8, 12},
                 {"rdml/lc96_bACTXY.rdml", 8, 12},
                 {"rdml/data_vermeulen_std_150000_150000.rdml", 16, 24},
                 {"rdml/stepone_std.rdml", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Read r = read(zentrimo::test::readFile(zentrimo::test::dataPath(c.file)));
        ASSERT_EQ(r.status, 0) << r.problem;
        ASSERT_FALSE(r.plate.samples.empty());
        for (const zentrimo::InstrumentSample& s : r.plate.samples) {
            ASSERT_EQ(s.plateRows, c.rows) << s.well;
            ASSERT_EQ(s.plateColumns, c.columns) << s.well;
            ASSERT_EQ(s.onGrid(), c.rows > 0) << s.well;
            // The label the well has is the place it is drawn at.
            if (c.rows > 0) {
                ASSERT_EQ(s.well,
                          std::string(1, static_cast<char>('A' + s.wellRow)) + std::to_string(s.wellColumn + 1));
            }
        }
    }
}

TEST(rdmlReader, version10FormsAndPrefixedElementsAreRead) {
    // RDML 1.0 writes the dye as element text and a free-format run names its
    // wells in the reaction id; some writers prefix every element.
    const std::string doc =
        "<rdml:rdml xmlns:rdml=\"http://www.rdml.org\" version=\"1.0\">"
        "<rdml:sample id=\"NTC\"><rdml:type>ntc</rdml:type></rdml:sample>"
        "<rdml:target id=\"RNase P\"><rdml:dyeId>FAM</rdml:dyeId></rdml:target>"
        "<rdml:experiment id=\"x\"><rdml:run id=\"Run001\"><rdml:pcrFormat>free format</rdml:pcrFormat>"
        "<rdml:react id=\"C7\"><rdml:sample id=\"NTC\"/><rdml:data><rdml:tar id=\"RNase P\"/>"
        "<rdml:adp><rdml:cyc>1</rdml:cyc><rdml:fluor> 0.25 </rdml:fluor></rdml:adp>"
        "<rdml:adp><rdml:cyc>2</rdml:cyc><rdml:fluor>1e-1</rdml:fluor></rdml:adp>"
        "</rdml:data></rdml:react></rdml:run></rdml:experiment></rdml:rdml>";
    const Read r = read(doc, InstrumentSelection{"", "", "", "FAM"});
    ASSERT_EQ(r.status, 0) << r.problem;
    ASSERT_EQ(r.plate.samples.size(), 1u);
    EXPECT_EQ(r.plate.samples[0].name, "RNase-P_NTC_1");
    EXPECT_EQ(r.plate.samples[0].well, "C7");
    EXPECT_EQ(r.plate.samples[0].sampleType, "ntc");
    EXPECT_EQ(r.plate.samples[0].readings, (std::vector<double>{0.25, 0.1}));
}

TEST(rdmlReader, theArchiveGivesWhatTheBareDocumentGives) {
    const std::string doc = document(react("1", "s1", curve("GAPDH")) + react("2", "s1", curve("ACTB")));
    const Read bare = read(doc);
    ASSERT_EQ(bare.status, 0) << bare.problem;
    const std::string plate = zentrimo::plateText(bare.plate.samples);
    struct Case {
        const char* what;
        zentrimo::test::Members members;
    };
    // rdml_data.xml wins over other XML members; without it the only XML
    // member is read, whatever its name.
    const Case cases[] = {
        {"rdml_data.xml among others", {{"manifest.xml", "<m/>"}, {"rdml_data.xml", doc}, {"app.bin", "x"}}},
        {"the only XML member", {{"notes.txt", "n"}, {"Export 2014.XML", doc}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read zipped = read(zentrimo::test::zipOf(c.members));
        ASSERT_EQ(zipped.status, 0) << zipped.problem;
        EXPECT_EQ(zentrimo::plateText(zipped.plate.samples), plate);
    }
}

TEST(rdmlReader, selectionTakesOnlyTheNamedCurves) {
    const std::string doc =
        document(react("1", "s1", curve("GAPDH") + curve("ACTB")) + react("2", "s1", curve("ACTB")));
    struct Case {
        InstrumentSelection selection;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{"", "", "ACTB", ""}, {"ACTB_s1_1", "ACTB_s1_2"}},
        {{"", "", "", "FAM"}, {"GAPDH_s1_1"}},
        {{"e1", "r1", "GAPDH", "FAM"}, {"GAPDH_s1_1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.front());
        const Read r = read(doc, c.selection);
        ASSERT_EQ(r.status, 0) << r.problem;
        std::vector<std::string> names;
        for (const auto& s : r.plate.samples) names.push_back(s.name);
        EXPECT_EQ(names, c.names);
    }
}

// A selection that takes nothing names what the file has to select by: only
// curves that could be analysed count (a reaction of an undeclared sample, a
// declared target without points and an undeclared target are not offered).
TEST(rdmlReader, aSelectionThatTakesNothingListsWhatTheFileHas) {
    const std::string doc =
        document(react("1", "s1", curve("GAPDH") + curve("ACTB")) + react("2", "ghost", curve("ACTB")) +
                 react("3", "s1", "<data><tar id=\"ACTB\"/></data>" + curve("MYCN")));
    const struct {
        InstrumentSelection selection;
        const char* problem;
    } cases[] = {
        {{"", "r9", "GAPDH", ""}, "no curve matches --run 'r9' --target 'GAPDH'; the file has run 'r1'"},
        {{"", "", "bACT", ""}, "no curve matches --target 'bACT'; the file has targets 'GAPDH', 'ACTB'"},
        {{"", "", "MYCN", ""}, "no curve matches --target 'MYCN'; the file has targets 'GAPDH', 'ACTB'"},
        {{"", "", "ACTB", "FAM"},
         "no curve matches --target 'ACTB' --dye 'FAM'; with --target 'ACTB' the file has dye 'HEX'"},
        {{"x", "", "", ""}, "no curve matches --experiment 'x'; the file has experiment 'e1'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        const Read r = read(doc, c.selection);
        EXPECT_EQ(r.status, zentrimo::kUnreadableInstrumentData);
        EXPECT_EQ(r.problem, c.problem);
        EXPECT_TRUE(r.plate.samples.empty());
        EXPECT_TRUE(r.plate.warnings.empty());
    }
}

// Every unusable file: its status, its exact message, and no samples.
struct BadCase {
    const char* what;
    std::string bytes;
    std::string problem;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

class rdmlReaderBad : public testing::TestWithParam<BadCase> {};

TEST_P(rdmlReaderBad, isRefusedWithItsMessage) {
    const Read r = read(GetParam().bytes);
    EXPECT_EQ(r.status, zentrimo::kUnreadableInstrumentData);
    EXPECT_EQ(r.problem, GetParam().problem);
    EXPECT_TRUE(r.plate.samples.empty());
}

std::string truncated(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }

const std::string kGood = document(react("1", "s1", curve("GAPDH")));

INSTANTIATE_TEST_SUITE_P(
    rdmlReader, rdmlReaderBad,
    testing::Values(
        // Files that are something else altogether: no RDML document in
        // them, whatever the parser would say of them as XML.
        BadCase{"zip without XML", zentrimo::test::zipOf({{"readme.txt", "hello"}}),
                "not an RDML file (zip archive holds no XML document)"},
        BadCase{"two XML members, neither rdml_data.xml", zentrimo::test::zipOf({{"a.xml", kGood}, {"b.xml", kGood}}),
                "not an RDML file (zip archive holds several XML documents and none is named rdml_data.xml)"},
        BadCase{"zip whose XML is not RDML", zentrimo::test::zipOf({{"content.xml", "<office><body/></office>"}}),
                "not an RDML file (XML root element 'office')"},
        BadCase{"XML that is not RDML", "<?xml version=\"1.0\"?><html><body/></html>",
                "not an RDML file (XML root element 'html')"},
        BadCase{"unclosed XML that is not RDML", "<?xml version=\"1.0\"?>\n<!-- page -->\n<html><body><p>",
                "not an RDML file (XML root element 'html')"},
        BadCase{"text", "Cycle\tA\n1\t0.5\nnot XML at all\n", "not an RDML file (no XML document)"},
        BadCase{"binary bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not an RDML file (no XML document)"},
        BadCase{"markup without an element", "<<<>>>", "not an RDML file (no XML document)"},
        BadCase{"declaration and comment only", "<?xml version=\"1.0\"?><!-- nothing -->",
                "not an RDML file (no XML document)"},
        BadCase{"empty", "", "not an RDML file (empty)"},
        // An RDML document damaged after its root element began: where the
        // parser found the damage, also for a prefixed root and for a file
        // cut off inside the root's name.
        BadCase{"truncated archive", truncated(zentrimo::test::zipOf({{"rdml_data.xml", kGood}})),
                "zip archive is truncated or damaged"},
        BadCase{"archive header only", std::string("PK\x03\x04", 4), "zip archive is truncated or damaged"},
        BadCase{"unclosed XML", "<rdml version=\"1.3\"><experiment>",
                "not well-formed XML: Start-end tags mismatch at byte 31"},
        BadCase{"RDML with a bad attribute later",
                "<rdml:rdml xmlns:rdml=\"x\" version=\"1.3\"><sample id=s/></rdml:rdml>",
                "not well-formed XML: Error parsing element attribute at byte 51"},
        BadCase{"cut off in the root's name", "<?xml version=\"1.0\"?><rdm",
                "not well-formed XML: Error parsing start element tag at byte 24"},
        // Only wells that would be skipped: no usable curve at all, and the
        // warnings on the way are not listed.
        BadCase{"only a reaction without data", document(react("5", "s1", "")), "no reaction with amplification data"},
        BadCase{"only data without amplification points", document(react("5", "s1", data("GAPDH", {}))),
                "no reaction with amplification data"},
        BadCase{"only undeclared targets and samples",
                document(react("5", "s1", curve("NEW")) + react("6", "s9", curve("GAPDH"))),
                "no reaction with amplification data"},
        BadCase{"cycles out of order", document(react("5", "s1", data("GAPDH", {{"1", "1"}, {"3", "2"}, {"2", "3"}}))),
                "run 'r1', reaction '5', target 'GAPDH': cycles out of order (cycle 2 after cycle 3)"},
        BadCase{"a cycle repeated", document(react("5", "s1", data("GAPDH", {{"1", "1"}, {"1", "2"}}))),
                "run 'r1', reaction '5', target 'GAPDH': cycles out of order (cycle 1 after cycle 1)"},
        BadCase{"fluorescence not a number", document(react("5", "s1", data("GAPDH", {{"1", "1"}, {"2", "12a"}}))),
                "run 'r1', reaction '5', target 'GAPDH': fluorescence '12a' at cycle 2 is not a number"},
        BadCase{"fluorescence NaN", document(react("5", "s1", data("GAPDH", {{"1", "NaN"}}))),
                "run 'r1', reaction '5', target 'GAPDH': fluorescence 'NaN' at cycle 1 is not a number"},
        BadCase{"empty fluorescence", document(react("5", "s1", data("GAPDH", {{"1", ""}}))),
                "run 'r1', reaction '5', target 'GAPDH': fluorescence '' at cycle 1 is not a number"},
        BadCase{"data without target",
                document(react("5", "s1", "<data><adp><cyc>1</cyc><fluor>1</fluor></adp></data>")),
                "run 'r1', reaction '5' has data without a target"},
        BadCase{"no reactions", document(""), "no reaction with amplification data"}),
    [](const testing::TestParamInfo<BadCase>& info) {
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(rdmlReader, versionsUpTo14AreReadLater1xAsIs14WithAWarningOthersRefused) {
    struct Case {
        const char* version;
        bool read;
        const char* warningOrProblem;  // "" for none
    };
    const Case cases[] = {
        {"1.0", true, ""},
        {"1.1", true, ""},
        {"1.2", true, ""},
        {"1.3", true, ""},
        {"1.4", true, ""},
        {"1.5", true, "RDML version '1.5' is newer than 1.4 and is read as 1.4"},
        {"1.10", true, "RDML version '1.10' is newer than 1.4 and is read as 1.4"},
        {"2.0", false, "RDML version '2.0' is not supported (1.0 to 1.4 and later 1.x are)"},
        {"1.04", false, "RDML version '1.04' is not supported (1.0 to 1.4 and later 1.x are)"},
        {"1.4.1", false, "RDML version '1.4.1' is not supported (1.0 to 1.4 and later 1.x are)"},
        {"1.", false, "RDML version '1.' is not supported (1.0 to 1.4 and later 1.x are)"},
        {"", false, "RDML version '' is not supported (1.0 to 1.4 and later 1.x are)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const Read r = read(document(react("1", "s1", curve("GAPDH")), c.version));
        if (!c.read) {
            EXPECT_EQ(r.status, zentrimo::kUnreadableInstrumentData);
            EXPECT_EQ(r.problem, c.warningOrProblem);
            EXPECT_TRUE(r.plate.warnings.empty());
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.problem;
        ASSERT_EQ(r.plate.samples.size(), 1u);
        EXPECT_EQ(r.plate.found.format, std::string("RDML ") + c.version);
        const std::vector<std::string> warnings =
            *c.warningOrProblem == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.warningOrProblem};
        // ACTB is declared but has no curve in this document.
        std::vector<std::string> expected = warnings;
        expected.push_back("target 'ACTB' has no curve in the file");
        EXPECT_EQ(r.plate.warnings, expected);
    }
}

TEST(rdmlReader, curvesThatCannotBeAnalysedAreSkippedWithOneWarningEach) {
    const std::string doc =
        document(react("1", "s1", curve("GAPDH") + data("ACTB", {})) +                // a well without readings
                 react("2", "s1", "") +                                               // a reaction without data
                 react("3", "s1", curve("NEW")) + react("4", "s9", curve("GAPDH")) +  // undeclared target, sample
                 react("5", "", curve("GAPDH")) + react("13", "s 2_x", curve("GAPDH")));
    const Read r = read(doc);
    ASSERT_EQ(r.status, 0) << r.problem;
    std::vector<std::string> names;
    std::vector<std::string> wells;
    for (const auto& s : r.plate.samples) {
        names.push_back(s.name);
        wells.push_back(s.well);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"GAPDH_s1_1", "GAPDH_s-2-x_1"}));
    EXPECT_EQ(wells, (std::vector<std::string>{"A1", "B1"}));
    EXPECT_EQ(r.plate.warnings, (std::vector<std::string>{
                                    "run 'r1', reaction '1', target 'ACTB' has no amplification data; skipped",
                                    "run 'r1', reaction '2' has no data; skipped",
                                    "run 'r1', reaction '3', target 'NEW' is not declared; skipped",
                                    "run 'r1', reaction '4', target 'GAPDH': sample 's9' is not declared; skipped",
                                    "run 'r1', reaction '5', target 'GAPDH': sample '' is not declared; skipped",
                                    "target 'ACTB' has no curve in the file",
                                }));
    // The summary still counts every reaction and names the undeclared target.
    EXPECT_EQ(zentrimo::contentsSummary(r.plate),
              "RDML 1.3: 1 experiment (e1), 1 run (r1), 6 reactions, 3 targets (GAPDH, ACTB, NEW); 2 curves selected");
}

TEST(rdmlReader, warningsConcernOnlyTheCurvesTheSelectionTakes) {
    // ACTB has no curve and an empty well; selecting GAPDH (or its dye)
    // leaves both unmentioned, selecting ACTB's run keeps them.
    const std::string doc = document(react("1", "s1", curve("GAPDH") + data("ACTB", {})));
    for (const InstrumentSelection& selection :
         {InstrumentSelection{"", "", "GAPDH", ""}, InstrumentSelection{"", "", "", "FAM"}}) {
        const Read r = read(doc, selection);
        ASSERT_EQ(r.status, 0) << r.problem;
        EXPECT_TRUE(r.plate.warnings.empty());
    }
    const Read r = read(doc, InstrumentSelection{"e1", "r1", "", ""});
    EXPECT_EQ(r.plate.warnings,
              (std::vector<std::string>{"run 'r1', reaction '1', target 'ACTB' has no amplification data; skipped",
                                        "target 'ACTB' has no curve in the file"}));
}

TEST(rdmlReader, aDamagedCurveStillRefusesTheFileAfterSkippedOnes) {
    // Skipping is for curves that are absent; readings that are there but
    // damaged say the file is not what it claims.
    const Read r =
        read(document(react("1", "s1", data("ACTB", {})) + react("2", "s1", data("GAPDH", {{"1", "1"}, {"2", "x"}}))));
    EXPECT_EQ(r.status, zentrimo::kUnreadableInstrumentData);
    EXPECT_EQ(r.problem, "run 'r1', reaction '2', target 'GAPDH': fluorescence 'x' at cycle 2 is not a number");
    EXPECT_TRUE(r.plate.warnings.empty());
}

TEST(rdmlReader, aMemberThatExpandsBeyondTheLimitIsStopped) {
    // Two MiB of spaces deflate to a few kilobytes; with a one-MiB limit the
    // reader must stop while decompressing, whatever the archive states.
    const std::string doc = kGood + std::string(2 * 1024 * 1024, ' ');
    const std::string bytes = zentrimo::test::zipOf({{"rdml_data.xml", doc}});
    ASSERT_LT(bytes.size(), 64u * 1024);
    InstrumentPlate plate;
    zentrimo::Problem problem = zentrimo::readRdml(bytes, {}, plate, 1024 * 1024);
    EXPECT_EQ(zentrimo::problemExitStatus(problem.kind), zentrimo::kUnreadableInstrumentData);
    EXPECT_EQ(problem.text, "zip member 'rdml_data.xml' expands beyond 1 MiB");
    // The same archive within the default limit is read.
    problem = zentrimo::readRdml(bytes, {}, plate);
    EXPECT_FALSE(problem) << problem.text;
}

TEST(rdmlReader, idsWithOddCharactersStayInMessagesOnOneLine) {
    // A line feed inside an id must not split the message line.
    const Read r = read(document(react("a&#10;b", "s1", data("GAPDH", {{"x", "1"}}))));
    EXPECT_EQ(r.problem, "run 'r1', reaction 'a?b', target 'GAPDH': cycle 'x' is not a number");
}

}  // namespace
