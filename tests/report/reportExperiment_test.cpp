// The experiment around the relative quantities in the report: the tests
// beside each target's expression, the standard curves and the reference
// stability, each shown (and linked) only when the run made it, hostile
// names kept out of the markup, and the drawings read back: the standards,
// the unknowns and the fitted line where their numbers put them, the bars and
// the limit of the pairwise variation on their axis. The experiment is set by
// hand; its numbers are tested in tests/quant.
#include "reportExperimentFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace reportExperiment;

TEST(reportExperiment, eachSectionAndItsLinkOnlyWhenTheRunMadeIt) {
    const QuantRun all = experiment();
    QuantRun none = all;
    none.curves.clear();
    none.tests.rows.clear();
    none.stability.reset();
    QuantRun curvesOnly = none;
    curvesOnly.curves = all.curves;
    QuantRun testsOnly = none;
    testsOnly.tests = all.tests;
    QuantRun stabilityOnly = none;
    stabilityOnly.stability = all.stability;
    const struct {
        const char* label;
        const QuantRun* run;
        bool curves, tests, stability;
    } cases[] = {
        {"no quantities", nullptr, false, false, false},   {"nothing besides", &none, false, false, false},
        {"curves", &curvesOnly, true, false, false},       {"tests", &testsOnly, false, true, false},
        {"stability", &stabilityOnly, false, false, true}, {"all", &all, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string p = page(c.run);
        EXPECT_EQ(p.find("<h2 id=\"standard-curves\">Standard curves</h2>") != std::string::npos, c.curves);
        EXPECT_EQ(p.find("<a href=\"#standard-curves\">Standard curves</a>") != std::string::npos, c.curves);
        EXPECT_EQ(p.find("<h2 id=\"reference-stability\">Reference stability</h2>") != std::string::npos, c.stability);
        EXPECT_EQ(p.find("<a href=\"#reference-stability\">Reference stability</a>") != std::string::npos, c.stability);
        EXPECT_EQ(count(p, "<table class=\"expr tests\">"), c.tests ? 2u : 0u);
        EXPECT_EQ(p.find("Tests between conditions") != std::string::npos, c.tests);
        EXPECT_EQ(p.find("<h2 id=\"answer\">Answer</h2>") != std::string::npos, c.tests);
        EXPECT_EQ(p.find("<a href=\"#answer\">Answer</a>") != std::string::npos, c.tests);
        EXPECT_TRUE(validUtf8(p));
    }
    // In the contents and on the page: after the relative expression, the
    // curves before the stability, both before the samples.
    const std::string p = page(&all);
    const std::vector<std::string> ids = {"expression", "standard-curves", "reference-stability", "samples"};
    for (std::size_t k = 0; k + 1 < ids.size(); ++k) {
        EXPECT_LT(p.find("<a href=\"#" + ids[k] + "\">"), p.find("<a href=\"#" + ids[k + 1] + "\">")) << ids[k];
        EXPECT_LT(p.find("<h2 id=\"" + ids[k] + "\">"), p.find("<h2 id=\"" + ids[k + 1] + "\">")) << ids[k];
    }
    // Without the two sections, the answer, their links and the tests, the
    // page is the one of a run that made none of them.
    std::string rest = p;
    for (const char* id : {"answer", "standard-curves", "reference-stability"}) {
        const std::string s = section(p, id);
        rest.erase(rest.find(s), s.size());
    }
    for (const char* item :
         {"<a href=\"#answer\">Answer</a> \xC2\xB7 ", "<a href=\"#standard-curves\">Standard curves</a> \xC2\xB7 ",
          "<a href=\"#reference-stability\">Reference stability</a> \xC2\xB7 "}) {
        rest.erase(rest.find(item), std::string(item).size());
    }
    for (std::size_t at; (at = rest.find("<table class=\"expr tests\">")) != std::string::npos;) {
        rest.erase(at, rest.find("</table>\n", at) + 9 - at);
    }
    const std::size_t note = rest.find("<p>Tests between conditions");
    ASSERT_NE(note, std::string::npos);
    rest.erase(note, rest.find("</p>\n", note) + 5 - note);
    EXPECT_EQ(rest, page(&none));
}

TEST(reportExperiment, testTableGivesFoldIntervalPAndAdjustedPPerTarget) {
    const QuantRun run = experiment();
    const std::string p = page(&run);
    const std::string dil = details(p, "data-target=\"1\""), ref = details(p, "data-target=\"2\"");
    ASSERT_FALSE(dil.empty());
    ASSERT_FALSE(ref.empty());
    EXPECT_NE(section(p, "expression").find("each condition against the control <b>A</b>"), std::string::npos);
    // The control was not named: how it was chosen. The adjustment counts
    // the tests that gave a p.
    EXPECT_NE(section(p, "expression")
                  .find("against the control <b>A</b> (first in the file; choose with <code>--control</code>), "),
              std::string::npos);
    EXPECT_NE(section(p, "expression").find("over all 3 tests of the targets of interest"), std::string::npos);
    // The comparison, its n's, fold with interval (two decimals), test, p
    // and adjusted p (two significant digits), each with its full value in
    // the tooltip; the condition without a test says why; the overall test
    // by its name.
    EXPECT_NE(dil.find("<tr><td>B vs A</td><td>3 vs 3</td><td>" + shown("1.234567", "1.23") + "</td><td>" +
                       shown("0.5 .. 1.96912", "0.50 .. 1.97") + "</td><td>Welch t-test</td><td>" +
                       shown("0.0123456", "0.012") + "</td><td>" + shown("0.0246912", "0.025") +
                       "</td><td class=\"flags\"></td></tr>"),
              std::string::npos)
        << dil;
    EXPECT_NE(dil.find("<tr><td>C vs A</td><td>1 vs 3</td><td>" + shown("2", "2.00") + "</td><td>" + kDash +
                       "</td><td>" + kDash + "</td><td>" + kDash + "</td><td>" + kDash +
                       "</td><td class=\"flags\"><span>single-sample</span> \xC2\xB7 fewer than 2 samples in the "
                       "condition or the control</td></tr>"),
              std::string::npos)
        << dil;
    EXPECT_NE(dil.find("<tr><td>all conditions</td><td>7</td><td>" + kDash + "</td><td>" + kDash +
                       "</td><td>Welch ANOVA</td><td>" + shown("0.03", "0.030") + "</td><td>" +
                       shown("0.045", "0.045") + "</td>"),
              std::string::npos)
        << dil;
    // Each target's tests in its own block, after its table of rows.
    EXPECT_EQ(dil.find("0.3125"), std::string::npos);
    EXPECT_NE(ref.find("<tr><td>B vs A</td><td>3 vs 3</td><td>" + shown("-0.25", "-0.25") + "</td><td>" +
                       shown("-0.75 .. 0.25", "-0.75 .. 0.25") + "</td><td>Welch t-test</td><td>" +
                       shown("0.3125", "0.31") + "</td><td>" + shown("0.46875", "0.47") + "</td>"),
              std::string::npos)
        << ref;
    EXPECT_EQ(ref.find("all conditions"), std::string::npos);
    EXPECT_LT(ref.find("<table class=\"expr\">"), ref.find("<table class=\"expr tests\">"));

    // A p far below what a test can tell is a bound, the number in the
    // tooltip.
    QuantRun tiny = run;
    tiny.tests.rows[0].p = 1e-12;
    tiny.tests.rows[0].pAdjusted = 4e-12;
    EXPECT_NE(details(page(&tiny), "data-target=\"1\"")
                  .find("<td>Welch t-test</td><td>" + shown("1e-12", "&lt; 0.0001") + "</td><td>" +
                        shown("4e-12", "&lt; 0.0001") + "</td>"),
              std::string::npos);

    // A control the run lacks is said in place of the tests.
    QuantRun refused = run;
    refused.tests.rows.clear();
    refused.tests.problem = "control '<Z>' is not a condition of this run";
    const std::string s = section(page(&refused), "expression");
    EXPECT_NE(s.find("<p class=\"bad\">No tests between conditions: control &#39;&lt;Z&gt;&#39; is not a "
                     "condition of this run</p>"),
              std::string::npos)
        << s.substr(0, 2000);
    EXPECT_EQ(s.find("expr tests"), std::string::npos);
}

// The answer first, above the summary: a line per target of interest and
// condition against the control, in the words of standard error, and the
// references, which are not tested, named with their stability.
TEST(reportExperiment, theAnswerOfTheTestsComesFirst) {
    QuantRun run = experiment();
    std::string p = page(&run);
    EXPECT_LT(p.find("<a href=\"#answer\">Answer</a> \xC2\xB7 <a href=\"#summary\">"), p.find("<h2 id=\"answer\">"));
    EXPECT_LT(p.find("<h2 id=\"answer\">"), p.find("<h2 id=\"summary\">"));
    std::string answer = section(p, "answer");
    EXPECT_NE(answer.find("against the control <b>A</b> (first in the file; choose with <code>--control</code>): "),
              std::string::npos)
        << answer;
    EXPECT_NE(answer.find("<ul class=\"answer\"><li>Dil: B 2.4x A (1.4-3.9), adjusted p 0.025, n 3 vs 3</li><li>Dil: "
                          "C 4.0x A (no interval), no p: fewer than 2 samples in the condition or the control, n 1 vs "
                          "3</li><li>Ref: B 0.84x A (0.59-1.2), adjusted p 0.47, n 3 vs 3</li></ul>\n"),
              std::string::npos)
        << answer;
    EXPECT_EQ(answer.find("not tested"), std::string::npos);

    // Ref a reference: not tested, named after the answers with its M.
    run.quantification.references = {"Ref"};
    run.quantification.normalised = true;
    run.tests.rows[3].flags = {TestFlag::reference};
    run.tests.controlGiven = true;
    p = page(&run);
    answer = section(p, "answer");
    EXPECT_EQ(answer.find("<li>Ref:"), std::string::npos);
    EXPECT_NE(answer.find("against the control <b>A</b>: "), std::string::npos) << answer;
    EXPECT_NE(answer.find("</ul>\n<p>reference, not tested: Ref (M 0.500)</p>"), std::string::npos) << answer;
}

TEST(reportExperiment, namesAppearAsTextNeverAsMarkup) {
    const std::string hostile = "<b>Dil</b>&'\"";
    const std::string escaped = "&lt;b&gt;Dil&lt;/b&gt;&amp;&#39;&quot;";
    QuantRun run = experiment();
    run.quantification.targets[0] = hostile;
    for (QuantRow& r : run.quantification.rows) {
        if (r.target == "Dil") r.target = hostile;
    }
    run.curves[0].target = hostile;
    run.curves[0].unit = "<i>ng</i>";
    run.curves[0].leftOut[0].name = "<s>" + hostile;
    StandardCurve none;
    none.target = "<u>Flat</u>";
    none.flags = {CurveFlag::noCurve};
    none.reason = "all standards at <one> quantity";
    run.curves.push_back(none);
    run.tests.control = "<A>";
    for (TestRow& r : run.tests.rows) {
        if (r.target == "Dil") r.target = hostile;
        if (r.condition == "B") r.condition = "<B>";
        r.control = "<A>";
    }
    run.stability->steps[0].values[1].target = hostile;
    run.stability->ranking[0] = hostile;
    const std::string p = page(&run);
    for (const char* id : {"answer", "expression", "standard-curves", "reference-stability"}) {
        SCOPED_TRACE(id);
        const std::string s = section(p, id);
        ASSERT_FALSE(s.empty());
        for (const char* raw : {"<b>Dil", "<i>", "<s>", "<u>", "<one>", "<A>", "<B>"}) {
            EXPECT_EQ(s.find(raw), std::string::npos) << raw;
        }
    }
    EXPECT_NE(section(p, "standard-curves").find("<summary>" + escaped + " (8 points)</summary>"), std::string::npos);
    EXPECT_NE(section(p, "standard-curves").find(">quantity (&lt;i&gt;ng&lt;/i&gt;), log10 axis</text>"),
              std::string::npos);
    EXPECT_NE(section(p, "standard-curves").find("<tr><td>&lt;s&gt;" + escaped + "</td>"), std::string::npos);
    EXPECT_NE(section(p, "standard-curves").find("No curve: all standards at &lt;one&gt; quantity"), std::string::npos);
    EXPECT_NE(section(p, "expression").find("<tr><td>&lt;B&gt; vs &lt;A&gt;</td>"), std::string::npos);
    EXPECT_NE(section(p, "reference-stability").find(">" + escaped + "</text>"), std::string::npos);
    EXPECT_NE(section(p, "reference-stability").find("1. <b>" + escaped + "</b>"), std::string::npos);
    EXPECT_TRUE(validUtf8(p));
    EXPECT_EQ(p.find("<script"), std::string::npos);
}

}  // namespace
