// Results written back as RDML (--format rdml) through the built program: the
// archive holds a document the RDML 1.4 schema accepts, for every real export
// (1.0, 1.1, 1.4, RDES) and for a plate table; read again it gives the same
// result table and the same quantities, and written again the same bytes; the
// values land in the right data elements in the schema's order, replace an
// earlier analysis's values and keep everything else; a new document keeps
// the ids, roles and wells an RDES table gave; names that are no XML
// characters still make a well-formed document.
#include "input/rdmlArchive.h"
#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/sharedData.h"
#include "support/tables.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using zentrimo::test::ProcessRun;
using zentrimo::test::Scratch;

struct InputCase {
    const char* path;  // below tests/data
    int exitStatus;    // of the run, the same for every output format (2: some curves failed)
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.path; }

const InputCase kInputs[] = {
    {"rdml/stepone_std.rdml", 0},                       // RDML 1.0: plate and dyes given the 1.1 way
    {"rdml/BioRad_qPCR_melt.rdml", 2},                  // 1.1 with melting curves
    {"rdml/lc96_bACTXY.rdml", 2},                       // 1.1, several members in the archive
    {"rdml/experiment_OC_3.rdml", 2},                   // 1.4 holding an earlier analysis
    {"rdml/data_vermeulen_std_150000_150000.rdml", 0},  // 1.4, 64 runs
    {"rdml/RDES_v1_0_example_amplification.tsv", 0},    // an RDES table: a new document with its roles
    {"reps3.tsv", 0},                                   // a plate table: a new document
};

std::string documentOf(const fs::path& archive) {
    std::string document;
    const std::string bytes = zentrimo::test::readFile(archive);
    const zentrimo::Problem problem = zentrimo::unpackRdmlDocument(bytes, 1u << 30, document);
    EXPECT_FALSE(problem) << problem.text;
    return document;
}

// One cell of each line of a tidy table, by column title.
std::vector<std::string> tidyColumn(const std::string& table, const std::string& title) {
    const std::vector<std::string> lines = zentrimo::test::splitLines(table);
    const std::vector<std::string> titles = zentrimo::test::splitCells(lines.at(0));
    const std::size_t at = static_cast<std::size_t>(std::find(titles.begin(), titles.end(), title) - titles.begin());
    std::vector<std::string> cells;
    for (std::size_t k = 1; k < lines.size(); ++k) cells.push_back(zentrimo::test::splitCells(lines[k]).at(at));
    return cells;
}

class rdmlResults : public testing::TestWithParam<InputCase> {};

TEST_P(rdmlResults, archiveIsValidRdmlThatReadsBackToTheSameResults) {
    ZENTRIMO_REQUIRE_SHARED_DATA();
    const InputCase& c = GetParam();
    Scratch space;
    const std::string input = zentrimo::test::dataPath(c.path).string();
    const ProcessRun written = space.zentrimo({"-q", "--format", "rdml", "-o", "out.rdml", input});
    ASSERT_EQ(written.exitStatus, c.exitStatus) << written.err;

    zentrimo::test::writeFile(space / "rdml_data.xml", documentOf(space / "out.rdml"));
    const ProcessRun valid = space.run(
        "xmllint",
        {"--noout", "--schema", zentrimo::test::sharedPath("rdml/RDML_v1_4_CR.xsd").string(), "rdml_data.xml"});
    ASSERT_TRUE(valid.started) << "xmllint is missing: scripts/install-deps.sh installs it";
    EXPECT_EQ(valid.exitStatus, 0) << valid.err;

    // The written file analysed again: the same result table and the same
    // quantities (the export's ids and roles name and normalise them), byte
    // for byte.
    ASSERT_EQ(space.zentrimo({"-q", "-o", "first.tsv", "--quant", "first.quant.tsv", input}).exitStatus, c.exitStatus);
    ASSERT_EQ(space.zentrimo({"-q", "-o", "again.tsv", "--quant", "again.quant.tsv", "out.rdml"}).exitStatus,
              c.exitStatus);
    EXPECT_EQ(zentrimo::test::readFile(space / "again.tsv"), zentrimo::test::readFile(space / "first.tsv"));
    EXPECT_EQ(zentrimo::test::readFile(space / "again.quant.tsv"), zentrimo::test::readFile(space / "first.quant.tsv"));

    // Written again from itself: the same archive, byte for byte.
    ASSERT_EQ(space.zentrimo({"-q", "--format", "rdml", "-o", "again.rdml", "out.rdml"}).exitStatus, c.exitStatus);
    EXPECT_EQ(zentrimo::test::readFile(space / "again.rdml"), zentrimo::test::readFile(space / "out.rdml"));

    // The Cq written for each curve is its CT, as the tidy table gives it.
    ASSERT_EQ(space.zentrimo({"-q", "--format", "tidy", "-o", "first.tidy.tsv", input}).exitStatus, c.exitStatus);
    ASSERT_EQ(space.zentrimo({"-q", "--format", "tidy", "-o", "again.tidy.tsv", "out.rdml"}).exitStatus, c.exitStatus);
    EXPECT_EQ(tidyColumn(zentrimo::test::readFile(space / "again.tidy.tsv"), "instrument_cq"),
              tidyColumn(zentrimo::test::readFile(space / "first.tidy.tsv"), "ct"));
}

