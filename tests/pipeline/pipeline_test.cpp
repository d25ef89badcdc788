// One input through the analysis in memory: what it gives equals what the
// command line writes for the same input, a refused input says why, and runs
// on several threads at once give what each gives alone.
#include "support/files.h"

#include "analysis/Zentrimo.h"
#include "app/bytesRun.h"
#include "app/helpText.h"
#include "output/jsonResults.h"
#include "output/tidyResults.h"
#include "pipeline/analyzePlate.h"
#include "report/htmlReport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using zentrimo::FinishedRun;
using zentrimo::RunMessages;
using zentrimo::RunRequest;

struct Products {
    std::string table, tidy, json, report, errors;
    bool operator==(const Products& o) const {
        return table == o.table && tidy == o.tidy && json == o.json && report == o.report && errors == o.errors;
    }
};

RunRequest withEverything() {
    RunRequest request;
    request.keepCurves = true;
    request.quant = zentrimo::QuantRequest{};
    return request;
}

Products productsOf(const std::string& name, const std::string& bytes, const RunRequest& request) {
    std::ostringstream errors;
    const RunMessages messages(errors, name, false);
    const FinishedRun run = zentrimo::runPipeline(name, bytes, request, messages);
    EXPECT_EQ(run.problem.text, "");
    const zentrimo::RunInfo info{"1", name, ""};
    return {zentrimo::resultTableText(run.results, run.oDirection), zentrimo::tidyResults(run),
            zentrimo::jsonResults(run, info), zentrimo::htmlReport(run, info), errors.str()};
}

struct Input {
    std::string name;
    std::string bytes;
};

std::vector<Input> inputs() {
    std::vector<Input> list;
    for (const char* name : {"boggy.tsv", "reps3.tsv", "rdml/stepone_std.rdml", "rdml/lc96_bACTXY.rdml"}) {
        list.push_back({name, zentrimo::test::readFile(zentrimo::test::dataPath(name))});
    }
    return list;
}

// The result table, tidy table and JSON document of the pipeline are the
// files the command line writes for the same input and settings.
TEST(pipeline, givesTheFilesTheCommandLineWrites) {
    for (const Input& input : inputs()) {
        SCOPED_TRACE(input.name);
        const std::string file = input.name.substr(input.name.rfind('/') + 1);
        zentrimo::RunAdditions additions;
        additions.alsoAs = {zentrimo::ResultFormat::tidy, zentrimo::ResultFormat::json};
        const zentrimo::BytesRun cli = zentrimo::runOnBytes({{file, input.bytes}}, {"-q", "--jobs", "2"}, additions);
        std::map<std::string, std::string> written;
        for (const zentrimo::NamedBytes& f : cli.files) written[f.name] = f.bytes;
        const std::string stem = file.substr(0, file.rfind('.'));

        RunRequest request;
        request.jobs = 2;
        std::ostringstream errors;
        const FinishedRun run = zentrimo::runPipeline(file, input.bytes, request, RunMessages(errors, file, true));
        EXPECT_EQ(zentrimo::resultTableText(run.results, run.oDirection), written[stem + ".results.tsv"]);
        EXPECT_EQ(zentrimo::tidyResults(run), written[stem + ".tidy.tsv"]);
        // The JSON document names the program's version; the rest is the run's.
        const std::string json = zentrimo::jsonResults(run, zentrimo::RunInfo{zentrimo::programVersion(), file, ""});
        EXPECT_EQ(json, written[stem + ".json"]);
    }
}

TEST(pipeline, aRefusedInputSaysWhyAndAnalysesNothing) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* problemStart;
        int exit;
    };
    for (const Case& c : {Case{"broken.rdml", "PK\x03\x04 not an archive", "", 65}, Case{"empty.rdml", "", "", 65}}) {
        SCOPED_TRACE(c.name);
        std::ostringstream errors;
        const FinishedRun run =
            zentrimo::runPipeline(c.name, c.bytes, RunRequest{}, RunMessages(errors, c.name, false));
        EXPECT_FALSE(run.problem.text.empty());
        EXPECT_EQ(zentrimo::problemExitStatus(run.problem.kind), c.exit);
        EXPECT_TRUE(run.results.sampleResults.empty());
    }
    // An empty plate table is not refused: its run stops before any sample.
    std::ostringstream errors;
    const FinishedRun empty = zentrimo::runPipeline("empty.tsv", "", RunRequest{}, RunMessages(errors, "x", false));
    EXPECT_EQ(empty.problem.text, "");
    EXPECT_TRUE(empty.stoppedBeforeAnySample());
    EXPECT_EQ(empty.status, zentrimo::kInputEmpty);
}

