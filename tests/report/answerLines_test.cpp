// The answer lines of tested conditions: the fold, its interval and the
// adjusted p in the words a biologist reads, and in words too wherever one
// of them does not exist; only targets of interest against the control get
// a line, and the references one line of their own with their stability.
#include "report/answerLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace zentrimo;
using zentrimo::report::answerLine;
using zentrimo::report::answerLines;
using zentrimo::report::referencesLine;

// NaN marks a value that does not exist (a fold, an interval end or a p), and kInf marks an
// interval end beyond any number.
const double kNaN = std::nan("");
const double kInf = std::numeric_limits<double>::infinity();

// Builds a row for ANF in Embryo against Adult, n 5 vs 9, from plain ratios stored as log2. p is
// half the adjusted p, so a line that shows the given value shows the adjusted one: for row(0.095,
// 0.060, 0.15, 0.0003), p is 0.00015 and the line reads 0.0003.
TestRow row(double fold, double low, double high, double pAdjusted) {
    TestRow r;
    r.target = "ANF";
    r.condition = "Embryo";
    r.control = "Adult";
    r.n = 5;
    r.nControl = 9;
    r.test = "Welch t-test";
    r.log2Fold = std::log2(fold);
    r.log2FoldLow = std::log2(low);
    r.log2FoldHigh = std::log2(high);
    r.p = pAdjusted / 2;
    r.pAdjusted = pAdjusted;
    return r;
}

TEST(answerLines, eachRowInWordsAndWhatDoesNotExistSaidSo) {
    const char* const single = "fewer than 2 samples in the condition or the control";
    struct Case {
        const char* name;
        TestRow row;
        const char* line;
    };
    std::vector<Case> cases;
    cases.push_back({"the answer", row(0.095, 0.060, 0.15, 0.0003),
                     "ANF: Embryo 0.095x Adult (0.060-0.15), adjusted p 0.0003, n 5 vs 9"});
    // The fold 1.26 prints as 1.3 and the lower end 1.004 as 1.0, which is two significant digits;
    // p from 0.01 up keeps two digits.
    cases.push_back({"two digits of p from 0.01", row(1.26, 1.004, 1.6, 0.046),
                     "ANF: Embryo 1.3x Adult (1.0-1.6), adjusted p 0.046, n 5 vs 9"});
    cases.push_back(
        {"p of 1", row(1.01, 0.5, 2.0, 1.0), "ANF: Embryo 1.0x Adult (0.50-2.0), adjusted p 1.0, n 5 vs 9"});
    // A p of 1e-9 shows as "< 0.0001". The ends 150.4 and 1234 round to 150 and 1200.
    cases.push_back({"a p below what a test tells", row(150.4, 96, 1234, 1e-9),
                     "ANF: Embryo 150x Adult (96-1200), adjusted p < 0.0001, n 5 vs 9"});
    // Once either end is in scientific form, the ends are joined by "to" instead of a dash. The
    // next case shows this holds when only the upper end is, with 200000 kept plain.
    cases.push_back({"an end in scientific form", row(0.015, 2.4e-05, 9.6, 0.11),
                     "ANF: Embryo 0.015x Adult (2.4e-05 to 9.6), adjusted p 0.11, n 5 vs 9"});
    cases.push_back({"a fold beyond a million", row(1.5e6, 2e5, 1.1e7, 0.004),
                     "ANF: Embryo 1.5e+06x Adult (200000 to 1.1e+07), adjusted p 0.004, n 5 vs 9"});
    // The interval ends passed here are overwritten with NaN, and the line says the rank test
    // gives none; p 0.03 prints as 0.030.
    TestRow rank = row(0.5, 1, 1, 0.03);
    rank.test = "Mann-Whitney U exact";
    rank.log2FoldLow = rank.log2FoldHigh = kNaN;
    cases.push_back(
        {"a rank test", rank, "ANF: Embryo 0.50x Adult (no interval with a rank test), adjusted p 0.030, n 5 vs 9"});
    // With one sample the fold is still printed, but the reason text takes the place of the p.
    TestRow one = row(2, 1, 1, kNaN);
    one.n = 1;
    one.test.clear();
    one.log2FoldLow = one.log2FoldHigh = one.p = kNaN;
    one.flags = {TestFlag::singleSample};
    one.reason = single;
    cases.push_back({"one sample", one,
                     "ANF: Embryo 2.0x Adult (no interval), no p: fewer than 2 samples in the condition or the "
                     "control, n 1 vs 9"});
    // This row copies the one-sample row and keeps its reason and flags. A NaN fold with n 0 names
    // the condition as the side with no sample; the next case, with nControl 0, names the control.
    TestRow empty = one;
    empty.n = 0;
    empty.log2Fold = kNaN;
    cases.push_back({"no sample in the condition", empty,
                     "ANF: Embryo vs Adult: no fold (Embryo has no sample with a value), no p: fewer than 2 samples "
                     "in the condition or the control, n 0 vs 9"});
    TestRow noControl = empty;
    noControl.n = 4;
    noControl.nControl = 0;
    cases.push_back({"no sample in the control", noControl,
                     "ANF: Embryo vs Adult: no fold (Adult has no sample with a value), no p: fewer than 2 samples "
                     "in the condition or the control, n 4 vs 0"});
    // One reason serves both for the missing fold and for the missing p.
    TestRow infinite = row(1, 1, 1, kNaN);
    infinite.log2Fold = infinite.log2FoldLow = infinite.log2FoldHigh = infinite.p = kNaN;
    infinite.reason = "a value is infinite";
    cases.push_back({"an infinite value", infinite,
                     "ANF: Embryo vs Adult: no fold (a value is infinite), no p: a value is infinite, n 5 vs 9"});
    // A log2 fold of 2000 has no double value, since 2^2000 is far above the largest double (about
    // 2^1024), so the fold is said to be beyond range while the adjusted p 0.20 still prints.
    TestRow huge = row(1, 1, 1, 0.2);
    huge.log2Fold = 2000;
    huge.log2FoldLow = 1990;
    huge.log2FoldHigh = kInf;
    cases.push_back({"a fold beyond any number", huge,
                     "ANF: Embryo vs Adult: no fold (beyond the range of numbers), adjusted p 0.20, n 5 vs 9"});
    TestRow flat = row(1, 1, 1, kNaN);
    flat.log2FoldLow = flat.log2FoldHigh = flat.p = kNaN;
    flat.n = flat.nControl = 3;
    flat.reason = "every value is the same: no spread, so no t";
    cases.push_back({"no spread", flat,
                     "ANF: Embryo 1.0x Adult (no interval), no p: every value is the same: no spread, so no t, n 3 "
                     "vs 3"});
    // Newline and tab in names print as '?', the notNormalised flag adds a closing clause, and
    // 0.125 rounds to 0.13.
    TestRow raw = row(0.25, 0.125, 0.5, 0.012);
    raw.flags = {TestFlag::notNormalised};
    raw.target = "Dil\nX";
    raw.condition = "B\t1";
    cases.push_back({"not normalised, control characters", raw,
                     "Dil?X: B?1 0.25x Adult (0.13-0.50), adjusted p 0.012, n 5 vs 9, not normalised"});
    for (const Case& c : cases) EXPECT_EQ(answerLine(c.row), c.line) << c.name;
}