INSTANTIATE_TEST_SUITE_P(inputs, rdmlResults, testing::ValuesIn(kInputs));

// The round trip above covers every export of the shared folder: each is
// among the inputs, and the copy in tests/data is the same file.
TEST(rdmlResultsInputs, coverEverySharedExport) {
    ZENTRIMO_REQUIRE_SHARED_DATA();
    std::set<std::string> covered;
    for (const InputCase& c : kInputs) covered.insert(fs::path(c.path).filename().string());
    std::size_t exports = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(zentrimo::test::sharedPath("rdml"))) {
        const std::string name = entry.path().filename().string();
        const bool rdes = entry.path().extension() == ".tsv" && name.rfind("RDES_", 0) == 0;
        if (entry.path().extension() != ".rdml" && !rdes) continue;
        ++exports;
        EXPECT_EQ(covered.count(name), 1u) << name << " is not among the round-trip inputs";
        EXPECT_EQ(zentrimo::test::readFile(zentrimo::test::dataPath("rdml/" + name)),
                  zentrimo::test::readFile(entry.path()))
            << name;
    }
    EXPECT_GE(exports, 6u);
}

// The data element of one reaction of the written document.
pugi::xml_node dataOf(const pugi::xml_document& doc, const std::string& reaction) {
    const std::string path = "/rdml/experiment/run/react[@id='" + reaction + "']/data";
    return doc.select_node(path.c_str()).node();
}

std::vector<std::string> childNames(const pugi::xml_node& node) {
    std::vector<std::string> names;
    for (const pugi::xml_node& c : node.children()) {
        if (names.empty() || names.back() != c.name()) names.push_back(c.name());
    }
    return names;
}

