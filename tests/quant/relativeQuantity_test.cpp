// Relative quantities on reactions written by hand: a worked example with
// known results, then what happens when a reference, the calibrator or a
// replicate is missing, the efficiency choices, and settings that name what
// the run does not have.
#include "quant/relativeQuantity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zentrimo {
namespace {

constexpr double kTolerance = 1e-5;

// Three replicates of (sample, target) with their CTs; every replicate of a
// group carries the same efficiency.
void addGroup(std::vector<QuantReaction>& reactions, const std::string& sample, const std::string& target,
              double efficiency, std::vector<double> cts) {
    for (double ct : cts) {
        QuantReaction r;
        r.name = target + "_" + sample + "_" + std::to_string(reactions.size() + 1);
        r.target = target;
        r.sample = sample;
        r.type = "unkn";
        r.analysed = true;
        r.ct = ct;
        r.efficiency = efficiency;
        reactions.push_back(r);
    }
}

// Two samples, two references and a gene of interest. The groups'
// efficiencies are chosen so that each target's mean efficiency and its
// standard error (from the two group means) are Ref1 0.95 +- 0.01, Ref2
// 0.92 +- 0.015 and Goi 0.88 +- 0.02.
std::vector<QuantReaction> workedExample() {
    std::vector<QuantReaction> r;
    addGroup(r, "ctrl", "Ref1", 0.94, {18.10, 18.25, 18.16});
    addGroup(r, "ctrl", "Ref2", 0.905, {21.02, 20.95, 21.10});
    addGroup(r, "ctrl", "Goi", 0.86, {25.30, 25.52, 25.41});
    addGroup(r, "trt", "Ref1", 0.96, {18.40, 18.31, 18.52});
    addGroup(r, "trt", "Ref2", 0.935, {21.20, 21.33, 21.18});
    addGroup(r, "trt", "Goi", 0.90, {23.05, 22.90, 23.11});
    return r;
}

QuantSettings normalisedToCtrl() {
    QuantSettings s;
    s.references = {"Ref1", "Ref2"};
    s.calibrator = "ctrl";
    return s;
}

const QuantRow& rowOf(const Quantification& q, const std::string& sample, const std::string& target) {
    for (const QuantRow& row : q.rows) {
        if (row.sample == sample && row.target == target) return row;
    }
    ADD_FAILURE() << "no row for " << sample << "/" << target;
    static const QuantRow none;
    return none;
}

bool hasFlag(const QuantRow& row, QuantFlag flag) {
    for (QuantFlag f : row.flags) {
        if (f == flag) return true;
    }
    return false;
}

TEST(relativeQuantity, workedExampleGivesTheKnownValues) {
    const Quantification q = quantify(workedExample(), normalisedToCtrl());
    ASSERT_EQ(q.problem, "");
    ASSERT_EQ(q.rows.size(), 6u);
    EXPECT_TRUE(q.normalised);

    const QuantRow& goi = rowOf(q, "trt", "Goi");
    EXPECT_EQ(goi.n, 3u);
    EXPECT_NEAR(goi.ctMean, 23.0200, kTolerance);
    EXPECT_NEAR(goi.ctSe, 0.06245, kTolerance);
    EXPECT_NEAR(goi.efficiency, 0.88, 1e-12);
    EXPECT_NEAR(goi.efficiencySe, 0.02, 1e-12);
    EXPECT_EQ(goi.efficiencySource, EfficiencySource::gene);
    EXPECT_NEAR(goi.log2Rq, 1.08833, kTolerance);
    EXPECT_NEAR(goi.log2RqSe, 0.07222, kTolerance);
    EXPECT_NEAR(goi.log2Nrq, 1.19633, kTolerance);
    EXPECT_NEAR(goi.log2NrqSe, 0.08436, kTolerance);
    EXPECT_NEAR(goi.log2Value, 2.39265, kTolerance);
    EXPECT_NEAR(goi.log2ValueSe, 0.11769, kTolerance);
    EXPECT_NEAR(goi.fold, 5.2512, 1e-4);
    EXPECT_NEAR(goi.foldLow, 4.4753, 1e-4);
    EXPECT_NEAR(goi.foldHigh, 6.1617, 1e-4);
    EXPECT_TRUE(goi.flags.empty());
    EXPECT_FALSE(goi.reference);

    // A reference is half of its own factor: its log2 NRQ is (log2 RQ(Ref1)
    // - log2 RQ(Ref2)) / 2, SE sqrt(SE1^2 + SE2^2) / 2, each reference's
    // error counted once (0.10539 when Ref1's was counted again in the
    // factor).
    const QuantRow& ref1 = rowOf(q, "trt", "Ref1");
    EXPECT_TRUE(ref1.reference);
    EXPECT_NEAR(ref1.log2Value, -0.01523, kTolerance);
    EXPECT_NEAR(ref1.log2ValueSe, 0.05752, kTolerance);
    const QuantRow& ref2 = rowOf(q, "trt", "Ref2");
    EXPECT_NEAR(ref2.log2Nrq, -ref1.log2Nrq, 1e-12);
    EXPECT_NEAR(ref2.log2NrqSe, ref1.log2NrqSe, 1e-12);
    EXPECT_NEAR(ref1.log2NrqSe, std::sqrt(ref1.log2RqSe * ref1.log2RqSe + ref2.log2RqSe * ref2.log2RqSe) / 2, 1e-12);

    // The calibrator is the scale's zero exactly, for every target.
    for (const std::string target : {"Ref1", "Ref2", "Goi"}) {
        const QuantRow& cal = rowOf(q, "ctrl", target);
        EXPECT_TRUE(cal.calibrator);
        EXPECT_EQ(cal.log2Value, 0.0);
        EXPECT_EQ(cal.log2ValueSe, 0.0);
        EXPECT_EQ(cal.fold, 1.0);
    }
}

TEST(relativeQuantity, rowsComeByTargetThenSampleInOrderOfAppearance) {
    const Quantification q = quantify(workedExample(), normalisedToCtrl());
    const std::vector<std::string> expected = {"Ref1/ctrl", "Ref1/trt", "Ref2/ctrl", "Ref2/trt", "Goi/ctrl", "Goi/trt"};
    ASSERT_EQ(q.rows.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(q.rows[k].target + "/" + q.rows[k].sample, expected[k]);
    }
    EXPECT_EQ(q.targets, (std::vector<std::string>{"Ref1", "Ref2", "Goi"}));
    EXPECT_EQ(q.samples, (std::vector<std::string>{"ctrl", "trt"}));
}

TEST(relativeQuantity, withoutCalibratorTheSamplesOfATargetAverageToZero) {
    QuantSettings s;
    s.references = {"Ref1", "Ref2"};
    const Quantification q = quantify(workedExample(), s);
    const QuantRow& trt = rowOf(q, "trt", "Goi");
    const QuantRow& ctrl = rowOf(q, "ctrl", "Goi");
    EXPECT_NEAR(trt.log2Value + ctrl.log2Value, 0.0, 1e-12);
    EXPECT_NEAR(trt.log2Value - ctrl.log2Value, 2.39265, kTolerance);
    // Scaling by the mean moves the values, not their errors.
    EXPECT_EQ(trt.log2ValueSe, trt.log2NrqSe);
    EXPECT_FALSE(trt.calibrator);
}

TEST(relativeQuantity, aSingleReferenceNormalisedByItselfIsExact) {
    // log2 NRQ(s, Ref1) = log2 RQ(s, Ref1) - log2 RQ(s, Ref1): exactly 0,
    // with no error; the other targets take the reference's error once.
    QuantSettings settings;
    settings.references = {"Ref1"};
    settings.calibrator = "ctrl";
    const Quantification q = quantify(workedExample(), settings);
    ASSERT_EQ(q.problem, "");
    for (const std::string sample : {"ctrl", "trt"}) {
        SCOPED_TRACE(sample);
        const QuantRow& ref = rowOf(q, sample, "Ref1");
        EXPECT_GT(ref.log2RqSe, 0.0);
        EXPECT_EQ(ref.log2Nrq, 0.0);
        EXPECT_EQ(ref.log2NrqSe, 0.0);
        EXPECT_EQ(ref.log2Value, 0.0);
        EXPECT_EQ(ref.log2ValueSe, 0.0);
        EXPECT_EQ(ref.foldLow, 1.0);
        EXPECT_EQ(ref.foldHigh, 1.0);
        const QuantRow& goi = rowOf(q, sample, "Goi");
        EXPECT_NEAR(goi.log2NrqSe, std::sqrt(goi.log2RqSe * goi.log2RqSe + ref.log2RqSe * ref.log2RqSe), 1e-12);
    }
}

TEST(relativeQuantity, aSampleWithoutAReferenceValueHasNoNormalisedValue) {
    std::vector<QuantReaction> reactions = workedExample();
    for (QuantReaction& r : reactions) {
        if (r.sample == "trt" && r.target == "Ref2") r.analysed = false;
    }
    const Quantification q = quantify(reactions, normalisedToCtrl());
    const QuantRow& goi = rowOf(q, "trt", "Goi");
    EXPECT_TRUE(std::isnan(goi.log2Nrq));
    EXPECT_TRUE(std::isnan(goi.log2Value));
    EXPECT_TRUE(std::isnan(goi.fold));
    EXPECT_FALSE(std::isnan(goi.log2Rq));
    EXPECT_TRUE(hasFlag(goi, QuantFlag::referenceMissing));
    // The calibrator keeps its values, and the sample is named once.
    EXPECT_EQ(rowOf(q, "ctrl", "Goi").log2Value, 0.0);
    std::size_t named = 0;
    for (const LeftOut& out : q.leftOut) {
        if (out.name == "trt") {
            ++named;
            EXPECT_NE(out.reason.find("'Ref2'"), std::string::npos) << out.reason;
        }
    }
    EXPECT_EQ(named, 1u);
}

TEST(relativeQuantity, withoutReferencesTheRelativeQuantitiesAreScaledAndFlagged) {
    QuantSettings s;
    s.calibrator = "ctrl";
    const Quantification q = quantify(workedExample(), s);
    EXPECT_FALSE(q.normalised);
    for (const QuantRow& row : q.rows) {
        EXPECT_TRUE(hasFlag(row, QuantFlag::notNormalised));
        EXPECT_TRUE(std::isnan(row.log2Nrq));
        EXPECT_FALSE(row.reference);
    }
    const QuantRow& trt = rowOf(q, "trt", "Goi");
    const QuantRow& ctrl = rowOf(q, "ctrl", "Goi");
    EXPECT_NEAR(trt.log2Value, trt.log2Rq - ctrl.log2Rq, 1e-12);
    EXPECT_NEAR(trt.log2ValueSe, std::hypot(trt.log2RqSe, ctrl.log2RqSe), 1e-12);
}

TEST(relativeQuantity, aCalibratorWithoutATargetLeavesThatTargetUnscaled) {
    std::vector<QuantReaction> reactions = workedExample();
    for (QuantReaction& r : reactions) {
        if (r.sample == "ctrl" && r.target == "Goi") r.analysed = false;
    }
    const Quantification q = quantify(reactions, normalisedToCtrl());
    const QuantRow& goi = rowOf(q, "trt", "Goi");
    EXPECT_TRUE(hasFlag(goi, QuantFlag::calibratorMissing));
    EXPECT_TRUE(std::isnan(goi.log2Value));
    EXPECT_FALSE(std::isnan(goi.log2Nrq));
    const QuantRow& ref = rowOf(q, "trt", "Ref1");
    EXPECT_FALSE(hasFlag(ref, QuantFlag::calibratorMissing));
    EXPECT_NEAR(ref.log2Value, -0.01523, kTolerance);
}

TEST(relativeQuantity, sampleEfficiencyIsTheMeanOfTheRowsOwnReplicates) {
    std::vector<QuantReaction> reactions;
    addGroup(reactions, "a", "G", 0.90, {20.0});
    addGroup(reactions, "a", "G", 0.94, {20.2});
    addGroup(reactions, "b", "G", 0.80, {22.0, 22.1});
    QuantSettings s;
    s.efficiency.mode = EfficiencySource::sample;
    const Quantification q = quantify(reactions, s);
    const QuantRow& a = rowOf(q, "a", "G");
    EXPECT_NEAR(a.efficiency, 0.92, 1e-12);
    EXPECT_NEAR(a.efficiencySe, 0.02, 1e-12);
    EXPECT_EQ(a.efficiencySource, EfficiencySource::sample);
    const QuantRow& b = rowOf(q, "b", "G");
    EXPECT_NEAR(b.efficiency, 0.80, 1e-12);
    EXPECT_NEAR(b.efficiencySe, 0.0, 1e-12);
    // Each row's own amplification factor: C = 21.075.
    EXPECT_NEAR(a.log2Rq, (21.075 - 20.1) * std::log2(1.92), 1e-12);
    EXPECT_NEAR(b.log2Rq, (21.075 - 22.05) * std::log2(1.80), 1e-12);
}

TEST(relativeQuantity, givenEfficienciesHaveNoErrorAndOthersStayByGene) {
    QuantSettings s = normalisedToCtrl();
    s.efficiency.perTarget = {{"Goi", 1.0}};
    Quantification q = quantify(workedExample(), s);
    const QuantRow& goi = rowOf(q, "trt", "Goi");
    EXPECT_EQ(goi.efficiency, 1.0);
    EXPECT_EQ(goi.efficiencySe, 0.0);
    EXPECT_EQ(goi.efficiencySource, EfficiencySource::given);
    EXPECT_NEAR(goi.log2Rq, 24.215 - 23.02, 1e-9);  // log2(2) = 1
    EXPECT_EQ(rowOf(q, "trt", "Ref1").efficiencySource, EfficiencySource::gene);

    s.efficiency.all = 0.9;
    q = quantify(workedExample(), s);
    EXPECT_EQ(rowOf(q, "trt", "Goi").efficiency, 1.0);  // the per-target number wins
    EXPECT_EQ(rowOf(q, "trt", "Ref1").efficiency, 0.9);
    EXPECT_EQ(rowOf(q, "trt", "Ref1").efficiencySource, EfficiencySource::given);
}

TEST(relativeQuantity, reactionsThatDoNotCountAreListedWithTheirReason) {
    std::vector<QuantReaction> reactions = workedExample();
    reactions[0].excluded = true;
    reactions[1].type = "ntc";
    reactions[2].analysed = false;
    reactions[2].ct = std::nan("");
    const Quantification q = quantify(reactions, normalisedToCtrl());
    ASSERT_GE(q.leftOut.size(), 3u);
    EXPECT_EQ(q.leftOut[0].name, reactions[0].name);
    EXPECT_EQ(q.leftOut[0].reason, "excluded by the design");
    EXPECT_EQ(q.leftOut[1].reason, "negative control");
    EXPECT_EQ(q.leftOut[2].reason, "not analysed");
    // ctrl/Ref1 lost all three replicates: no row, so ctrl has no reference value.
    for (const QuantRow& row : q.rows) EXPECT_FALSE(row.sample == "ctrl" && row.target == "Ref1");
    EXPECT_TRUE(hasFlag(rowOf(q, "ctrl", "Goi"), QuantFlag::referenceMissing));
}

TEST(relativeQuantity, aStandardsRowCarriesTheQuantityItsReplicatesShare) {
    // Per case the type and quantities of Goi's three replicates in sample
    // trt, and the row's standard quantity.
    const double kNone = std::nan("");
    const struct {
        const char* label;
        const char* type;
        std::vector<double> quantities;  // NaN: the replicate gives none
        double expected;
    } cases[] = {
        {"shared", "std", {1000, 1000, 1000}, 1000},
        {"two dilutions in one sample", "std", {1000, 100, 1000}, kNone},
        {"one replicate without", "std", {1000, 1000, kNone}, kNone},
        {"none given", "std", {kNone, kNone, kNone}, kNone},
        {"an unknown", "unkn", {1000, 1000, 1000}, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<QuantReaction> reactions = workedExample();
        std::size_t replicate = 0;
        for (QuantReaction& r : reactions) {
            if (r.sample != "trt" || r.target != "Goi") continue;
            r.type = c.type;
            const double quantity = c.quantities[replicate++];
            if (!std::isnan(quantity)) r.quantity = quantity;
        }
        ASSERT_EQ(replicate, 3u);
        const Quantification q = quantify(reactions, normalisedToCtrl());
        const double got = rowOf(q, "trt", "Goi").standardQuantity;
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got)) << got;
        } else {
            EXPECT_EQ(got, c.expected);
        }
        EXPECT_TRUE(std::isnan(rowOf(q, "ctrl", "Goi").standardQuantity));
    }
}

