// The tidy result table: its header, one line per sample with full-precision
// numbers, empty cells where the result table writes "Error!", the outcome
// code and what it means.
#include "output/tidyResults.h"

#include "base/numberText.h"
#include "finishedAnalyzer.h"
#include "output/runOutcome.h"
#include "support/finishedRuns.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

const std::string kHeader =
    "sample\tlogistic_a\tlogistic_b\tlogistic_x0\tlogistic_y0\tlogistic_pvalue\tnoise_spe\t"
    "end_of_exp_phase_sdm\tcp_spe\tcp_sdm\tdynamic_threshold\tlower_cycle\tupper_cycle\t"
    "phase_first_reading\tphase_last_reading\t"
    "points_for_regression\tregression_windows\tweighted_pvalue\tweighted_pvalue_stderr\tefficiency\t"
    "efficiency_stderr\tct\treplicate_group\tgene\tstatus\tflags\tmessage\n";

std::string tabs(int count) { return std::string(static_cast<std::size_t>(count), '\t'); }

TEST(tidyResults, headerNamesTheTwentySevenColumns) {
    EXPECT_EQ(zentrimo::tidyColumns().size(), 27u);
    Zentrimo a;
    a.errorMessages = {"Open input file failed!\n"};
    a.errorCode = -10004;
    // No sample: the header alone, so a reader still finds every column.
    EXPECT_EQ(zentrimo::tidyResults(zentrimo::test::finished(a)), kHeader);
}

TEST(tidyResults, oneLinePerSampleWithEmptyCellsWhereTheTableSaysError) {
    Zentrimo a;
    zentrimo::test::fill(a);
    const std::string firstSix = "1.5\t-6.5\t20.25\t0.125\t1e-30\t0.1";
    // clang-format off
    const std::string expected =
        kHeader +
        // analysed: every value, 0.1 and 1/3 at full precision; the phase as
        // cycles 9.5 to 14.5, then as positions 7 to 12; the only analysed
        // sample of its group, in the only group of its gene
        "g1_a_1\t" + firstSix + "\t0.5\t14.5\t19\t0.3\t9.5\t14.5\t7\t12\t6\t20\t0.001\t0.004\t0.1\t"
        "0.3333333333333333\t18\tg1_a\tg1\t0\tsingle-replicate;single-group\t\n"
        // no exponential window: values 10 to 17 and both positions empty, CT kept
        "g1_a_2\t" + firstSix + "\t0.5\t14.5\t19\t0.3" + tabs(10) + "\t18.5"
        "\tg1_a\tg1\t10002\tsingle-group\t" + zentrimo::outcomeExplanation(10002) + "\n"
        // no exponential phase: value 6 and values 8 to 18 empty, CP(SPE) kept
        "g1_b_1\t" + firstSix + "\t\t-2.5" + tabs(13) +
        "\tg1_b\tg1\t10003\t\t" + zentrimo::outcomeExplanation(10003) + "\n"
        // logistic fit failed: every value empty
        "g2_c_1" + tabs(21) + "\tg2_c\tg2\t-100007\t\t" + zentrimo::outcomeExplanation(-100007) + "\n"
        // analysed with a negative efficiency standard error: window values empty
        "g2_c_2\t1.5\t-6.5\t20.25\t0.125\tinf\tnan\t0.5\t14.5\t19\t0.3" + tabs(10) +
        "\t18\tg2_c\tg2\t0\tsingle-replicate;single-group\t\n";
    // clang-format on
    EXPECT_EQ(zentrimo::tidyResults(zentrimo::test::finished(a)), expected);
}

TEST(tidyResults, groupAndGeneFollowTheSampleName) {
    Zentrimo a;
    a.sampleNames = {"Cycle", "plain", "gene_only", "a_b_c_d"};
    a.sampleResults = {zentrimo::test::analysedRow(), zentrimo::test::analysedRow(), zentrimo::test::analysedRow()};
    const std::string tidy = zentrimo::tidyResults(zentrimo::test::finished(a));
    // The group is the name up to its second "_", the gene the group up to its first.
    EXPECT_NE(tidy.find("\nplain\t"), std::string::npos);
    EXPECT_NE(tidy.find("\t18\tplain\tplain\t0\t\t\n"), std::string::npos);
    EXPECT_NE(tidy.find("\t18\tgene_only\tgene\t0\t\t\n"), std::string::npos);
    EXPECT_NE(tidy.find("\t18\ta_b\ta\t0\t\t\n"), std::string::npos);
}