TEST(rdmlResultsInExport, replaceAnEarlierAnalysisInSchemaOrderAndKeepTheRest) {
    Scratch space;
    const ProcessRun run = space.zentrimo(
        {"-q", "--format", "rdml", "-o", "out.rdml", zentrimo::test::dataPath("rdml/experiment_OC_3.rdml").string()});
    ASSERT_EQ(run.exitStatus, 2) << run.err;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(documentOf(space / "out.rdml").c_str()));

    // Analysed (reaction 101, qPCRa): this run's values in place of the
    // earlier ones, the earlier Ncopy and the fluorescence values kept.
    const pugi::xml_node analysed = dataOf(doc, "101");
    EXPECT_EQ(childNames(analysed), (std::vector<std::string>{"tar", "cq", "N0", "Ncopy", "ampEffMet", "ampEff",
                                                              "ampEffSE", "adp", "bgFluor", "quantFluor"}));
    EXPECT_STRNE(analysed.child_value("cq"), "27.466");
    EXPECT_NEAR(std::atof(analysed.child_value("cq")), 27.0, 2.0);
    EXPECT_EQ(std::string(analysed.child_value("ampEffMet")).rfind("Zentrimo ", 0), 0u);
    EXPECT_NEAR(std::atof(analysed.child_value("ampEff")), 1.8, 0.15);
    EXPECT_GT(std::atof(analysed.child_value("N0")), 0.0);
    EXPECT_STREQ(analysed.child_value("Ncopy"), "13960.3130");
    EXPECT_EQ(std::distance(analysed.children("adp").begin(), analysed.children("adp").end()), 45);

    // Not analysed (reaction 1, MYH6 without amplification): no Cq, no N0, no
    // efficiency left from the earlier analysis, and this run's outcome as
    // the note.
    const pugi::xml_node failed = dataOf(doc, "1");
    EXPECT_STREQ(failed.child_value("cq"), "-1.0");
    EXPECT_STREQ(failed.child_value("N0"), "-1.0");
    EXPECT_FALSE(failed.child("ampEff"));
    EXPECT_FALSE(failed.child("ampEffSE"));
    EXPECT_NE(std::string(failed.child_value("note")).find("MYH6_0_1"), std::string::npos);
    EXPECT_EQ(std::distance(failed.children("note").begin(), failed.children("note").end()), 1);

    // The target: this run's mean efficiency and method, its sequence kept.
    const pugi::xml_node target = doc.select_node("/rdml/target[@id='qPCRa']").node();
    EXPECT_EQ(childNames(target),
              (std::vector<std::string>{"type", "amplificationEfficiencyMethod", "amplificationEfficiency", "dyeId"}));
    EXPECT_NEAR(std::atof(target.child_value("amplificationEfficiency")), 1.8, 0.15);
    const pugi::xml_node sequenced = doc.select_node("/rdml/target[@id='FSTL1-E10']").node();
    EXPECT_TRUE(sequenced.child("sequences").child("amplicon"));
    EXPECT_STREQ(doc.document_element().attribute("version").value(), "1.4");
}

TEST(rdmlResultsInExport, curvesTheSelectionLeftOutKeepTheirValues) {
    Scratch space;
    ASSERT_EQ(space
                  .zentrimo({"-q", "--format", "rdml", "--target", "qPCRa", "-o", "out.rdml",
                             zentrimo::test::dataPath("rdml/experiment_OC_3.rdml").string()})
                  .exitStatus,
              0);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(documentOf(space / "out.rdml").c_str()));
    EXPECT_STREQ(dataOf(doc, "102").child_value("cq"), "23.036");
    EXPECT_STREQ(dataOf(doc, "102").child_value("ampEffMet"), "LinRegPCR");
    EXPECT_STREQ(doc.select_node("/rdml/target[@id='FSTL1-E6']").node().child_value("amplificationEfficiency"),
                 "1.899");
    EXPECT_STRNE(dataOf(doc, "101").child_value("ampEffMet"), "LinRegPCR");
}

// A document whose elements carry a namespace prefix gets its new elements
// in the same namespace: the schema still accepts it, and it reads back.
TEST(rdmlResultsInExport, newElementsTakeTheDocumentsPrefix) {
    ZENTRIMO_REQUIRE_SHARED_DATA();
    Scratch space;
    std::string xml = documentOf(zentrimo::test::dataPath("rdml/experiment_OC_3.rdml"));
    xml = std::regex_replace(xml, std::regex("<(/?)([A-Za-z][A-Za-z0-9]*)([ >/])"), "<$1rdml:$2$3");
    zentrimo::test::writeFile(space / "prefixed.xml", xml);
    ASSERT_EQ(space.zentrimo({"-q", "--format", "rdml", "-o", "out.rdml", "prefixed.xml"}).exitStatus, 2);
    const std::string written = documentOf(space / "out.rdml");
    EXPECT_NE(written.find("<rdml:ampEffMet>Zentrimo"), std::string::npos);
    EXPECT_EQ(written.find("<ampEffMet>"), std::string::npos);
    zentrimo::test::writeFile(space / "rdml_data.xml", written);
    EXPECT_EQ(space
                  .run("xmllint", {"--noout", "--schema", zentrimo::test::sharedPath("rdml/RDML_v1_4_CR.xsd").string(),
                                   "rdml_data.xml"})
                  .exitStatus,
              0);
}

