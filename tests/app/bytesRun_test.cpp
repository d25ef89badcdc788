// The named form run on inputs handed over as bytes (what the browser page
// does): the files and lines equal those of the program run on the same
// files in a folder of their own, every format of one analysis at once, and
// nothing left behind or changed in the calling process.
#include "support/files.h"
#include "support/scratch.h"
#include "support/sharedData.h"

#include "app/bytesRun.h"
#include "app/namedOptions.h"
#include "app/runPlan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zentrimo::BytesRun;
using zentrimo::NamedBytes;
using zentrimo::ResultFormat;
using zentrimo::RunAdditions;
using zentrimo::test::Scratch;

std::map<std::string, std::string> filesOf(const BytesRun& run) {
    std::map<std::string, std::string> files;
    for (const NamedBytes& f : run.files) files[f.name] = f.bytes;
    return files;
}

RunAdditions everyFormat() {
    RunAdditions additions;
    additions.alsoAs = {ResultFormat::table, ResultFormat::tidy, ResultFormat::json, ResultFormat::rdml};
    return additions;
}

// Each format of one analysis equals the program's run for that format alone,
// in a folder holding the input, with the same lines on standard error.
TEST(BytesRun, EveryFormatOfOneAnalysisEqualsTheProgramsOwnRuns) {
    ZENTRIMO_REQUIRE_SHARED_DATA();
    struct Case {
        std::string input;
        std::string data;
    };
    for (const Case& c : {Case{"boggy.tsv", "data/boggy.tsv"}, Case{"stepone_std.rdml", "rdml/stepone_std.rdml"}}) {
        SCOPED_TRACE(c.input);
        const std::string bytes = zentrimo::test::readFile(zentrimo::test::sharedPath(c.data));
        ASSERT_FALSE(bytes.empty());
        const std::vector<std::string> options{"--jobs", "1", "--report", "page.html"};
        const BytesRun run = zentrimo::runOnBytes({{c.input, bytes}}, options, everyFormat());
        const auto files = filesOf(run);
        const std::string stem = fs::path(c.input).stem().string();
        EXPECT_EQ(files.size(), 5u);

        for (const char* format : {"table", "tidy", "json", "rdml"}) {
            SCOPED_TRACE(format);
            Scratch scratch;
            zentrimo::test::writeFile(scratch / c.input, bytes);
            const auto own = scratch.zentrimo({"--jobs", "1", "--format", format, "--report", "page.html", c.input});
            EXPECT_EQ(own.exitStatus, run.status);
            for (const std::string& written : scratch.listing()) {
                // The report names the result it goes with: the table's.
                if (written == c.input || (written == "page.html" && std::string(format) != "table")) continue;
                ASSERT_EQ(files.count(written), 1u) << written;
                EXPECT_TRUE(files.at(written) == zentrimo::test::readFile(scratch / written)) << written;
            }
            if (std::string(format) == "table") {
                EXPECT_EQ(own.err, run.standardError);
            }
        }
        EXPECT_EQ(files.count(stem + ".results.tsv"), 1u);
        EXPECT_EQ(files.count(stem + ".tidy.tsv"), 1u);
        EXPECT_EQ(files.count(stem + ".json"), 1u);
        EXPECT_EQ(files.count(stem + ".results.rdml"), 1u);
    }
}

// A refused input gives the program's one line and writes nothing; a name
// that would lead out of the run's folder is taken by its last part.
TEST(BytesRun, RefusedInputsAndNamesThatLeadElsewhere) {
    ZENTRIMO_REQUIRE_SHARED_DATA();
    const BytesRun empty = zentrimo::runOnBytes({{"bad.tsv", ""}}, {"-q"}, everyFormat());
    Scratch scratch;
    zentrimo::test::writeFile(scratch / "bad.tsv", "");
    const auto own = scratch.zentrimo({"-q", "bad.tsv"});
    EXPECT_EQ(empty.status, own.exitStatus);
    EXPECT_NE(empty.status, 0);
    EXPECT_EQ(empty.standardError, own.err);
    EXPECT_TRUE(empty.files.empty());

    const std::string plate = zentrimo::test::readFile(zentrimo::test::sharedPath("data/boggy.tsv"));
    const BytesRun outside = zentrimo::runOnBytes({{"../../elsewhere/boggy.tsv", plate}}, {"-q", "--jobs", "1"});
    EXPECT_EQ(outside.status, 0);
    ASSERT_EQ(outside.files.size(), 1u);
    EXPECT_EQ(outside.files[0].name, "boggy.results.tsv");
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "elsewhere"));
}

// A side file that would take the name of a result in another format is
// refused before anything is read, as two outputs naming one file are.
TEST(BytesRun, ASideFileOnAnotherFormatsResultIsRefused) {
    const zentrimo::NamedCommandLine line = zentrimo::parseNamedOptions({"-q", "--report", "boggy.json", "boggy.tsv"});
    ASSERT_EQ(line.request, zentrimo::NamedRequest::run);
    EXPECT_EQ(zentrimo::planRun(line.options, everyFormat()).problem,
              "the report 'boggy.json' would replace the result 'boggy.json'");
}