TEST(relativeQuantity, rowFlagsFollowTheirRules) {
    std::vector<QuantReaction> reactions;
    addGroup(reactions, "a", "Wide", 0.70, {20.0, 21.5});  // SD 1.06, efficiency 0.7
    addGroup(reactions, "b", "Wide", 0.70, {22.0, 22.1});
    addGroup(reactions, "a", "Single", 0.95, {25.0});  // one replicate, one group
    addGroup(reactions, "a", "OneGroup", 0.90, {24.0});
    addGroup(reactions, "a", "OneGroup", 0.92, {24.1});
    const Quantification q = quantify(reactions, QuantSettings{});

    const QuantRow& wide = rowOf(q, "a", "Wide");
    EXPECT_EQ(wide.flags, (std::vector<QuantFlag>{QuantFlag::notNormalised, QuantFlag::replicateSpread,
                                                  QuantFlag::efficiencyOutOfRange}));
    EXPECT_FALSE(hasFlag(rowOf(q, "b", "Wide"), QuantFlag::replicateSpread));

    const QuantRow& single = rowOf(q, "a", "Single");
    EXPECT_TRUE(hasFlag(single, QuantFlag::singleReplicate));
    EXPECT_TRUE(std::isnan(single.ctSe));
    EXPECT_TRUE(std::isnan(single.efficiencySe));  // one group of one replicate: no error known
    EXPECT_FALSE(hasFlag(single, QuantFlag::efficiencySeFromReplicates));
    EXPECT_EQ(single.log2Rq, 0.0);  // its own mean
    EXPECT_EQ(single.log2RqSe, 0.0);

    const QuantRow& oneGroup = rowOf(q, "a", "OneGroup");
    EXPECT_TRUE(hasFlag(oneGroup, QuantFlag::efficiencySeFromReplicates));
    EXPECT_NEAR(oneGroup.efficiency, 0.91, 1e-12);
    EXPECT_NEAR(oneGroup.efficiencySe, 0.01, 1e-12);
}

