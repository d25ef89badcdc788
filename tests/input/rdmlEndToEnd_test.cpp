// Instrument exports through the built program: the three real RDML exports
// and the RDES example give the samples the files hold, and the same results
// as their curves given as a plate table (written by --dump-table); files
// that cannot be used end with one line, exit status 65 and nothing written.
#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/tables.h"
#include "zipBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using zentrimo::test::ProcessRun;
using zentrimo::test::Scratch;

fs::path dataFile(const std::string& name) { return zentrimo::test::dataPath("rdml/" + name); }

std::vector<std::string> headerCells(const std::string& table) {
    return zentrimo::test::splitCells(table.substr(0, table.find('\n')));
}

struct ExportCase {
    const char* file;
    std::size_t samples;  // data elements with amplification points (RDML) or table lines (RDES)
    const char* firstName;
    const char* lastName;
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.file; }

class rdmlEndToEnd : public testing::TestWithParam<ExportCase> {};

TEST_P(rdmlEndToEnd, exportGivesTheResultsOfItsCurvesAsAPlateTable) {
    const ExportCase& c = GetParam();
    Scratch space;
    const ProcessRun fromExport = space.zentrimo(
            {"-q", "--dump-table", "plate.tsv", "-o", "export.results.tsv", dataFile(c.file).string()});
    ASSERT_TRUE(fromExport.exited()) << fromExport.err;
    ASSERT_NE(fromExport.exitStatus, 65) << fromExport.err;

    const std::string plate = zentrimo::test::readFile(space.work() / "plate.tsv");
    const std::vector<std::string> header = headerCells(plate);
    ASSERT_EQ(header.size(), c.samples + 1);
    EXPECT_EQ(header.front(), "Cycle");
    EXPECT_EQ(header[1], c.firstName);
    EXPECT_EQ(header.back(), c.lastName);

    const ProcessRun fromTable = space.zentrimo({"-q", "-o", "table.results.tsv", "plate.tsv"});
    EXPECT_EQ(fromTable.exitStatus, fromExport.exitStatus);
    const std::string exportResults = zentrimo::test::readFile(space.work() / "export.results.tsv");
    ASSERT_FALSE(exportResults.empty());
    EXPECT_TRUE(exportResults == zentrimo::test::readFile(space.work() / "table.results.tsv"));
}