// RDML 1.0 named reactions by well and kept copies per reaction: written as
// 1.4 the wells become plate positions that read back as the same wells, and
// the copies become each reaction's Ncopy.
TEST(rdmlResultsInExport, firstVersionReadsBackWithTheSameWellsAndRoles) {
    Scratch space;
    const std::string input = zentrimo::test::dataPath("rdml/stepone_std.rdml").string();
    ASSERT_EQ(space.zentrimo({"-q", "--format", "rdml", "-o", "out.rdml", input}).exitStatus, 0);
    ASSERT_EQ(space.zentrimo({"-q", "--format", "tidy", "-o", "first.tsv", input}).exitStatus, 0);
    ASSERT_EQ(space.zentrimo({"-q", "--format", "tidy", "-o", "again.tsv", "out.rdml"}).exitStatus, 0);
    const std::string first = zentrimo::test::readFile(space / "first.tsv");
    const std::string again = zentrimo::test::readFile(space / "again.tsv");
    for (const char* column : {"sample", "well", "sample_type", "quantity", "quantity_unit", "target"}) {
        EXPECT_EQ(tidyColumn(again, column), tidyColumn(first, column)) << column;
    }
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(documentOf(space / "out.rdml").c_str()));
    EXPECT_STREQ(doc.select_node("/rdml/dye").node().attribute("id").value(), "FAM");
    EXPECT_STREQ(doc.select_node("/rdml/target/dyeId").node().attribute("id").value(), "FAM");
    EXPECT_STREQ(dataOf(doc, "4").child_value("Ncopy"), "2484.3098");  // well A4
    EXPECT_STREQ(dataOf(doc, "1").child_value("Ncopy"), "-1.0");       // NaN copies of a control
    EXPECT_FALSE(doc.select_node("//data/quantity"));
}

// A plate table gives a new document: a target per gene, a sample per sample
// part of the group names, a reaction per sample with its readings.
TEST(rdmlResultsFromPlate, oneTargetPerGeneAndOneSamplePerGroup) {
    Scratch space;
    zentrimo::test::writeFile(space / "plate.tsv",
                              "Cycle\tGAPDH_ctrl_a\tGAPDH_ctrl_b\tACTB_ctrl_a\tGAPDH_treated_a\n"
                              "1\t1\t1\t1\t1\n2\t1.1\t1.1\t1.1\t1.1\n3\t1.2\t1.2\t1.2\t\n");
    space.zentrimo({"-q", "--format", "rdml", "plate.tsv"});
    ASSERT_TRUE(fs::exists(space / "plate.results.rdml"));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(documentOf(space / "plate.results.rdml").c_str()));
    std::vector<std::string> targets;
    for (const pugi::xpath_node& t : doc.select_nodes("/rdml/target"))
        targets.push_back(t.node().attribute("id").value());
    EXPECT_EQ(targets, (std::vector<std::string>{"GAPDH", "ACTB"}));
    std::vector<std::string> samples;
    for (const pugi::xpath_node& s : doc.select_nodes("/rdml/sample"))
        samples.push_back(s.node().attribute("id").value());
    EXPECT_EQ(samples, (std::vector<std::string>{"ctrl", "treated"}));
    EXPECT_EQ(doc.select_nodes("//react").size(), 4u);
    EXPECT_STREQ(dataOf(doc, "3").child("tar").attribute("id").value(), "ACTB");
    // The empty cell is no reading.
    EXPECT_EQ(doc.select_nodes("//react[@id='4']/data/adp").size(), 2u);
    EXPECT_STREQ(doc.select_node("//react[@id='1']/data/adp[3]/fluor").node().child_value(), "1.2");
}

