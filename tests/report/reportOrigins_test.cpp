// The report of a plate from an instrument export: each panel names its well
// and sample type, and a negative control whose curve did not amplify (it
// has no CT) is counted apart from the failed samples and not framed as
// failed, while one with a CT is flagged; a plate table's page has none of
// this.
#include "report/htmlReport.h"

#include "output/runOutcome.h"
#include "report/htmlText.h"

#include "../output/finishedAnalyzer.h"

#include "reportPage.h"
#include "support/finishedRuns.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const zentrimo::RunInfo kInfo{"9.8.7", "export.rdml", "export.results.tsv"};

using zentrimo::test::panel;

// Samples 1 and 5 analysed, 2 to 4 not (see fill()): 2 is a no-template
// control without an exponential window but with a CT (18.5, 0.5 after the
// unknown 1), 4 a no-RT control without amplification, 3 an unknown that
// failed, and 5 a no-template control that was analysed (CT 18).
std::string exportPage() {
    Zentrimo a;
    zentrimo::test::fill(a);
    return zentrimo::htmlReport(
        zentrimo::test::finished(a, {{"A1", "unkn"}, {"A2", "ntc"}, {"B1", "unkn"}, {"H12", "nrt"}, {"C3", "ntc"}}),
        kInfo);
}

TEST(reportOrigins, panelsShowWellAndTypeAndNegativeControlsAreNotFailed) {
    const std::string page = exportPage();
    const struct {
        int number;
        const char* origin;
        const char* frame;
        bool outcome;  // the alarm-coloured outcome line
    } cases[] = {
        {1, "A1 \xC2\xB7 unkn", "<figure class=\"panel\"", false},
        {2, "A2 \xC2\xB7 ntc", "<figure class=\"panel failed\"", true},
        {3, "B1 \xC2\xB7 unkn", "<figure class=\"panel failed\"", true},
        {4, "H12 \xC2\xB7 nrt", "<figure class=\"panel control\"", false},
        {5, "C3 \xC2\xB7 ntc", "<figure class=\"panel\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string p = panel(page, c.number);
        ASSERT_FALSE(p.empty());
        EXPECT_NE(p.find(std::string("<span class=\"origin\">") + c.origin), std::string::npos) << p;
        EXPECT_EQ(p.rfind(c.frame, 0), 0u) << p;
        EXPECT_EQ(p.find("class=\"outcome\"") != std::string::npos, c.outcome) << p;
    }
    EXPECT_NE(panel(page, 4).find(zentrimo::htmlText(zentrimo::kControlExplanation)), std::string::npos);
    EXPECT_EQ(panel(page, 4).find("class=\"why\""), std::string::npos);
    // Its outcome's own message still travels with it, as a tooltip.
    EXPECT_NE(panel(page, 4).find("Sample#4:g2_c_1, Logistic regression failed!"), std::string::npos);
    // Controls with a CT are flagged, with the gap to the earliest unknown
    // of their target where one has a CT.
    EXPECT_EQ(panel(page, 2).find("as expected of a negative control"), std::string::npos);
    EXPECT_NE(panel(page, 2).find("<span>negative-control-amplified</span> (CT gap 0.5)"), std::string::npos);
    EXPECT_NE(panel(page, 5).find("<span>negative-control-amplified</span> (CT gap 0)"), std::string::npos);
    EXPECT_EQ(panel(page, 4).find("negative-control-amplified"), std::string::npos);
}

TEST(reportOrigins, summaryCountsNegativeControlsApartFromFailures) {
    const std::string page = exportPage();
    EXPECT_NE(page.find("<td>Samples</td><td>5</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>Analysed</td><td>2</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>Failed</td><td><span class=\"bad\">2</span></td>"), std::string::npos);
    EXPECT_NE(page.find("<td>Negative controls without amplification</td><td>1</td>"), std::string::npos);
    // Samples 2 and 3 are listed among the failures, the control 4 is not.
    EXPECT_NE(page.find("<td>&nbsp;&nbsp;No exponential phase</td><td>1</td>"), std::string::npos);
    // Each outcome's row says in its tooltip what the outcome means.
    EXPECT_NE(
        page.find("<tr title=\"" + zentrimo::htmlText(zentrimo::outcomeExplanation(zentrimo::kNoExponentialPhase)) +
                  "\"><td>&nbsp;&nbsp;No exponential phase</td>"),
        std::string::npos);
    EXPECT_NE(page.find("<tr title=\"" + zentrimo::htmlText(zentrimo::kControlExplanation) +
                        "\"><td>Negative controls without amplification</td><td>1</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<td>&nbsp;&nbsp;No exponential window accepted</td><td>1</td>"), std::string::npos);
    EXPECT_EQ(page.find("<td>&nbsp;&nbsp;Logistic fit failed</td>"), std::string::npos);
    EXPECT_NE(page.find("<tr><td>negative-control-amplified</td><td>2</td>"), std::string::npos);
    // Gene g1 (samples 1 to 3) has two failed samples, g2 (4 and 5) none.
    EXPECT_NE(page.find("g1 (3 samples, <span class=\"bad\">2 failed</span>)"), std::string::npos);
    EXPECT_NE(page.find("g2 (2 samples)"), std::string::npos);
}

TEST(reportOrigins, aPlateTablePageHasNoOriginsAndCountsEveryFailure) {
    Zentrimo a;
    zentrimo::test::fill(a);
    const std::string page = zentrimo::htmlReport(zentrimo::test::finished(a), kInfo);
    EXPECT_EQ(page.find("class=\"origin\""), std::string::npos);
    EXPECT_EQ(page.find("Negative controls"), std::string::npos);
    EXPECT_NE(page.find("<td>Failed</td><td><span class=\"bad\">3</span></td>"), std::string::npos);
    // An export without negative controls still says it has none.
    const std::string exportWithout = zentrimo::htmlReport(zentrimo::test::finished(a, {{"A1", "unkn"}}), kInfo);
    EXPECT_NE(exportWithout.find("<td>Negative controls without amplification</td><td>0</td>"), std::string::npos);
    EXPECT_NE(exportWithout.find("<td>Failed</td><td><span class=\"bad\">3</span></td>"), std::string::npos);
}

}  // namespace
