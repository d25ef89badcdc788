// Instrument exports (RDML, RDES) given to the positional form: analysed as
// the named form reads them, with the positional form's result table,
// console and exit status, on the real exports of the shared data folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/sharedData.h"
#include "support/tables.h"

namespace {

using namespace zentrimo::test;

// The lines of `text` after its first `count`.
std::string afterLines(const std::string& text, int count) {
    std::size_t at = 0;
    for (int k = 0; k < count && at != std::string::npos; ++k) {
        at = text.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    return at == std::string::npos ? std::string() : text.substr(at);
}

struct Export {
    const char* name;
    const char* file;  // in the shared folder's rdml/
    int notes;         // lines about the export before the analyzer's
};

void PrintTo(const Export& e, std::ostream* os) { *os << e.name; }

class e2ePositionalExport : public testing::TestWithParam<Export> {};

// `zentrimo EXPORT OUT` is `zentrimo TABLE OUT` on the plate table the named
// form dumps for the export: the same result file byte for byte, standard
// output and exit status, and the same error lines after the export's own
// notes. Its result is the named form's too.
TEST_P(e2ePositionalExport, analysesTheExportAsItsPlateTable) {
    ZENTRIMO_REQUIRE_SHARED_DATA();
    const Export& e = GetParam();
    Scratch space;
    const std::string input = std::string("export_") + e.file;
    writeFile(space.file(input), readFile(sharedPath(std::string("rdml/") + e.file)));

    const ProcessRun dump = space.zentrimo({"-q", "--dump-table", "plate.tsv", "-o", "named.tsv", input});
    ASSERT_TRUE(dump.exitStatus == 0 || dump.exitStatus == 2) << dump.err;
    const ProcessRun table = space.zentrimo({"plate.tsv", "table.tsv"});
    const ProcessRun run = space.zentrimo({input, "result.tsv"});

    EXPECT_EQ(run.exitStatus, table.exitStatus);
    EXPECT_EQ(run.out, table.out);
    const std::string result = readFile(space.file("result.tsv"));
    EXPECT_TRUE(result == readFile(space.file("table.tsv")))
        << firstDifference(result, readFile(space.file("table.tsv")));
    EXPECT_TRUE(result == readFile(space.file("named.tsv")));
    EXPECT_EQ(afterLines(run.err, e.notes), table.err);
    const std::vector<std::string> lines = splitLines(run.err);
    ASSERT_GE(lines.size(), static_cast<std::size_t>(e.notes));
    for (int k = 0; k < e.notes; ++k) EXPECT_EQ(lines[k].rfind("zentrimo: " + input + ": ", 0), 0u) << lines[k];
    EXPECT_NE(lines[0].find(" curves selected"), std::string::npos) << lines[0];
    EXPECT_EQ(run.err.find("No data found"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(e2eRuns, e2ePositionalExport,
                         testing::Values(Export{"freeFormatRun", "stepone_std.rdml", 1},
                                         Export{"twoRuns", "BioRad_qPCR_melt.rdml", 1},
                                         Export{"fourDyesAWell", "lc96_bACTXY.rdml", 1},
                                         Export{"targetsWithoutCurves", "data_vermeulen_std_150000_150000.rdml", 3},
                                         Export{"rdes", "RDES_v1_0_example_amplification.tsv", 1}),
                         [](const testing::TestParamInfo<Export>& info) { return info.param.name; });

// With the input alone the result goes beside it, under the named form's
// name; nothing else is written, no outputfile.txt. The other values still
// apply (results one sample per line).
TEST(e2ePositionalExport, inputAloneWritesTheNamedFormsResultBesideIt) {
    ZENTRIMO_REQUIRE_SHARED_DATA();
    Scratch space;
    writeFile(space.file("plates/run 1.rdml"), readFile(sharedPath("rdml/stepone_std.rdml")));

    const ProcessRun alone = space.zentrimo({"plates/run 1.rdml"});
    EXPECT_EQ(alone.exitStatus, 0) << alone.err;
    EXPECT_EQ(space.listing(), std::vector<std::string>{"plates"});
    EXPECT_EQ(listing(space.file("plates")), (std::vector<std::string>{"run 1.rdml", "run 1.results.tsv"}));
    const ProcessRun named = space.zentrimo({"-q", "-o", "named.tsv", "plates/run 1.rdml"});
    EXPECT_EQ(readFile(space.file("plates/run 1.results.tsv")), readFile(space.file("named.tsv")));

    const ProcessRun byRow = space.zentrimo({"plates/run 1.rdml", "0", "byrow.tsv", "1"});
    const ProcessRun namedByRow = space.zentrimo({"-q", "--output-by-row", "-o", "namedrow.tsv", "plates/run 1.rdml"});
    EXPECT_EQ(byRow.exitStatus, 0);
    EXPECT_EQ(readFile(space.file("byrow.tsv")), readFile(space.file("namedrow.tsv")));
    EXPECT_NE(readFile(space.file("byrow.tsv")), readFile(space.file("named.tsv")));
}

// The content decides, not the name: a plate table called .rdml is a plate
// table, an RDES table called .xml an export. An export that cannot be used
// ends with one line and status 65, and nothing is written.
TEST(e2ePositionalExport, contentDecidesAndAnUnusableExportWritesNothing) {
    ZENTRIMO_REQUIRE_SHARED_DATA();
    Scratch space;
    copyData("reps3.tsv", space.file("plate.rdml"));
    const ProcessRun plate = space.zentrimo({"plate.rdml", "0", "plate.out", "1"});
    EXPECT_EQ(plate.exitStatus, 0);
    EXPECT_EQ(plate.err, "");
    EXPECT_EQ(readFile(space.file("plate.out")), readFile(dataPath("golden/reps3.byrow.tsv")));

    writeFile(space.file("rdes.xml"), readFile(sharedPath("rdml/RDES_v1_0_example_amplification.tsv")));
    const ProcessRun rdes = space.zentrimo({"rdes.xml", "rdes.out"});
    EXPECT_EQ(rdes.exitStatus, 0);
    EXPECT_EQ(rdes.err.rfind("zentrimo: rdes.xml: RDES: 90 reactions", 0), 0u) << rdes.err;

    const std::string archive = readFile(sharedPath("rdml/stepone_std.rdml"));
    writeFile(space.file("broken.rdml"), archive.substr(0, archive.size() / 2));
    const std::vector<std::string> before = space.listing();
    const ProcessRun broken = space.zentrimo({"broken.rdml"});
    EXPECT_EQ(broken.exitStatus, 65);
    EXPECT_EQ(broken.out, "");
    ASSERT_EQ(splitLines(broken.err).size(), 1u) << broken.err;
    EXPECT_EQ(broken.err.rfind("zentrimo: broken.rdml: ", 0), 0u) << broken.err;
    EXPECT_EQ(space.listing(), before);
}

// Telling an export needs the input's first bytes, which a pipe gives only
// once: a plate table through a pipe is read whole, as from its file.
TEST(e2ePositionalExport, aPlateThroughAPipeLosesNoBytes) {
    Scratch space;
    copyData("reps3.tsv", space.file("plate.tsv"));
    const ProcessRun direct = space.zentrimo({"plate.tsv", "direct.tsv"});
    const ProcessRun piped =
        space.run("sh", {"-c", "cat plate.tsv | \"$0\" /dev/stdin piped.tsv", zentrimoBinary().string()});
    EXPECT_EQ(piped.exitStatus, direct.exitStatus);
    EXPECT_EQ(piped.err, direct.err);
    EXPECT_EQ(readFile(space.file("piped.tsv")), readFile(space.file("direct.tsv")));
}

}  // namespace
