// --report: how the named form takes it, which command lines it refuses before
// anything is read, and the built program writing a report next to an
// unchanged result.
#include "app/namedOptions.h"
#include "app/namedRun.h"

#include "support/files.h"
#include "support/process.h"
#include "support/resultTable.h"
#include "support/scratch.h"
#include "support/tables.h"

#include "reportPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

TEST(reportOption, isTakenWithOneInputOnly) {
    const zentrimo::NamedCommandLine line = zentrimo::parseNamedOptions({"--report", "r.html", "p.tsv"});
    ASSERT_EQ(line.request, zentrimo::NamedRequest::run) << line.problem;
    ASSERT_TRUE(line.options.report.has_value());
    EXPECT_EQ(*line.options.report, "r.html");
    EXPECT_FALSE(zentrimo::parseNamedOptions({"p.tsv", "-q"}).options.report.has_value());

    struct Refused {
        std::vector<std::string> values;
        const char* problem;
    };
    const Refused cases[] = {
        {{"--report", "r.html", "a.tsv", "b.tsv"}, "--report takes one input file, 2 given"},
        {{"--report", "-", "a.tsv"}, "--report needs a file name, not '-'"},
        {{"--report"}, "option --report needs a value"},
        {{"--report", "--quiet", "a.tsv"}, "option --report needs a value (found '--quiet')"},
        {{"--report=", "a.tsv"}, "option --report needs a value"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.problem);
        const zentrimo::NamedCommandLine refused = zentrimo::parseNamedOptions(c.values);
        EXPECT_EQ(refused.request, zentrimo::NamedRequest::usageError);
        EXPECT_EQ(refused.problem, c.problem);
    }
    EXPECT_NE(zentrimo::namedHelpText().find("--report FILE"), std::string::npos);
}

TEST(reportOption, planRefusesAReportThatCannotBeWrittenOrWouldReplaceAFile) {
    zentrimo::test::Scratch scratch;
    zentrimo::test::copyData("boggy.tsv", scratch.file("p.tsv"));
    const std::string input = scratch.file("p.tsv").string();
    const std::string missing = scratch.file("none").string();
    const struct {
        std::vector<std::string> values;
        std::string problem;
    } cases[] = {
        {{"--report", missing + "/r.html", input}, "output directory '" + missing + "' does not exist"},
        {{"--report", input, input}, "the report '" + input + "' would replace the input '" + input + "'"},
        {{"-o", scratch.file("r.tsv").string(), "--report", scratch.file("r.tsv").string(), input},
         "the report '" + scratch.file("r.tsv").string() + "' would replace the result '" +
             scratch.file("r.tsv").string() + "'"},
        // Without -o the result goes next to the input as p.results.tsv.
        {{"--report", scratch.file("p.results.tsv").string(), input},
         "the report '" + scratch.file("p.results.tsv").string() + "' would replace the result '" +
             scratch.file("p.results.tsv").string() + "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        const zentrimo::NamedCommandLine line = zentrimo::parseNamedOptions(c.values);
        ASSERT_EQ(line.request, zentrimo::NamedRequest::run) << line.problem;
        EXPECT_EQ(zentrimo::planRun(line.options).problem, c.problem);
    }
    const zentrimo::NamedCommandLine fine =
        zentrimo::parseNamedOptions({"--report", scratch.file("r.html").string(), input});
    const zentrimo::RunPlan plan = zentrimo::planRun(fine.options);
    EXPECT_EQ(plan.problem, "");
    ASSERT_EQ(plan.files.size(), 1u);
    EXPECT_EQ(plan.files[0].report, scratch.file("r.html").string());
}

TEST(reportOption, programWritesTheReportAndAnUnchangedResult) {
    zentrimo::test::Scratch scratch;
    zentrimo::test::copyData("golden/htPCR_60.tsv", scratch.file("p.tsv"));
    const zentrimo::test::ProcessRun plain = scratch.zentrimo({"-q", "-o", "r.tsv", "p.tsv"});
    const std::string plainResult = zentrimo::test::readFile(scratch.file("r.tsv"));
    const zentrimo::test::ProcessRun reported = scratch.zentrimo({"-q", "--report", "p.html", "-o", "r.tsv", "p.tsv"});
    // The last sample of this plate has no accepted window: status 2.
    EXPECT_EQ(plain.exitStatus, 2) << plain.err;
    EXPECT_EQ(reported.exitStatus, 2) << reported.err;
    EXPECT_EQ(reported.err, plain.err);
    EXPECT_EQ(zentrimo::test::readFile(scratch.file("r.tsv")), plainResult);
    const std::string page = zentrimo::test::readFile(scratch.file("p.html"));
    EXPECT_EQ(count(page, "data-sample=\""), 60u);
    // 34 samples failed, as the errors of this plate's golden result list.
    EXPECT_EQ(count(page, "<figure class=\"panel failed\""), 34u);
    EXPECT_NE(page.find("<td>Input</td><td>p.tsv</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>Result</td><td>r.tsv</td>"), std::string::npos);
    // The kept curves reach the page: every panel draws its readings, in
    // its linear view and in its log view (a second set of dots).
    for (int s = 1; s <= 60; ++s) {
        const std::string p = zentrimo::test::panel(page, s);
        const std::size_t linear = p.find("<g class=\"lin\">");
        ASSERT_NE(linear, std::string::npos) << s;
        EXPECT_NE(p.substr(linear, p.find("<g class=\"log\">") - linear).find("<path class=\"pts\""), std::string::npos)
            << s;
    }
}

TEST(reportOption, aReportThatCannotBeWrittenIsAnOutputFailure) {
    zentrimo::test::Scratch scratch;
    zentrimo::test::copyData("boggy.tsv", scratch.file("p.tsv"));
    // A device whose every write fails in the report's place: the page is
    // not written, and so neither is the result, which would otherwise stand
    // without its page; the summary names the page.
    const zentrimo::test::ProcessRun run = scratch.zentrimo({"-q", "--report", "/dev/full", "-o", "r.tsv", "p.tsv"});
    EXPECT_EQ(run.exitStatus, 13);
    EXPECT_EQ(run.err,
              "zentrimo: report '/dev/full' cannot be written\n"
              "zentrimo: p.tsv: 12 samples: 12 analysed; output file cannot be written -> /dev/full\n");
    EXPECT_FALSE(std::filesystem::exists(scratch.file("r.tsv")));
}

}  // namespace