TEST(relativeQuantity, settingsThatNameWhatTheRunLacksAreRefused) {
    struct Case {
        const char* what;
        QuantSettings settings;
        const char* problem;
    };
    QuantSettings unknownReference;
    unknownReference.references = {"Ref1", "Actb"};
    QuantSettings lineEndInName;
    lineEndInName.references = {"Ref\nX"};
    QuantSettings unknownCalibrator;
    unknownCalibrator.calibrator = "control";
    QuantSettings unknownEfficiency;
    unknownEfficiency.efficiency.perTarget = {{"Gapdh", 0.9}};
    const Case cases[] = {
        {"reference", unknownReference,
         "reference 'Actb' is not a target of this run; its targets are 'Ref1', 'Ref2', 'Goi'"},
        {"line end", lineEndInName,
         "reference 'Ref?X' is not a target of this run; its targets are 'Ref1', 'Ref2', 'Goi'"},
        {"calibrator", unknownCalibrator,
         "calibrator 'control' is not a sample of this run; its samples are 'ctrl', 'trt'"},
        {"efficiency", unknownEfficiency,
         "efficiency given for 'Gapdh', which is not a target of this run; its targets are 'Ref1', 'Ref2', "
         "'Goi'"},
    };
    for (const Case& c : cases) {
        const Quantification q = quantify(workedExample(), c.settings);
        EXPECT_EQ(q.problem, c.problem) << c.what;
        EXPECT_TRUE(q.rows.empty()) << c.what;
    }

    std::vector<QuantReaction> oneTarget;
    addGroup(oneTarget, "a", "G", 0.9, {20.0, 20.1});
    QuantSettings onlyTarget;
    onlyTarget.references = {"G"};
    EXPECT_EQ(quantify(oneTarget, onlyTarget).problem,
              "reference 'G' is the only target of this run: there is nothing to normalise");
}