// A dropped file's name is a name and nothing else: "-" is not standard
// input, "--help" not an option, and "x.json" is analysed although its JSON
// result takes its name. Each gives what boggy.tsv gives, with its own name in
// the lines, the JSON result, the report and the names of the files.
TEST(BytesRun, ANameIsNeitherAnOptionNorStandardInputNorAResult) {
    ZENTRIMO_REQUIRE_SHARED_DATA();
    const std::string plate = zentrimo::test::readFile(zentrimo::test::sharedPath("data/boggy.tsv"));
    RunAdditions additions = everyFormat();
    additions.reportBeside = true;
    const BytesRun boggy = zentrimo::runOnBytes({{"boggy.tsv", plate}}, {"--jobs", "1"}, additions);
    ASSERT_EQ(boggy.status, 0);
    const auto expected = filesOf(boggy);
    ASSERT_EQ(expected.size(), 5u);
    ASSERT_EQ(expected.count("boggy.report.html"), 1u);
    const std::string line = boggy.standardError;
    ASSERT_EQ(line.rfind("zentrimo: boggy.tsv: ", 0), 0u) << line;

    for (const std::string name : {"-", "--help", "x.json", "-q", "--output=y.tsv", "input-1", "x.tsv"}) {
        SCOPED_TRACE(name);
        const std::string stem = fs::path(name).stem().string();
        const BytesRun run = zentrimo::runOnBytes({{name, plate}}, {"--jobs", "1"}, additions);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.standardOutput.empty());
        std::string wantLine = line;
        wantLine.replace(wantLine.find("boggy.tsv"), 9, name);
        wantLine.replace(wantLine.find("boggy.results.tsv"), 17, stem + ".results.tsv");
        EXPECT_EQ(run.standardError, wantLine);
        const auto files = filesOf(run);
        ASSERT_EQ(files.size(), 5u);
        for (const char* suffix : {".results.tsv", ".tidy.tsv", ".json", ".results.rdml", ".report.html"}) {
            ASSERT_EQ(files.count(stem + suffix), 1u) << stem + suffix;
        }
        EXPECT_EQ(files.at(stem + ".results.tsv"), expected.at("boggy.results.tsv"));
        EXPECT_EQ(files.at(stem + ".tidy.tsv"), expected.at("boggy.tidy.tsv"));
        EXPECT_NE(files.at(stem + ".json").find("\"input\": \"" + name + "\""), std::string::npos);
        // The name the run reads the file under stays inside it.
        if (name != "input-1") {
            EXPECT_EQ(files.at(stem + ".json").find("input-1"), std::string::npos);
            EXPECT_EQ(files.at(stem + ".report.html").find("input-1"), std::string::npos);
        }
    }
}

// Several inputs in one run: each shown under its own name, and two with one
// name keep the later one.
TEST(BytesRun, SeveralInputsEachUnderItsOwnName) {
    ZENTRIMO_REQUIRE_SHARED_DATA();
    const std::string boggy = zentrimo::test::readFile(zentrimo::test::sharedPath("data/boggy.tsv"));
    const std::string reps = zentrimo::test::readFile(zentrimo::test::sharedPath("data/reps3.tsv"));
    const BytesRun run =
        zentrimo::runOnBytes({{"-", reps}, {"a.tsv", reps}, {"a.tsv", boggy}}, {"-q", "--jobs", "1"}, everyFormat());
    EXPECT_EQ(run.status, 0) << run.standardError;
    const auto files = filesOf(run);
    EXPECT_EQ(files.size(), 8u);
    const BytesRun alone = zentrimo::runOnBytes({{"b.tsv", boggy}}, {"-q", "--jobs", "1"});
    const BytesRun repsAlone = zentrimo::runOnBytes({{"r.tsv", reps}}, {"-q", "--jobs", "1"});
    ASSERT_EQ(alone.files.size(), 1u);
    ASSERT_EQ(repsAlone.files.size(), 1u);
    EXPECT_EQ(files.count("a.results.tsv") == 1 ? files.at("a.results.tsv") : "", alone.files[0].bytes);
    EXPECT_EQ(files.count("-.results.tsv") == 1 ? files.at("-.results.tsv") : "", repsAlone.files[0].bytes);
}

// Progress reaches the caller sample by sample, and the caller's folder and
// streams are its own again afterwards.
TEST(BytesRun, ReportsProgressAndRestoresTheProcess) {
    ZENTRIMO_REQUIRE_SHARED_DATA();
    const std::string plate = zentrimo::test::readFile(zentrimo::test::sharedPath("data/boggy.tsv"));
    const fs::path before = fs::current_path();
    std::streambuf* const cerrBefore = std::cerr.rdbuf();
    std::vector<std::size_t> done;
    std::size_t total = 0;
    RunAdditions additions;
    additions.onSampleDone = [&](const std::string& input, std::size_t d, std::size_t t) {
        EXPECT_EQ(input, "boggy.tsv");
        done.push_back(d);
        total = t;
    };
    const BytesRun run = zentrimo::runOnBytes({{"boggy.tsv", plate}}, {"--jobs", "1"}, additions);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(std::cerr.rdbuf(), cerrBefore);
    ASSERT_FALSE(done.empty());
    EXPECT_EQ(done.back(), total);
    EXPECT_EQ(done.size(), total);
    EXPECT_NE(run.standardError.find("zentrimo: boggy.tsv: "), std::string::npos);
    EXPECT_NE(run.standardError.find("-> boggy.results.tsv"), std::string::npos);
}

}  // namespace