// An RDES table gives a new document that keeps what the table said: the
// ids as written (spaces and all), each sample's and target's type, and each
// well as its position on the table's plate, so that it reads back as that
// well with that role.
TEST(rdmlResultsFromPlate, rdesTableKeepsIdsRolesAndWells) {
    Scratch space;
    const std::string input = zentrimo::test::dataPath("rdml/RDES_v1_0_example_amplification.tsv").string();
    ASSERT_EQ(space.zentrimo({"-q", "--format", "rdml", "-o", "out.rdml", input}).exitStatus, 0);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(documentOf(space / "out.rdml").c_str()));
    EXPECT_EQ(doc.select_nodes("/rdml/sample[type='ntc']").size(), 1u);  // NTC, on ten wells
    EXPECT_EQ(doc.select_nodes("//react[sample/@id='NTC']").size(), 10u);
    EXPECT_EQ(doc.select_nodes("//react/data[tar/@id=/rdml/target[type='ref']/@id]").size(), 36u);
    EXPECT_STREQ(doc.select_node("/rdml/target[@id='Exon 1']/dyeId").node().attribute("id").value(), "SYBRGreen I");
    EXPECT_TRUE(doc.select_node("/rdml/sample[@id='SJ-NB-6']"));
    EXPECT_STREQ(doc.select_node("//run/pcrFormat/rows").node().child_value(), "8");
    EXPECT_STREQ(doc.select_node("//run/pcrFormat/columns").node().child_value(), "12");
    EXPECT_STREQ(dataOf(doc, "1").child("tar").attribute("id").value(), "Exon 1");  // A1
    EXPECT_STREQ(dataOf(doc, "12").child("tar").attribute("id").value(),
                 "Exon 1");  // A12

    ASSERT_EQ(space.zentrimo({"-q", "--format", "tidy", "-o", "first.tsv", input}).exitStatus, 0);
    ASSERT_EQ(space.zentrimo({"-q", "--format", "tidy", "-o", "again.tsv", "out.rdml"}).exitStatus, 0);
    const std::string first = zentrimo::test::readFile(space / "first.tsv");
    const std::string again = zentrimo::test::readFile(space / "again.tsv");
    for (const char* column : {"sample", "well", "sample_type", "sample_id", "target", "target_type"}) {
        EXPECT_EQ(tidyColumn(again, column), tidyColumn(first, column)) << column;
    }
}

// Names from a plate table's header and ids from an export are bytes: the
// characters XML 1.0 forbids and bytes that are no UTF-8 become U+FFFD, and
// every written document is well-formed.
TEST(rdmlResultsFromPlate, namesThatAreNoXmlCharactersStillMakeWellFormedXml) {
    ZENTRIMO_REQUIRE_SHARED_DATA();
    const std::string readings = "1\t1\t1\n2\t1.1\t1.1\n3\t1.2\t1.2\n";
    std::string export1 = documentOf(zentrimo::test::dataPath("rdml/experiment_OC_3.rdml"));
    export1 = std::regex_replace(export1, std::regex("\"qPCRa\""), "\"q&#x1;PCRa\"");
    struct Case {
        const char* name;
        std::string input;  // file name
        std::string bytes;
        const char* expected;  // in the written document
    };
    const Case cases[] = {
        {"form feed", "plate.tsv", "Cycle\tGAPDH_c\ftrl_a\tGAPDH_c\ftrl_b\n" + readings, "c\xEF\xBF\xBDtrl"},
        {"U+FFFE", "plate.tsv", "Cycle\tGAPDH_c\xEF\xBF\xBEtrl_a\tGAPDH_ctrl_b\n" + readings, "c\xEF\xBF\xBDtrl"},
        {"invalid UTF-8", "plate.tsv", "Cycle\tGAPDH_caf\xE9_a\tGAPDH_caf\xE9_b\n" + readings, "caf\xEF\xBF\xBD"},
        {"character reference to U+0001", "export.xml", export1, "q\xEF\xBF\xBDPCRa"},
    };
    for (const Case& c : cases) {
        Scratch space;
        zentrimo::test::writeFile(space / c.input, c.bytes);
        space.zentrimo({"-q", "--format", "rdml", "-o", "out.rdml", c.input});
        ASSERT_TRUE(fs::exists(space / "out.rdml")) << c.name;
        const std::string written = documentOf(space / "out.rdml");
        EXPECT_NE(written.find(c.expected), std::string::npos) << c.name;
        zentrimo::test::writeFile(space / "rdml_data.xml", written);
        const ProcessRun valid = space.run(
            "xmllint",
            {"--noout", "--schema", zentrimo::test::sharedPath("rdml/RDML_v1_4_CR.xsd").string(), "rdml_data.xml"});
        EXPECT_EQ(valid.exitStatus, 0) << c.name << ": " << valid.err;
    }
}

}  // namespace
