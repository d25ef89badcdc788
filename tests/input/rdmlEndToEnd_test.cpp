// Instrument exports through the built program: the real RDML exports (1.0,
// 1.1 and 1.4, one archived by a streaming writer) and the RDES example give
// the samples the files hold, and the same results as their curves given as a
// plate table (written by --dump-table); curves that cannot be analysed are
// skipped with a warning line; files that cannot be used end with one line,
// exit status 65 and nothing written.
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
    int exitStatus;       // of the export, whose roles tell negative controls apart
    int tableExitStatus;  // of its dumped plate table, which has no roles
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.file; }

class rdmlEndToEnd : public testing::TestWithParam<ExportCase> {};

TEST_P(rdmlEndToEnd, exportGivesTheResultsOfItsCurvesAsAPlateTable) {
    const ExportCase& c = GetParam();
    Scratch space;
    const ProcessRun fromExport =
        space.zentrimo({"-q", "--dump-table", "plate.tsv", "-o", "export.results.tsv", dataFile(c.file).string()});
    ASSERT_TRUE(fromExport.exited()) << fromExport.err;
    ASSERT_EQ(fromExport.exitStatus, c.exitStatus) << fromExport.err;

    const std::string plate = zentrimo::test::readFile(space.work() / "plate.tsv");
    const std::vector<std::string> header = headerCells(plate);
    ASSERT_EQ(header.size(), c.samples + 1);
    EXPECT_EQ(header.front(), "Cycle");
    EXPECT_EQ(header[1], c.firstName);
    EXPECT_EQ(header.back(), c.lastName);

    const ProcessRun fromTable = space.zentrimo({"-q", "-o", "table.results.tsv", "plate.tsv"});
    EXPECT_EQ(fromTable.exitStatus, c.tableExitStatus);
    const std::string exportResults = zentrimo::test::readFile(space.work() / "export.results.tsv");
    ASSERT_FALSE(exportResults.empty());
    EXPECT_TRUE(exportResults == zentrimo::test::readFile(space.work() / "table.results.tsv"));
}