// The worked example on two plates: the second measured everything one
// cycle later (its CTs + 1), and both hold both samples.
std::vector<QuantReaction> onTwoPlates(double shift) {
    std::vector<QuantReaction> reactions;
    for (const char* plate : {"p1", "p2"}) {
        for (QuantReaction r : workedExample()) {
            r.plate = plate;
            if (std::string(plate) == "p2") r.ct += shift;
            reactions.push_back(r);
        }
    }
    return reactions;
}

TEST(relativeQuantity, interRunCalibratorsRemoveAPlatesShift) {
    QuantSettings s = normalisedToCtrl();
    s.interRunCalibrators = {"ctrl", "trt"};
    const Quantification one = quantify(workedExample(), normalisedToCtrl());
    const Quantification two = quantify(onTwoPlates(1.0), s);
    ASSERT_EQ(two.problem, "");
    ASSERT_EQ(two.rows.size(), one.rows.size());
    for (std::size_t k = 0; k < one.rows.size(); ++k) {
        // Each plate's RQ stands against its own mean CT, so the shift is
        // gone before the calibration, which then finds nothing to remove;
        // the merged value is the single plate's.
        EXPECT_NEAR(two.rows[k].log2Rq, one.rows[k].log2Rq, 1e-12) << k;
        EXPECT_NEAR(two.rows[k].log2Value, one.rows[k].log2Value, 1e-12) << k;
        EXPECT_EQ(two.rows[k].n, 2 * one.rows[k].n);
        EXPECT_TRUE(two.rows[k].flags.empty() || two.rows[k].calibrator) << k;
    }
    // Two plates' values of equal error: the mean's SE is the plate SE over
    // sqrt(2), with the calibration factor's error added per plate first.
    EXPECT_LT(two.rows[5].log2RqSe, one.rows[5].log2RqSe * 1.5);
}