// Of four rows, only the two against the control for a target of interest give lines. The "*"
// condition row and the row flagged as reference are dropped, and no rows give no lines.
TEST(answerLines, onlyTargetsOfInterestAgainstTheControl) {
    ConditionTests tests;
    tests.rows = {row(0.095, 0.06, 0.15, 0.0003), row(2, 1.5, 2.5, 0.02), row(1, 1, 1, 0.5), row(1, 1, 1, kNaN)};
    tests.rows[1].condition = "Larva";
    tests.rows[2].condition = "*";
    tests.rows[3].target = "GAPDH";
    tests.rows[3].flags = {TestFlag::reference};
    EXPECT_EQ(answerLines(tests), (std::vector<std::string>{
                                      "ANF: Embryo 0.095x Adult (0.060-0.15), adjusted p 0.0003, n 5 vs 9",
                                      "ANF: Larva 2.0x Adult (1.5-2.5), adjusted p 0.020, n 5 vs 9",
                                  }));
    EXPECT_TRUE(answerLines(ConditionTests{}).empty());
}

TEST(answerLines, theReferencesWithTheirStabilityWhereItWasMeasured) {
    Quantification q;
    q.references = {"GAPDH", "ACTB"};
    q.normalised = true;
    ConditionTests tests;
    tests.rows = {row(0.095, 0.06, 0.15, 0.0003)};
    ReferenceStability measured;
    // The M values come from the first step, not the later one where ACTB is 0.2. They are rounded
    // to three decimals and listed in the order of q.references.
    measured.steps = {{{{"ACTB", 0.41649}, {"GAPDH", 0.3771}, {"ANF", 0.9}}, "ANF"}, {{{"ACTB", 0.2}}, ""}};
    ReferenceStability others;
    // A step that holds none of the references reads as "not among the stability candidates".
    others.steps = {{{{"ANF", 0.5}, {"MYC", 0.4}}, ""}};
    ReferenceStability unmeasured;
    // A set problem reads as "no stability measured", whatever it says.
    unmeasured.problem = "reference stability needs at least 3 candidates";
    EXPECT_EQ(referencesLine(q, tests, &measured), "references, not tested: GAPDH (M 0.377), ACTB (M 0.416)");
    EXPECT_EQ(referencesLine(q, tests, nullptr),
              "references, not tested: GAPDH, ACTB (--genorm gives their stability)");
    EXPECT_EQ(referencesLine(q, tests, &others),
              "references, not tested: GAPDH, ACTB (not among the stability candidates)");
    EXPECT_EQ(referencesLine(q, tests, &unmeasured), "references, not tested: GAPDH, ACTB (no stability measured)");
    Quantification one = q;
    one.references = {"GAPDH"};
    // A single reference takes the singular wording: "reference" and "its".
    EXPECT_EQ(referencesLine(one, tests, nullptr), "reference, not tested: GAPDH (--genorm gives its stability)");
    // Nothing tested, or nothing normalised: no line.
    EXPECT_EQ(referencesLine(q, ConditionTests{}, nullptr), "");
    Quantification raw;
    EXPECT_EQ(referencesLine(raw, tests, nullptr), "");
}

}  // namespace