// Sample counts from the files: BioRad 2 runs x 30 reactions, one data
// element each; LightCycler 96 reactions x 4 dyes; StepOne 24 reactions (the
// same document in a streamed archive); the 1.4 dilution series 64 runs x 3
// reactions, and 42 reactions of the file holding an earlier analysis; the
// RDES example 90 lines below its header. Exit status 2: some curves of the
// file cannot be fitted; a file whose only failed curves are negative
// controls exits 0, and 2 once its curves are a plate table without roles.
INSTANTIATE_TEST_SUITE_P(
    exports, rdmlEndToEnd,
    testing::Values(
        ExportCase{"BioRad_qPCR_melt.rdml", 60, "EvaGreen_Alm12_1", "Cy5-2-rr_H2O_2", 2, 2},
        ExportCase{"lc96_bACTXY.rdml", 384,
                   "FAM@30116ec1-44f6-4c9c-9c69-5d6f00226d4e_9c93d5da-1797-44c1-b46c-05d501af4e22_1",
                   "Cy5@c16f36ee-8636-40d2-ae72-b00d3b2eb89d_9c93d5da-1797-44c1-b46c-05d501af4e22_80", 2, 2},
        ExportCase{"stepone_std.rdml", 24, "RNase-P_NTC-RNase-P_1", "RNase-P_STD-RNase-P-625.0_3", 0, 2},
        ExportCase{"stepone_std_streamed.rdml", 24, "RNase-P_NTC-RNase-P_1", "RNase-P_STD-RNase-P-625.0_3", 0, 2},
        ExportCase{"data_vermeulen_std_150000_150000.rdml", 192, "AHCY-20080229_STD-150000_1",
                   "WSB1-20080310_STD-150000_3", 0, 0},
        ExportCase{"experiment_OC_3.rdml", 42, "MYH6_0_1", "FSTL1-E10_FSTL1-E10_3", 2, 2},
        ExportCase{"RDES_v1_0_example_amplification.tsv", 90, "Exon-1_gDNA_1", "GPR15_SJ-NB-6_4", 0, 2}),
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
    "<rdml version=\"1.2\" xmlns=\"http://www.rdml.org\"><sample id=\"s\"/><target id=\"t\"/>"
    "<experiment id=\"e\"><run id=\"r\"><react id=\"1\"><sample id=\"s\"/><data><tar id=\"t\"/>";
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

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    files, rdmlEndToEndBad,
    testing::Values(
        BadFile{"zipWithoutXml", "export.rdml", zentrimo::test::zipOf({{"data/readme.txt", "x"}}), {},
                "not an RDML file (zip archive holds no XML document)"},
        BadFile{"truncatedArchive", "export.rdml",
                zentrimo::test::zipOf({{"rdml_data.xml", kRun + kEnd}}).substr(0, 40), {},
                "zip archive is truncated or damaged"},
        BadFile{"xmlNotRdml", "export.xml", "<plate><well/></plate>", {},
                "not an RDML file (XML root element 'plate')"},
        // A file of text, no XML at all.
        BadFile{"notXml", "export.rdml", "this is not an RDML file at all", {}, "not an RDML file (no XML document)"},
        // A member name that climbs out of the directory is only compared.
        BadFile{"memberPathOutside", "export.rdml", zentrimo::test::zipOf({{"../../escape.xml", "<x/>"}}), {},
                "not an RDML file (XML root element 'x')"},
        // Its only well has no readings: skipped, and then nothing is left.
        BadFile{"reactionWithoutPoints", "export.rdml", zentrimo::test::zipOf({{"rdml_data.xml", kRun + kEnd}}), {},
                "no reaction with amplification data"},
        BadFile{"truncatedStreamedArchive", "export.rdml",
                zentrimo::test::streamedZipOf({{"rdml_data.xml", kRun + kEnd}}).substr(0, 60), {},
                "zip archive is truncated or damaged"},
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
// clang-format on

// Skipped curves and assumed versions: one warning line each after the
// summary, in the summary's form; -q silences them with it.
TEST(rdmlEndToEndWarnings, skippedCurvesAreNamedAndTheRestIsAnalysed) {
    Scratch space;
    const std::string curve =
        "<adp><cyc>1</cyc><fluor>1</fluor></adp><adp><cyc>2</cyc><fluor>2</fluor></adp>"
        "<adp><cyc>3</cyc><fluor>4</fluor></adp>";
    const std::string doc =
        "<rdml version=\"1.5\"><sample id=\"s\"/><target id=\"t\"/><target id=\"u\"/>"
        "<experiment id=\"e\"><run id=\"r\">"
        "<react id=\"1\"><sample id=\"s\"/><data><tar id=\"t\"/>" +
        curve +
        "</data></react>"
        "<react id=\"2\"><sample id=\"s\"/><data><tar id=\"u\"/></data></react>"
        "<react id=\"3\"><sample id=\"x\"/><data><tar id=\"t\"/>" +
        curve +
        "</data></react>"
        "</run></experiment></rdml>";
    zentrimo::test::writeFile(space.work() / "export.rdml", zentrimo::test::streamedZipOf({{"rdml_data.xml", doc}}));
    const ProcessRun run = space.zentrimo({"--dump-table", "plate.tsv", "-o", "out.tsv", "export.rdml"});
    ASSERT_TRUE(run.exited()) << run.err;
    EXPECT_NE(run.exitStatus, 65) << run.err;
    const std::string expected =
        "zentrimo: export.rdml: RDML 1.5: 1 experiment (e), 1 run (r), 3 reactions, 2 targets (t, u); "
        "1 curve selected\n"
        "zentrimo: export.rdml: warning: RDML version '1.5' is newer than 1.4 and is read as 1.4\n"
        "zentrimo: export.rdml: warning: run 'r', reaction '2', target 'u' has no amplification data; skipped\n"
        "zentrimo: export.rdml: warning: run 'r', reaction '3', target 't': sample 'x' is not declared; "
        "skipped\n"
        "zentrimo: export.rdml: warning: target 'u' has no curve in the file\n";
    // The analysis's own lines follow.
    EXPECT_EQ(run.err.substr(0, expected.size()), expected);
    EXPECT_EQ(headerCells(zentrimo::test::readFile(space.work() / "plate.tsv")),
              (std::vector<std::string>{"Cycle", "t_s_1"}));

    const ProcessRun quiet = space.zentrimo({"-q", "-o", "quiet.tsv", "export.rdml"});
    EXPECT_EQ(quiet.exitStatus, run.exitStatus);
    EXPECT_EQ(quiet.err.find("warning"), std::string::npos) << quiet.err;
    EXPECT_EQ(quiet.err.find("RDML 1.5"), std::string::npos) << quiet.err;
}

TEST(rdmlEndToEndWarnings, theDilutionSeriesNamesItsTargetsWithoutCurves) {
    Scratch space;
    const std::string input = dataFile("data_vermeulen_std_150000_150000.rdml").string();
    const ProcessRun run = space.zentrimo({"--format", "tidy", "-o", "r.tsv", input});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string prefix = "zentrimo: " + input + ": ";
    EXPECT_NE(
        run.err.find("192 curves selected\n" + prefix + "warning: target 'comp_primer' has no curve in the file\n" +
                     prefix + "warning: target 'MYCN' has no curve in the file\n"),
        std::string::npos)
        << run.err.substr(0, 2000);
    // Reaction 326 of a 16 x 24 plate and sample type std reach the tidy table.
    const std::string tidy = zentrimo::test::readFile(space.work() / "r.tsv");
    EXPECT_NE(tidy.find("\nAHCY-20080229_STD-150000_1\tN14\tstd\t"), std::string::npos) << tidy.substr(0, 1000);
}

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
