// The tests of a run's quantification between its conditions, on rows set
// by hand: reference targets are not tested (their rows keep the table's
// shape and say why), the Benjamini-Hochberg adjustment counts the targets
// of interest alone, and the control is the one named or the first; then
// the annotations --condition chooses from, as lines list them, and the
// refusals of a condition or a control the run does not have.
#include "quant/conditionTests.h"
#include "quant/experiment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zentrimo {
namespace {

// Each target's log2 NRQ per condition, three samples a condition; the
// references mirror each other, as two references always do.
const std::map<std::string, std::map<std::string, std::vector<double>>> kValues = {
    {"Goi", {{"ctrl", {0.10, -0.10, 0.05}}, {"trt", {1.00, 1.20, 0.90}}, {"dmso", {0.30, 0.10, 0.35}}}},
    {"Other", {{"ctrl", {0.00, 0.20, -0.10}}, {"trt", {0.30, 0.10, 0.50}}, {"dmso", {0.00, 0.40, 0.15}}}},
    {"Ref1", {{"ctrl", {0.10, 0.00, -0.10}}, {"trt", {0.05, -0.05, 0.02}}, {"dmso", {-0.05, 0.05, 0.00}}}},
    {"Ref2", {{"ctrl", {-0.10, 0.00, 0.10}}, {"trt", {-0.05, 0.05, -0.02}}, {"dmso", {0.05, -0.05, 0.00}}}},
};
// The order interleaves the references with the targets of interest, so the tests can check that
// rows keep this order rather than being grouped. kTargets.front(), "Goi", also decides whose rows
// give the sample names.
const std::vector<std::string> kTargets = {"Goi", "Ref1", "Other", "Ref2"};

// The quantification of kValues in `conditions`, normalised by `references`
// (none: not normalised, the values then log2 RQ).
Quantification quantification(const std::vector<std::string>& conditions, const std::vector<std::string>& references) {
    Quantification q;
    q.targets = kTargets;
    q.references = references;
    // True exactly when references are given. This picks both the column the values go in and
    // whether Ref1 and Ref2 rows are marked as references.
    q.normalised = !references.empty();
    for (const std::string& target : kTargets) {
        for (const std::string& condition : conditions) {
            const std::vector<double>& values = kValues.at(target).at(condition);
            for (std::size_t k = 0; k < values.size(); ++k) {
                QuantRow row;
                row.target = target;
                // Sample names are the condition plus a 1-based index, e.g. "trt2" for the second
                // trt value. They repeat across targets but are unique within one.
                row.sample = condition + std::to_string(k + 1);
                row.condition = condition;
                // Without normalisation no row is a reference, which is why the test without
                // references expects every target to be tested.
                row.reference = q.normalised && (target == "Ref1" || target == "Ref2");
                (q.normalised ? row.log2Nrq : row.log2Rq) = values[k];
                q.rows.push_back(row);
            }
        }
    }
    // Every target has the same conditions and sample counts, so taking names from the first
    // target's rows lists each sample once, in row order.
    for (const QuantRow& row : q.rows) {
        if (row.target == kTargets.front()) q.samples.push_back(row.sample);
    }
    return q;
}

// Returns the hand-set values themselves, so expected tests can be recomputed independently of
// conditionTests.
std::vector<double> valuesOf(const std::string& target, const std::string& condition) {
    return kValues.at(target).at(condition);
}

// Linear scan: true if the flag appears anywhere in row.flags, whatever its position.
bool hasFlag(const TestRow& row, TestFlag flag) {
    for (TestFlag f : row.flags) {
        if (f == flag) return true;
    }
    return false;
}

TEST(runTests, referencesAreNotTestedAndTheAdjustmentCountsTargetsOfInterestOnly) {
    // With no control given and two conditions, each target gets exactly one row, trt against
    // ctrl.
    const ConditionTests tests = conditionTests(quantification({"ctrl", "trt"}, {"Ref1", "Ref2"}), std::nullopt, false);
    ASSERT_EQ(tests.rows.size(), 4u);
    // Every target keeps its row, in the quantification's order.
    for (std::size_t k = 0; k < kTargets.size(); ++k) {
        EXPECT_EQ(tests.rows[k].target, kTargets[k]);
        EXPECT_EQ(tests.rows[k].condition, "trt");
        EXPECT_EQ(tests.rows[k].control, "ctrl");
        EXPECT_EQ(tests.rows[k].n, 3u);
        EXPECT_EQ(tests.rows[k].nControl, 3u);
    }
    // Rows 1 and 3 are Ref1 and Ref2, by kTargets' order.
    for (const TestRow& reference : {tests.rows[1], tests.rows[3]}) {
        SCOPED_TRACE(reference.target);
        EXPECT_EQ(reference.flags, std::vector<TestFlag>{TestFlag::reference});
        EXPECT_TRUE(reference.test.empty());
        // Every numeric field of a reference row must be NaN, not zero.
        for (double v : {reference.log2Fold, reference.log2FoldLow, reference.log2FoldHigh, reference.statistic,
                         reference.df, reference.p, reference.pAdjusted}) {
            EXPECT_TRUE(std::isnan(v));
        }
        EXPECT_EQ(reference.reason, "a reference target: it normalises the others, so it is not tested");
    }
    const TwoGroupTest goi = welchTTest(valuesOf("Goi", "trt"), valuesOf("Goi", "ctrl"));
    const TwoGroupTest other = welchTTest(valuesOf("Other", "trt"), valuesOf("Other", "ctrl"));
    // EXPECT_EQ rather than EXPECT_NEAR: the row must carry exactly welchTTest's result on the
    // same values, with trt passed first.
    EXPECT_EQ(tests.rows[0].p, goi.p);
    EXPECT_EQ(tests.rows[0].log2Fold, goi.difference);
    EXPECT_EQ(tests.rows[2].p, other.p);
    EXPECT_TRUE(tests.rows[0].flags.empty());
    // Adjusted over the two targets of interest: m = 2.
    const std::vector<double> adjusted = benjaminiHochberg({goi.p, other.p});
    // benjaminiHochberg returns values in input order, so adjusted[1] belongs to Other.
    EXPECT_EQ(tests.rows[0].pAdjusted, adjusted[0]);
    EXPECT_EQ(tests.rows[2].pAdjusted, adjusted[1]);
    // Counting the references' mirrored tests (their p the largest) too
    // would double Other's: the case is not one where both ways agree.
    const TwoGroupTest ref1 = welchTTest(valuesOf("Ref1", "trt"), valuesOf("Ref1", "ctrl"));
    const TwoGroupTest ref2 = welchTTest(valuesOf("Ref2", "trt"), valuesOf("Ref2", "ctrl"));
    // Index 2 is Other's place in kTargets order.
    EXPECT_NE(benjaminiHochberg({goi.p, ref1.p, other.p, ref2.p})[2], adjusted[1]);
}

TEST(runTests, withMoreConditionsAReferencesOverallRowIsNotTestedEither) {
    const ConditionTests tests =
        conditionTests(quantification({"ctrl", "trt", "dmso"}, {"Ref1", "Ref2"}), std::string("ctrl"), false);
    // Per target: trt and dmso against ctrl, then "*".
    ASSERT_EQ(tests.rows.size(), 12u);
    // Collects the targets of interest's p values in row order, the same order in which the
    // adjusted values are matched below.
    std::vector<double> p;
    for (std::size_t k = 0; k < tests.rows.size(); ++k) {
        const TestRow& row = tests.rows[k];
        SCOPED_TRACE(row.target + " " + row.condition);
        // Each target's rows come in threes: trt, dmso, then the overall "*" row.
        EXPECT_EQ(row.condition, (std::vector<std::string>{"trt", "dmso", "*"}[k % 3]));
        const bool reference = row.target == "Ref1" || row.target == "Ref2";
        EXPECT_EQ(hasFlag(row, TestFlag::reference), reference);
        EXPECT_EQ(std::isnan(row.p), reference);
        if (row.condition == "*") {
            // The overall row pools all three conditions, three samples each: 9.
            EXPECT_EQ(row.n, 9u);
        }
        if (!reference) p.push_back(row.p);
    }
    // Six tests of the targets of interest, four comparisons and two overall.
    const std::vector<double> adjusted = benjaminiHochberg(p);
    std::size_t next = 0;
    for (const TestRow& row : tests.rows) {
        // NaN p marks a reference row and is skipped, so next stays in step with the order of p.
        if (!std::isnan(row.p)) {
            EXPECT_EQ(row.pAdjusted, adjusted[next++]) << row.target << " " << row.condition;
        }
    }
    // Two targets of interest times three rows each.
    EXPECT_EQ(next, 6u);
}

TEST(runTests, withoutReferencesEveryTargetIsTested) {
    const ConditionTests tests = conditionTests(quantification({"ctrl", "trt"}, {}), std::nullopt, true);
    ASSERT_EQ(tests.rows.size(), 4u);
    std::vector<double> p;
    for (const TestRow& row : tests.rows) {
        // Without references every row, Ref1 and Ref2 included, carries notNormalised and nothing
        // else.
        EXPECT_EQ(row.flags, std::vector<TestFlag>{TestFlag::notNormalised}) << row.target;
        EXPECT_EQ(row.test, "Mann-Whitney U exact");
        p.push_back(row.p);
    }
    const std::vector<double> adjusted = benjaminiHochberg(p);
    // All four p values are adjusted together, so here m = 4.
    for (std::size_t k = 0; k < tests.rows.size(); ++k) EXPECT_EQ(tests.rows[k].pAdjusted, adjusted[k]);
}

TEST(runTests, theControlIsTheOneNamedOrTheFirstAndOneTheRunLacksIsRefused) {
    const Quantification q = quantification({"ctrl", "trt"}, {"Ref1", "Ref2"});
    const ConditionTests first = conditionTests(q, std::nullopt, false);
    EXPECT_EQ(first.control, "ctrl");
    // controlGiven is false when the control was defaulted to the first condition, and true when
    // the caller named it.
    EXPECT_FALSE(first.controlGiven);
    const ConditionTests named = conditionTests(q, std::string("trt"), false);
    EXPECT_EQ(named.control, "trt");
    EXPECT_TRUE(named.controlGiven);
    // With trt as control the compared condition becomes ctrl, and the fold is the exact negation
    // of the default one.
    EXPECT_EQ(named.rows[0].condition, "ctrl");
    EXPECT_EQ(named.rows[0].log2Fold, -first.rows[0].log2Fold);

    // The newline in the name is shown as '?' in the message, and the run's conditions follow,
    // each quoted.
    EXPECT_EQ(conditionTests(q, std::string("mock\n"), false).problem,
              "control 'mock?' is not a condition of this run; its conditions are 'ctrl', 'trt'");
    // A copy with every condition cleared, so the run has no conditions at all.
    Quantification without = q;
    for (QuantRow& row : without.rows) row.condition.clear();
    const ConditionTests none = conditionTests(without, std::string("ctrl"), false);
    EXPECT_EQ(none.problem,
              "control 'ctrl' is not a condition of this run; it has none (a design's condition column or "
              "--condition PROPERTY gives them)");
    // A refused control yields no rows, only the problem text.
    EXPECT_TRUE(none.rows.empty());
}

// Samples' annotations as an export gives them, each sample in file order.
AnnotationList annotations(const std::vector<std::vector<std::pair<std::string, std::string>>>& samples) {
    // add is called in sample order, which fixes the first-appearance order of both properties and
    // values.
    AnnotationList list;
    for (const auto& sample : samples) list.add(sample);
    return list;
}

TEST(runTests, annotationsAreListedOnceEachInOrderOfFirstAppearance) {
    // The empty second sample adds nothing, and the fourth repeats the first without duplicating
    // values. The third lists donor first, yet Biological Replicate stays first because it
    // appeared earlier.
    const AnnotationList list = annotations({{{"Biological Replicate", "Adult"}, {"donor", "P1"}},
                                             {},
                                             {{"donor", "P2"}, {"Biological Replicate", "Embryo"}},
                                             {{"Biological Replicate", "Adult"}, {"donor", "P1"}}});
    ASSERT_EQ(list.properties().size(), 2u);
    EXPECT_EQ(list.properties()[0].property, "Biological Replicate");
    EXPECT_EQ(list.properties()[0].values, (std::vector<std::string>{"Adult", "Embryo"}));
    EXPECT_EQ(list.properties()[1].values, (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(annotationsText(list.properties()), "Biological Replicate (Adult, Embryo), donor (P1, P2)");
    // The true argument quotes each property name; values stay unquoted.
    EXPECT_EQ(annotationsText(list.properties(), true), "'Biological Replicate' (Adult, Embryo), 'donor' (P1, P2)");
}

TEST(runTests, longListsOfAnnotationsAreCut) {
    std::vector<std::vector<std::pair<std::string, std::string>>> samples;
    // Nine distinct ages: only six are shown, and the rest become "and 3 more".
    for (int k = 1; k <= 9; ++k) samples.push_back({{"age", std::to_string(k)}});
    // An empty value is shown as '', and the tab and newline are shown as '?'.
    samples.push_back({{"note", ""}, {"tab\tbed", "x\ny"}});
    for (int k = 1; k <= 7; ++k) samples.push_back({{"p" + std::to_string(k), "v"}});
    const AnnotationList list = annotations(samples);
    // age, note, the tab-bearing name and p1 to p7 make ten properties.
    ASSERT_EQ(list.properties().size(), 10u);
    // Eight properties are shown; the remaining two, p6 and p7, are summarised.
    EXPECT_EQ(annotationsText(list.properties()),
              "age (1, 2, 3, 4, 5, 6 and 3 more), note (''), tab?bed (x?y), p1 (v), p2 (v), p3 (v), p4 (v), p5 (v) "
              "and 2 more annotations");
    // Six values are shown whole, and one more property is "1 more".
    samples.resize(6);
    samples.push_back({{"x", "y"}});
    EXPECT_EQ(annotationsText(annotations(samples).properties()), "age (1, 2, 3, 4, 5, 6), x (y)");
    // Adding q0 to q6 gives nine properties: age, x and q0 to q5 are shown, and q6 becomes the
    // singular "1 more annotation".
    for (int k = 0; k < 7; ++k) samples.push_back({{"q" + std::to_string(k), "v"}});
    const std::string text = annotationsText(annotations(samples).properties());
    const std::string end = "q5 (v) and 1 more annotation";
    // Only the tail is compared; std::min keeps substr from starting before the text when it is
    // shorter than end.
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), end.size())), end) << text;
}

TEST(runTests, aConditionNoSampleHasIsRefusedWithWhatTheSamplesHave) {
    const AnnotationList list =
        annotations({{{"Biological Replicate", "Adult"}}, {{"Biological Replicate", "Embryo"}}});
    EXPECT_EQ(conditionProblem("Biological Replicate", list.properties()), "");
    // An empty condition name raises no problem either.
    EXPECT_EQ(conditionProblem("", list.properties()), "");
    // Property matching is case-sensitive: the lower-case name is refused.
    EXPECT_EQ(conditionProblem("biological replicate", list.properties()),
              "condition 'biological replicate' is not an annotation of this run's samples; their annotations are "
              "'Biological Replicate' (Adult, Embryo)");
    // With no properties at all, the message says the samples have no annotations instead of
    // listing them.
    EXPECT_EQ(conditionProblem("Tissue", {}),
              "condition 'Tissue' is not an annotation of this run's samples; its samples have no annotations");
}

}  // namespace
}  // namespace zentrimo