TEST(relativeQuantity, aPlateWhoseSamplesDifferIsCalibratedByTheSamplesItShares) {
    // Plate p2 holds ctrl (the inter-run calibrator) and a third sample,
    // both one cycle later for every target.
    std::vector<QuantReaction> reactions = workedExample();
    for (QuantReaction& r : reactions) r.plate = "p1";
    for (QuantReaction r : workedExample()) {
        r.plate = "p2";
        r.ct += 1.0;
        if (r.sample == "trt") r.sample = "new";
        reactions.push_back(r);
    }
    QuantSettings s = normalisedToCtrl();
    s.interRunCalibrators = {"ctrl"};
    const Quantification q = quantify(reactions, s);
    ASSERT_EQ(q.problem, "");
    // "new" is trt measured on p2: calibrated through ctrl, it comes out as
    // trt does on p1.
    EXPECT_NEAR(rowOf(q, "new", "Goi").log2Value, rowOf(q, "trt", "Goi").log2Value, 1e-9);
    EXPECT_NEAR(rowOf(q, "new", "Goi").log2Value, 2.39265, kTolerance);
}

TEST(relativeQuantity, platesWithoutACommonSampleAreQuantifiedApart) {
    std::vector<QuantReaction> reactions;
    addGroup(reactions, "a", "G", 0.9, {20.0, 20.1});
    addGroup(reactions, "b", "G", 0.9, {22.0, 22.1});
    addGroup(reactions, "c", "G", 0.9, {30.0, 30.1});
    addGroup(reactions, "d", "G", 0.9, {32.0, 32.1});
    for (std::size_t k = 0; k < reactions.size(); ++k) reactions[k].plate = k < 4 ? "p1" : "p2";
    const Quantification q = quantify(reactions, QuantSettings{});
    // Each plate against its own mean: a and c, b and d alike.
    EXPECT_NEAR(rowOf(q, "a", "G").log2Rq, rowOf(q, "c", "G").log2Rq, 1e-12);
    EXPECT_NEAR(rowOf(q, "b", "G").log2Rq, rowOf(q, "d", "G").log2Rq, 1e-12);
    for (const QuantRow& row : q.rows) EXPECT_TRUE(hasFlag(row, QuantFlag::platesNotLinked));

    // A shared sample links the plates: one run, the same as without plates,
    // and the shared sample's value, which pools the replicates of both
    // plates without calibration, says so.
    std::vector<QuantReaction> linked = reactions;
    addGroup(linked, "a", "G", 0.9, {20.05});
    linked.back().plate = "p2";
    std::vector<QuantReaction> unplated = linked;
    for (QuantReaction& r : unplated) r.plate.clear();
    const Quantification pooled = quantify(linked, QuantSettings{});
    const Quantification single = quantify(unplated, QuantSettings{});
    ASSERT_EQ(pooled.rows.size(), single.rows.size());
    for (std::size_t k = 0; k < single.rows.size(); ++k) {
        EXPECT_EQ(pooled.rows[k].log2Rq, single.rows[k].log2Rq) << k;
        EXPECT_FALSE(hasFlag(pooled.rows[k], QuantFlag::platesNotLinked));
        EXPECT_EQ(hasFlag(pooled.rows[k], QuantFlag::platesPooled), pooled.rows[k].sample == "a") << k;
        EXPECT_FALSE(hasFlag(single.rows[k], QuantFlag::platesPooled)) << k;
    }
}

TEST(relativeQuantity, anInterRunCalibratorTheRunsLackIsRefused) {
    QuantSettings s;
    s.interRunCalibrators = {"ctrl", "pool"};
    EXPECT_EQ(quantify(onTwoPlates(0.0), s).problem,
              "inter-run calibrator 'pool' is not a sample of these runs; their samples are 'ctrl', 'trt'");
}

TEST(relativeQuantity, everyFlagIsListedOnceInItsOrderWithAName) {
    for (std::size_t k = 0; k < kQuantFlags.size(); ++k) {
        EXPECT_EQ(static_cast<std::size_t>(kQuantFlags[k]), k);
        EXPECT_NE(std::string(quantFlagName(kQuantFlags[k])), "");
        EXPECT_NE(std::string(quantFlagRule(kQuantFlags[k])), "");
    }
    EXPECT_EQ(static_cast<std::size_t>(QuantFlag::platesPooled) + 1, kQuantFlags.size());
}

}  // namespace
}  // namespace zentrimo