TEST(tidyResults, numbersAreTheShortestTextThatReadsBackExactly) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {2.0, "2"},
        {-0.0, "-0"},
        {1e-30, "1e-30"},
        {1e21, "1e+21"},
        {123456789012.0, "123456789012"},
        {0.8881159720354603, "0.8881159720354603"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},  // the smallest subnormal
        {nan, "nan"},
        {-nan, "nan"},  // the sign of a NaN means nothing to a reader
        {inf, "inf"},
        {-inf, "-inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = zentrimo::shortestNumber(c.value);
        EXPECT_EQ(text, c.text);
        if (std::isfinite(c.value)) {
            EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value);
        }
    }
}

}  // namespace

namespace {

const std::string kOriginHeader =
    "well\tsample_type\trun\tsample_id\tsample_description\tquantity\tquantity_unit\tannotations\ttarget\t"
    "target_type\ttarget_efficiency\tinstrument_cq";

TEST(tidyResults, anInstrumentExportAddsTheOriginColumnsAfterTheName) {
    Zentrimo a;
    a.sampleNames = {"Cycle", "g_a_1", "g_a_2"};
    a.sampleResults = {zentrimo::test::analysedRow(), zentrimo::test::analysedRow()};
    const std::string plain = zentrimo::tidyResults(zentrimo::test::finished(a));
    const std::string text = zentrimo::tidyResults(zentrimo::test::finished(a, {{"A1", "std"}}));
    // The header gains twelve columns after "sample" and ntc_ct_gap after
    // "flags"; the rest of each line is the plate table's line unchanged
    // (the gap empty but for an amplified negative control), and a sample
    // beyond the list has empty cells.
    const std::string header = kHeader.substr(6, kHeader.size() - 7);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "sample\t" + kOriginHeader + header.substr(0, header.find("\tmessage")) + "\tntc_ct_gap\tmessage");
    const std::string plainFirst = plain.substr(plain.find('\n') + 1);
    const std::string plainLine = plainFirst.substr(5, plainFirst.find('\n') - 5);
    const std::string first = text.substr(text.find('\n') + 1);
    EXPECT_EQ(first.substr(0, first.find('\n')), "g_a_1\tA1\tstd" + tabs(10) + plainLine + "\t");
    EXPECT_NE(text.find("\ng_a_2" + tabs(13) + "1.5\t"), std::string::npos);
}

// Every origin cell of a sample with all roles, and of one with none: text
// as it stands (control characters as spaces, so no cell is cut), numbers
// in their shortest exact text, an absent number an empty cell and never 0.
TEST(tidyResults, originCellsHoldTheRolesAndLeaveAbsentNumbersEmpty) {
    Zentrimo a;
    a.sampleNames = {"Cycle", "ACTB_s_1", "ACTB_u_1"};
    a.sampleResults = {zentrimo::test::analysedRow(), zentrimo::test::analysedRow()};
    zentrimo::SampleOrigin full = zentrimo::test::originWithEveryRole("B3", 0.1);
    full.run = "run 1";
    full.sampleDescription = "line\tone\ntwo";
    full.targetEfficiency = 1.0 / 3.0;
    full.instrumentCq = 21.5;
    zentrimo::SampleOrigin bare;
    bare.well = "B4";
    bare.sampleType = "ntc";
    const std::string text = zentrimo::tidyResults(zentrimo::test::finished(a, {full, bare}));
    EXPECT_NE(text.find("\nACTB_s_1\tB3\tstd\trun 1\ts\tline one two\t0.1\tcop\tdonor=P7;organ=liver\tACTB\tref\t"
                        "0.3333333333333333\t21.5\t1.5\t"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nACTB_u_1\tB4\tntc" + tabs(11) + "1.5\t"), std::string::npos) << text;
}

}  // namespace