// A finished run moves (into a container, out of a function) with its view:
// what it writes after the move is what it wrote before.
TEST(pipeline, aMovedRunWritesWhatItWroteBefore) {
    const Input input = inputs()[0];
    std::ostringstream errors;
    FinishedRun run = zentrimo::runPipeline(input.name, input.bytes, withEverything(), RunMessages(errors, "x", true));
    const std::string tidy = zentrimo::tidyResults(run);
    const std::string report = zentrimo::htmlReport(run, zentrimo::RunInfo{"1", "x", ""});
    std::vector<FinishedRun> runs;
    runs.push_back(std::move(run));
    runs.emplace_back();
    runs.push_back(std::move(runs[0]));
    EXPECT_EQ(zentrimo::tidyResults(runs[2]), tidy);
    EXPECT_EQ(zentrimo::htmlReport(runs[2], zentrimo::RunInfo{"1", "x", ""}), report);
}

// Runs on two threads at once, each with its own inputs in turn, give the
// same bytes as the same runs one after the other; so does the page's entry.
TEST(pipeline, runsOnTwoThreadsAtOnceGiveWhatEachGivesAlone) {
    const std::vector<Input> list = inputs();
    std::vector<Products> alone;
    for (const Input& input : list) alone.push_back(productsOf(input.name, input.bytes, withEverything()));
    std::vector<zentrimo::BytesRun> pageAlone;
    for (const Input& input : list)
        pageAlone.push_back(zentrimo::runOnBytes({{"in.tsv", input.bytes}}, {"--jobs", "2"}));

    std::vector<Products> together[2];
    std::vector<zentrimo::BytesRun> pageTogether[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t k = 0; k < list.size(); ++k) {
                // The two threads take the inputs in opposite orders.
                const std::size_t i = t == 0 ? k : list.size() - 1 - k;
                together[t].push_back(productsOf(list[i].name, list[i].bytes, withEverything()));
                pageTogether[t].push_back(zentrimo::runOnBytes({{"in.tsv", list[i].bytes}}, {"--jobs", "2"}));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 2; ++t) {
        for (std::size_t k = 0; k < list.size(); ++k) {
            const std::size_t i = t == 0 ? k : list.size() - 1 - k;
            SCOPED_TRACE(list[i].name);
            EXPECT_TRUE(together[t][k] == alone[i]);
            EXPECT_EQ(pageTogether[t][k].status, pageAlone[i].status);
            EXPECT_EQ(pageTogether[t][k].standardError, pageAlone[i].standardError);
            ASSERT_EQ(pageTogether[t][k].files.size(), pageAlone[i].files.size());
            for (std::size_t f = 0; f < pageAlone[i].files.size(); ++f) {
                EXPECT_EQ(pageTogether[t][k].files[f].bytes, pageAlone[i].files[f].bytes);
            }
        }
    }
}

// A plate table's bytes handed over whole read as the same bytes read from a
// stream: an empty input, CR LF line ends, a CR of its own and a NUL byte.
TEST(pipeline, aTablesBytesReadAsTheSameBytesFromAStream) {
    const std::string plate = zentrimo::test::readFile(zentrimo::test::dataPath("boggy.tsv"));
    std::string crlf;
    for (char c : plate) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& bytes :
         {std::string(), plate, crlf, plate + std::string("\0tail\n", 6), std::string("Cycle\tA_1_1\r\r\n1\t2\r")}) {
        Zentrimo fromBytes;
        std::ostringstream lines;
        fromBytes.setStreams(lines, lines);
        fromBytes.plateAnalyzeBytes(bytes, 0);
        Zentrimo fromStream;
        fromStream.setStreams(lines, lines);
        std::istringstream stream(bytes);
        fromStream.plateAnalyze(stream, 0);
        std::string a, b;
        EXPECT_EQ(fromBytes.errorCode, fromStream.errorCode);
        fromBytes.saveResults(a, 0);
        fromStream.saveResults(b, 0);
        EXPECT_EQ(a, b);
    }
}

}  // namespace