// Sample counts from the files: BioRad 2 runs x 30 reactions, one data
// element each; LightCycler 96 reactions x 4 dyes; StepOne 24 reactions; the
// RDES example 90 lines below its header.
INSTANTIATE_TEST_SUITE_P(
    exports, rdmlEndToEnd,
    testing::Values(
        ExportCase{"BioRad_qPCR_melt.rdml", 60, "EvaGreen_Alm12_1", "Cy5-2-rr_H2O_2"},
        ExportCase{"lc96_bACTXY.rdml", 384,
                   "FAM@30116ec1-44f6-4c9c-9c69-5d6f00226d4e_9c93d5da-1797-44c1-b46c-05d501af4e22_1",
                   "Cy5@c16f36ee-8636-40d2-ae72-b00d3b2eb89d_9c93d5da-1797-44c1-b46c-05d501af4e22_80"},
        ExportCase{"stepone_std.rdml", 24, "RNase-P_NTC-RNase-P_1", "RNase-P_STD-RNase-P-625.0_3"},
        ExportCase{"RDES_v1_0_example_amplification.tsv", 90, "Exon-1_gDNA_1", "GPR15_SJ-NB-6_4"}),
    [](const testing::TestParamInfo<ExportCase>& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(rdmlEndToEndSummary, whatTheFileHoldsIsListedAndTheSelectionApplies) {
    Scratch space;
    const std::string input = dataFile("stepone_std.rdml").string();
    ProcessRun run = space.zentrimo({"--format", "tidy", "-o", "r.tidy.tsv", input});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("zentrimo: " + input +
                           ": RDML 1.0: 1 experiment (Standard Curve Example), 1 run (Run001), 24 reactions, 1 target "
                           "(RNase P); 24 curves selected\n"),
              std::string::npos)
        << run.err;
    // The tidy table names each sample's well and sample type.
    const std::string tidy = zentrimo::test::readFile(space.work() / "r.tidy.tsv");
    EXPECT_EQ(tidy.substr(0, 24), "sample\twell\tsample_type\t");
    EXPECT_NE(tidy.find("\nRNase-P_NTC-RNase-P_1\tA1\tntc\t"), std::string::npos);
    EXPECT_NE(tidy.find("\nRNase-P_STD-RNase-P-625.0_3\tC8\tstd\t"), std::string::npos) << tidy.substr(0, 2000);

    run = space.zentrimo({"-q", "--run", "Amp Step 3_Cy5", "--target", "Cy5-2_rr", "--dump-table", "cy5.tsv", "-o",
                          "cy5.results.tsv", dataFile("BioRad_qPCR_melt.rdml").string()});
    ASSERT_NE(run.exitStatus, 65) << run.err;
    const std::vector<std::string> header = headerCells(zentrimo::test::readFile(space.work() / "cy5.tsv"));
    ASSERT_EQ(header.size(), 11u);
    EXPECT_EQ(header[1], "Cy5-2-rr_Alm12_1");
    EXPECT_EQ(header[10], "Cy5-2-rr_H2O_2");
}

struct BadFile {
    const char* what;
    const char* name;
    std::string bytes;
    std::vector<std::string> options;
    const char* message;  // after "zentrimo: <name>: "
};

const std::string kRun =
    "<rdml version=\"1.2\" xmlns=\"http://www.rdml.org\"><experiment id=\"e\"><run id=\"r\">"
    "<react id=\"1\"><sample id=\"s\"/><data><tar id=\"t\"/>";
const std::string kEnd = "</data></react></run></experiment></rdml>";

void PrintTo(const BadFile& b, std::ostream* os) { *os << b.what; }

class rdmlEndToEndBad : public testing::TestWithParam<BadFile> {};

TEST_P(rdmlEndToEndBad, refusedWithOneLineStatus65AndNothingWritten) {
    const BadFile& b = GetParam();
    Scratch space;
    zentrimo::test::writeFile(space.work() / b.name, b.bytes);
    const auto before = space.snapshot();
    std::vector<std::string> arguments = b.options;
    for (const char* more : {"--dump-table", "plate.tsv", "--format", "json"}) arguments.push_back(more);
    arguments.push_back(b.name);
    const ProcessRun run = space.zentrimo(arguments);
    EXPECT_EQ(run.exitStatus, 65);
    EXPECT_EQ(run.err, std::string("zentrimo: ") + b.name + ": " + b.message + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(space.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    files, rdmlEndToEndBad,
    testing::Values(
        BadFile{"zipWithoutXml", "export.rdml", zentrimo::test::zipOf({{"data/readme.txt", "x"}}), {},
                "zip archive holds no XML document"},
        BadFile{"truncatedArchive", "export.rdml",
                zentrimo::test::zipOf({{"rdml_data.xml", kRun + kEnd}}).substr(0, 40), {},
                "zip archive is truncated or damaged"},
        BadFile{"xmlNotRdml", "export.xml", "<plate><well/></plate>", {},
                "XML document is not RDML (root element 'plate')"},
        // A member name that climbs out of the directory is only compared.
        BadFile{"memberPathOutside", "export.rdml", zentrimo::test::zipOf({{"../../escape.xml", "<x/>"}}), {},
                "XML document is not RDML (root element 'x')"},
        BadFile{"reactionWithoutPoints", "export.rdml", zentrimo::test::zipOf({{"rdml_data.xml", kRun + kEnd}}), {},
                "run 'r', reaction '1', target 't' has no amplification data"},
        BadFile{"cyclesOutOfOrder", "export.rdml",
                zentrimo::test::zipOf({{"rdml_data.xml", kRun +
                                                       "<adp><cyc>2</cyc><fluor>1</fluor></adp>"
                                                       "<adp><cyc>1</cyc><fluor>2</fluor></adp>" +
                                                       kEnd}}),
                {}, "run 'r', reaction '1', target 't': cycles out of order (cycle 1 after cycle 2)"},
        BadFile{"rdesReadingNotANumber", "export.tsv",
                "Well\tSample\tSample Type\tTarget\tTarget Type\tDye\tCq\t1\t2\nA1\ts\tunkn\tt\ttoi\tFAM\t\t1\tx1\n",
                {}, "line 2 (well 'A1'): fluorescence 'x1' in column 9 is not a number"},
        BadFile{"tableReadAsRdes", "plate.txt", "Cycle\tg_a_1\n1\t0.5\n", {"--input-format", "rdes"},
                "RDES header: column 1 must be 'Well'"}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.what); });

// The dumped table must not take the place of the export it came from, nor
// of the result of the same run.
TEST(rdmlEndToEndOptions, theDumpedTableReplacesNeitherTheInputNorTheResult) {
    Scratch space;
    fs::copy_file(dataFile("stepone_std.rdml"), space.work() / "run.rdml");
    const std::map<std::string, std::string> before = space.snapshot();
    const ProcessRun onInput = space.zentrimo({"-q", "--dump-table", "run.rdml", "-o", "out.tsv", "run.rdml"});
    EXPECT_EQ(onInput.exitStatus, 64);
    EXPECT_EQ(onInput.err, "zentrimo: the plate table 'run.rdml' would replace the input 'run.rdml'\n");
    const ProcessRun onResult = space.zentrimo({"-q", "--dump-table", "out.tsv", "-o", "out.tsv", "run.rdml"});
    EXPECT_EQ(onResult.exitStatus, 64);
    EXPECT_EQ(onResult.err, "zentrimo: the plate table 'out.tsv' would replace the result 'out.tsv'\n");
    EXPECT_EQ(space.snapshot(), before);
}

TEST(rdmlEndToEndOptions, anUnknownInputFormatIsAUsageError) {
    Scratch space;
    const ProcessRun run = space.zentrimo({"--input-format", "csv", "x.rdml"});
    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.err, "zentrimo: --input-format: 'csv' is not one of tsv, rdml, rdes\n");
}

}  // namespace
