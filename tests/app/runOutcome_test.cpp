// How a named run ends: its exit status and summary line count the samples
// (a negative control without amplification is what it should be, not a
// failure), JSON and the report carry the same counts and word; the
// analyzer's per-sample lines appear only with --verbose or --log, named by
// file and sample; -q leaves only the line of a file that stopped.
#include "output/runOutcome.h"
#include "analysis/resultLayout.h"
#include "pipeline/prefixedLines.h"
#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/tables.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace {

using zentrimo::test::ProcessRun;
using zentrimo::test::Scratch;

// The first `columns` columns of a plate: fewer samples, same readings.
std::string firstColumns(const std::string& plate, std::size_t columns) {
    std::string cut;
    for (const std::string& line : zentrimo::test::splitLines(plate)) {
        std::vector<std::string> cells = zentrimo::test::splitCells(line);
        cells.resize(std::min(cells.size(), columns));
        for (std::size_t k = 0; k < cells.size(); ++k) cut += (k > 0 ? "\t" : "") + cells[k];
        cut += "\n";
    }
    return cut;
}

// How often `what` occurs in `text`.
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

std::string competimer() { return zentrimo::test::readFile(zentrimo::test::dataPath("golden/competimer_30.tsv")); }

struct OutcomeCase {
    const char* name;
    std::string input;  // below tests/data, or "comp9" for nine competimer samples
    int exitStatus;
    const char* summary;  // after "zentrimo: <input>: "
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class namedOutcome : public testing::TestWithParam<OutcomeCase> {};

TEST_P(namedOutcome, exitStatusSummaryJsonAndReportAgree) {
    const OutcomeCase& c = GetParam();
    Scratch space;
    std::string input = c.input;
    if (input == "comp9") {
        zentrimo::test::writeFile(space / "comp9.tsv", firstColumns(competimer(), 10));
        input = "comp9.tsv";
    } else {
        input = zentrimo::test::dataPath(input).string();
    }
    const ProcessRun run = space.zentrimo({"--report", "r.html", "-o", "r.tsv", input});
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    const std::string summary = "zentrimo: " + input + ": " + c.summary + " -> r.tsv\n";
    ASSERT_GE(run.err.size(), summary.size());
    EXPECT_EQ(run.err.substr(run.err.size() - summary.size()), summary);

    ASSERT_EQ(space.zentrimo({"-q", "--format", "json", "-o", "r.json", input}).exitStatus, c.exitStatus);
    const nlohmann::json outcome = nlohmann::json::parse(zentrimo::test::readFile(space / "r.json"))["outcome"];
    const std::string word = outcome["status"];
    EXPECT_NE(summary.find("; " + word + " -> "), std::string::npos) << word;
    EXPECT_NE(summary.find(": " + std::to_string(outcome["samples"].get<int>()) +
                           " samples: " + std::to_string(outcome["analysed"].get<int>()) + " analysed"),
              std::string::npos);
    EXPECT_NE(zentrimo::test::readFile(space / "r.html").find("<tr><td>Outcome</td><td>"), std::string::npos);
    EXPECT_NE(zentrimo::test::readFile(space / "r.html").find(word), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    runs, namedOutcome,
    testing::Values(
        // Every sample analysed.
        OutcomeCase{"allAnalysed", "reps3.tsv", 0, "21 samples: 21 analysed; completed"},
        // Seven of nine samples fail: the last one was analysed, yet the run
        // is not clean.
        OutcomeCase{"someFailed", "comp9", 2,
                    "9 samples: 2 analysed, 7 failed (1 no exponential window, 6 no exponential phase); "
                    "completed with failed samples"},
        // Only the negative controls show no amplification, as they should.
        OutcomeCase{"onlyControlsFlat", "rdml/stepone_std.rdml", 0,
                    "24 samples: 21 analysed, 3 negative controls without amplification; completed"}),
    [](const testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

TEST(namedConsole, analyzerLinesOnlyWhenAskedForAndQuietMeansQuiet) {
    Scratch space;
    zentrimo::test::writeFile(space / "comp9.tsv", firstColumns(competimer(), 10));
    const ProcessRun plain = space.zentrimo({"-o", "a.tsv", "comp9.tsv"});
    const ProcessRun quiet = space.zentrimo({"-q", "-o", "b.tsv", "comp9.tsv"});
    const ProcessRun logged = space.zentrimo({"-q", "--log", "run.log", "-o", "c.tsv", "comp9.tsv"});
    const ProcessRun verbose = space.zentrimo({"--verbose", "-o", "d.tsv", "comp9.tsv"});
    for (const ProcessRun* run : {&plain, &quiet, &logged, &verbose}) {
        EXPECT_EQ(run->exitStatus, 2);
        EXPECT_EQ(run->out, "");
    }
    // By default one line; -q: none, as the file completed.
    EXPECT_EQ(zentrimo::test::splitLines(plain.err).size(), 1u) << plain.err;
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(logged.err, "");
    // The log holds what --verbose prints before its summary line, every
    // line named by file, the per-sample ones by sample too.
    const std::string log = zentrimo::test::readFile(space / "run.log");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(verbose.err.substr(0, log.size()), log);
    EXPECT_EQ(verbose.err.substr(log.size()), plain.err.substr(0, plain.err.find("-> ")) + "-> d.tsv\n");
    for (const std::string& line : zentrimo::test::splitLines(log)) {
        EXPECT_EQ(line.rfind("zentrimo: comp9.tsv: sample ", 0), 0u) << line;
    }
    EXPECT_NE(log.find("zentrimo: comp9.tsv: sample 3: Sample 3\n"), std::string::npos);
}

// A failed sample's line in the named form names its outcome and says what
// it means and what to try, in the words of the report and the tidy and
// JSON message; the positional form keeps its own line, and the result
// table its error list. A negative control without amplification is said
// to be what it should, and never as a failure.
TEST(namedConsole, aFailedSampleIsExplainedWhereThePositionalFormKeepsItsLine) {
    Scratch space;
    zentrimo::test::writeFile(space / "comp9.tsv", firstColumns(competimer(), 10));
    const ProcessRun verbose = space.zentrimo({"--verbose", "-o", "named.tsv", "comp9.tsv"});
    const ProcessRun positional = space.zentrimo({"comp9.tsv", "positional.tsv"});
    const std::string phase = ": no exponential phase: " + zentrimo::outcomeExplanation(zentrimo::kNoExponentialPhase);
    const std::string window =
        ": no exponential window: " + zentrimo::outcomeExplanation(zentrimo::kNoExponentialWindow);
    // Six samples lack a phase and one a window (see the summary above).
    EXPECT_EQ(count(verbose.err, phase + "\n"), 6u) << verbose.err;
    EXPECT_EQ(count(verbose.err, window + "\n"), 1u) << verbose.err;
    EXPECT_NE(verbose.err.find("zentrimo: comp9.tsv: sample 1" + phase), std::string::npos) << verbose.err;
    EXPECT_EQ(verbose.err.find("Error found! No Exponential"), std::string::npos) << verbose.err;
    EXPECT_EQ(count(positional.err, "Error found! No Exponential phase found!\n"), 6u);
    EXPECT_EQ(count(positional.err, "Error found! No Exponential window found!\n"), 1u);
    EXPECT_EQ(positional.err.find("no exponential phase:"), std::string::npos);
    // Both result tables are the same, error list included.
    const std::string table = zentrimo::test::readFile(space / "positional.tsv");
    EXPECT_NE(table.find("Error#1: Sample#"), std::string::npos);
    EXPECT_EQ(zentrimo::test::readFile(space / "named.tsv"), table);

    const ProcessRun controls =
        space.zentrimo({"--verbose", "-o", "r.tsv", zentrimo::test::dataPath("rdml/stepone_std.rdml").string()});
    EXPECT_EQ(controls.exitStatus, 0) << controls.err;
    EXPECT_EQ(count(controls.err, std::string(": ") + zentrimo::kControlExplanation + "\n"), 3u) << controls.err;
    EXPECT_EQ(controls.err.find("Error found! No Exponential"), std::string::npos);
    for (const zentrimo::OutcomeText& outcome : zentrimo::kOutcomeTexts) {
        EXPECT_EQ(controls.err.find(outcome.explanation), std::string::npos) << outcome.heading;
    }
}

TEST(namedConsole, aLogMustNotReplaceAnInputOrTheResult) {
    Scratch space;
    zentrimo::test::writeFile(space / "comp9.tsv", firstColumns(competimer(), 10));
    const auto before = space.snapshot();
    EXPECT_EQ(space.zentrimo({"--log", "comp9.tsv", "-o", "r.tsv", "comp9.tsv"}).exitStatus, 64);
    EXPECT_EQ(space.zentrimo({"--log", "r.tsv", "-o", "r.tsv", "comp9.tsv"}).exitStatus, 64);
    EXPECT_EQ(space.snapshot(), before);
}

// Lines reach every target whole, each begun with the prefix of the moment
// the line ends; with no target nothing is kept.
TEST(prefixedLines, wholeLinesWithTheirPrefixToEveryTarget) {
    std::ostringstream first, second;
    int sample = 1;
    {
        zentrimo::PrefixedLines lines({&first, &second}, [&sample] { return "s" + std::to_string(sample) + ": "; });
        std::ostream out(&lines);
        out << "Sample 1\nhalf";
        sample = 2;
        out << " line\n" << std::flush << "\n";
        out << "last, without its end";
    }
    const std::string expected = "s1: Sample 1\ns2: half line\ns2: \ns2: last, without its end\n";
    EXPECT_EQ(first.str(), expected);
    EXPECT_EQ(second.str(), expected);

    bool asked = false;
    zentrimo::PrefixedLines none({}, [&asked] {
        asked = true;
        return std::string();
    });
    std::ostream dropped(&none);
    dropped << "anything\n";
    EXPECT_TRUE(dropped.good());
    EXPECT_FALSE(asked);

    // A line is reworded whole, once complete, with the prefix of that moment.
    std::ostringstream reworded;
    {
        zentrimo::PrefixedLines lines(
            {&reworded}, [&sample] { return "s" + std::to_string(sample) + ": "; },
            [](const std::string& line) { return line == "old words" ? std::string("new words") : line; });
        std::ostream out(&lines);
        out << "old ";
        sample = 3;
        out << "words\nold words kept\nold words";
    }
    EXPECT_EQ(reworded.str(), "s3: new words\ns3: old words kept\ns3: new words\n");
}

}  // namespace
