// Quality flags and the statistics of a single value: each rule at and
// around its threshold, then on plates built here and analysed for real, and
// on real plates, where no standard error or CV of one value may show as 0.
#include "output/qualityFlags.h"

#include "analysis/resultLayout.h"
#include "output/jsonResults.h"
#include "output/resultView.h"
#include "output/tidyResults.h"
#include "support/files.h"
#include "support/finishedRuns.h"
#include "support/tables.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using zentrimo::QualityFlag;

// ------------------------------------------------------------ rules alone

TEST(qualityFlags, numericRulesAtAndAroundTheirThresholds) {
    const double nan = std::nan("");
    const struct {
        const char* rule;
        double value;
        bool flagged;
    } cases[] = {
        // limits 0.5 and 1.5: within 0.005 of either, on both sides
        // clang-format off
        {"bound", 0.5, true},    {"bound", 0.5049, true}, {"bound", 0.5051, false}, {"bound", 0.4951, true},
        {"bound", 0.4949, false}, {"bound", 1.5, true},   {"bound", 1.4951, true},  {"bound", 1.4949, false},
        {"bound", 1.0, false},   {"bound", nan, false},
        {"above1", 1.0, false},  {"above1", std::nextafter(1.0, 2.0), true}, {"above1", 0.999, false},
        {"above1", nan, false},
        {"late", 35.0, false},   {"late", std::nextafter(35.0, 36.0), true}, {"late", 34.9, false},
        {"late", 40.0, true},    {"late", nan, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " " + std::to_string(c.value));
        const std::string rule = c.rule;
        const bool flagged = rule == "bound"    ? zentrimo::efficiencyAtBound(c.value, 0.5, 1.5)
                             : rule == "above1" ? zentrimo::efficiencyAboveOne(c.value)
                                                : zentrimo::lateCt(c.value);
        EXPECT_EQ(flagged, c.flagged);
    }
}

TEST(qualityFlags, replicateOutliersNeedHalfACycleAndThreeMedianDeviations) {
    const struct {
        std::vector<double> cts;
        std::vector<bool> outliers;
    } cases[] = {
        {{20, 20, 20.6}, {false, false, true}},                  // MAD 0: any deviation beyond 0.5 cycle
        {{20, 20, 20.5}, {false, false, false}},                 // exactly 0.5 cycle is not beyond it
        {{20, 26}, {false, false}},                              // two samples tell no outlier
        {{20, 20.3, 20.6, 21.5}, {false, false, false, true}},   // median 20.45, MAD 0.3: 1.05 > 0.9
        {{20, 20.4, 20.8, 21.6}, {false, false, false, false}},  // median 20.6, MAD 0.4: 1.0 < 1.2
        {{30, 20, 20.1, 19.9, 20}, {true, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.cts));
        EXPECT_EQ(zentrimo::replicateOutliers(c.cts), c.outliers);
    }
}

// ------------------------------------------------- plates analysed for real

struct Curve {
    std::string name;
    double x0;      // cycle of half height; 0: a flat line that never rises
    double b = -8;  // steepness of the logistic
};

// A plate by column: cycles step, 2 step, ... up to `cycles`; each curve a
// logistic of height 1.5 over 0.2 with a small ripple, six decimals.
std::string plateText(const std::vector<Curve>& curves, double cycles = 45, double step = 1) {
    std::string text = "Cycle";
    for (const Curve& c : curves) text += "\t" + c.name;
    text += "\n";
    for (int k = 1; k * step <= cycles; ++k) {
        const double x = k * step;
        char cell[64];
        std::snprintf(cell, sizeof cell, "%g", x);
        text += cell;
        for (const Curve& c : curves) {
            const double rise = c.x0 == 0 ? 0 : 1.5 / (1 + std::pow(x / c.x0, c.b));
            std::snprintf(cell, sizeof cell, "\t%.6f", 0.2 + rise + 0.001 * std::sin(x * 1.7 + c.x0));
            text += cell;
        }
        text += "\n";
    }
    return text;
}

std::ostream& nowhere() {
    static std::ostream sink(nullptr);
    return sink;
}

Zentrimo analysed(const std::string& plate, double maxPhaseSize = 8) {
    Zentrimo a;
    a.setStreams(nowhere(), nowhere());
    a.maxExpPhaseSize = maxPhaseSize;
    a.plateAnalyze(plate, 0);
    return a;
}

Json samplesOf(const Zentrimo& a, const zentrimo::SampleOrigins& origins = {}) {
    return Json::parse(
        zentrimo::jsonResults(zentrimo::test::finished(a, origins, false), zentrimo::RunInfo{"1", "p.tsv", ""}));
}

Json byName(const Json& list, const std::string& name) {
    for (const Json& entry : list) {
        if (entry["name"] == name) return entry;
    }
    ADD_FAILURE() << name << " not found";
    return Json::object();
}

std::vector<std::string> flagsOf(const Json& entry) { return entry["flags"].get<std::vector<std::string>>(); }

bool has(const Json& entry, const std::string& flag) {
    const std::vector<std::string> flags = flagsOf(entry);
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

// The tidy cell of a sample's column.
std::string tidyCell(const std::string& tidy, const std::string& sample, const std::string& column) {
    const zentrimo::test::Table table = zentrimo::test::splitTable(tidy);
    std::size_t c = 0;
    while (c < table[0].size() && table[0][c] != column) ++c;
    for (const auto& row : table) {
        if (row[0] == sample && c < row.size()) return row[c];
    }
    ADD_FAILURE() << sample << " " << column << " not found";
    return "?";
}

// A curve that starts rising late leaves a short phase: at X0 36 one window
// is accepted, at X0 37 nine.
TEST(qualityFlags, singleWindowOnlyWhereOneWindowWasAccepted) {
    for (double x0 : {36.0, 37.0}) {
        SCOPED_TRACE(x0);
        const Zentrimo a = analysed(plateText({{"G_a_1", x0}, {"G_a_2", 20}}));
        const bool one = x0 == 36.0;
        ASSERT_EQ(a.sampleResults[0][zentrimo::kRegressionWindows] == 1, one);
        const Json sample = samplesOf(a)["samples"][0];
        EXPECT_EQ(has(sample, "single-window"), one);
        const std::string tidy = zentrimo::tidyResults(zentrimo::test::finished(a));
        for (const char* column : {"efficiency_stderr", "weighted_pvalue_stderr"}) {
            // The table writes 0 there; tidy and JSON leave the value out.
            EXPECT_EQ(sample[column].is_null(), one) << column;
            EXPECT_EQ(tidyCell(tidy, "G_a_1", column).empty(), one) << column;
        }
        if (one) {
            EXPECT_EQ(a.sampleResults[0][zentrimo::kEfficiencyStderr], 0.0);
        }
        EXPECT_EQ(tidyCell(tidy, "G_a_1", "flags").find("single-window") != std::string::npos, one);
    }
}

// G_a has one analysed sample (G_a_2 never rises), G_b two; gene G has two
// groups with values, gene H one.
TEST(qualityFlags, singleReplicateAndSingleGroupFollowWhatEachStatisticStandsOn) {
    const Zentrimo a = analysed(
        plateText({{"G_a_1", 20}, {"G_a_2", 0}, {"G_b_1", 21}, {"G_b_2", 21.1}, {"H_c_1", 25}, {"H_c_2", 25.1}}));
    const Json j = samplesOf(a);
    const Json ga = byName(j["replicate_groups"], "G_a"), gb = byName(j["replicate_groups"], "G_b");
    EXPECT_EQ(ga["efficiency_n"], 1);
    EXPECT_EQ(flagsOf(ga), std::vector<std::string>{"single-replicate"});
    for (const char* key : {"efficiency_stderr", "efficiency_cv_percent", "ct_stderr", "ct_cv_percent"}) {
        EXPECT_TRUE(ga[key].is_null()) << key;
        EXPECT_TRUE(gb[key].is_number()) << key;
    }
    EXPECT_EQ(gb["efficiency_n"], 2);
    EXPECT_TRUE(flagsOf(gb).empty());

    // The table's group G_a writes SE and CV 0: the same statistics.
    EXPECT_EQ(a.replicateStats[0][zentrimo::kGroupEfficiencyStderr], 0.0);
    EXPECT_EQ(a.replicateStats[0][zentrimo::kGroupCtCv], 0.0);

    // Gene G: two groups, but its mean CV% takes G_a's 0; gene H: one group.
    const Json g = byName(j["genes"], "G"), h = byName(j["genes"], "H");
    EXPECT_EQ(flagsOf(g), std::vector<std::string>{"single-replicate"});
    EXPECT_TRUE(g["efficiency_stderr"].is_number());
    EXPECT_EQ(flagsOf(h), std::vector<std::string>{"single-group"});
    for (const char* key : {"efficiency_stderr", "efficiency_cv_percent_mean", "ct_cv_percent_mean"}) {
        EXPECT_TRUE(h[key].is_null()) << key;
    }
    EXPECT_TRUE(h["efficiency_mean"].is_number());

    const Json samples = j["samples"];
    EXPECT_EQ(flagsOf(byName(samples, "G_a_1")), std::vector<std::string>{"single-replicate"});
    EXPECT_TRUE(flagsOf(byName(samples, "G_a_2")).empty());  // gave its group nothing
    EXPECT_TRUE(flagsOf(byName(samples, "G_b_1")).empty());
    EXPECT_EQ(flagsOf(byName(samples, "H_c_2")), std::vector<std::string>{"single-group"});
}

// The limits move around the sample's efficiency after the run, so the
// efficiency stays what it is while the rule is tried on either side.
TEST(qualityFlags, efficiencyAtBoundWithinHalfAPercentOfEitherLimit) {
    Zentrimo a = analysed(plateText({{"G_a_1", 20}}));
    const double e = a.sampleResults[0][zentrimo::kEfficiency];
    const struct {
        double minEfficiency, maxEfficiency;
        bool flagged;
    } cases[] = {
        {e - 0.0049, 1.5, true},  {e - 0.0051, 1.5, false}, {e + 0.0049, 1.5, true}, {0.5, e + 0.0049, true},
        {0.5, e + 0.0051, false}, {0.5, e - 0.0049, true},  {0.5, 1.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.minEfficiency) + " " + std::to_string(c.maxEfficiency));
        a.minEfficiency = c.minEfficiency;
        a.maxEfficiency = c.maxEfficiency;
        EXPECT_EQ(has(samplesOf(a)["samples"][0], "efficiency-at-bound"), c.flagged);
    }
}

TEST(qualityFlags, efficiencyAboveOneAndLateCtOnAnalysedCurves) {
    const struct {
        const char* what;
        std::string plate;
        const char* flag;
        bool flagged;
    } cases[] = {
        // A steep rise read every half cycle more than doubles per cycle.
        {"steep, half cycles", plateText({{"S_a_1", 20, -14}}, 45, 0.5), "efficiency-above-1", true},
        {"steep, whole cycles", plateText({{"S_a_1", 20, -14}}), "efficiency-above-1", false},
        // CT 35.10 and 34.37.
        {"late", plateText({{"L_a_1", 48}}, 70), "late-ct", true},
        {"nearly late", plateText({{"L_a_1", 47}}, 70), "late-ct", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Zentrimo a = analysed(c.plate);
        const Json sample = samplesOf(a)["samples"][0];
        ASSERT_EQ(sample["status"], 0);
        EXPECT_EQ(has(sample, c.flag), c.flagged) << sample.dump();
        if (std::string(c.flag) == "efficiency-above-1") {
            EXPECT_EQ(sample["efficiency"].get<double>() > 1, c.flagged);
        }
    }
}

TEST(qualityFlags, replicateOutlierOnAnalysedGroups) {
    // CTs about 14.63, 14.66 and 16.09 (X0 22) or 15.07 (X0 20.6).
    // clang-format off
    const Zentrimo a = analysed(plateText({{"G_a_1", 20}, {"G_a_2", 20.05}, {"G_a_3", 22}, {"G_b_1", 20},
                                           {"G_b_2", 20.05}, {"G_b_3", 20.6}, {"G_c_1", 20}, {"G_c_2", 22}}));
    // clang-format on
    const Json samples = samplesOf(a)["samples"];
    const std::map<std::string, bool> expected = {{"G_a_1", false}, {"G_a_2", false}, {"G_a_3", true},
                                                  {"G_b_1", false}, {"G_b_2", false}, {"G_b_3", false},
                                                  {"G_c_1", false}, {"G_c_2", false}};
    for (const auto& [name, flagged] : expected) {
        EXPECT_EQ(has(byName(samples, name), "replicate-outlier"), flagged) << name;
    }
}

TEST(qualityFlags, negativeControlsWithACtCarryTheGapToTheEarliestUnknownOfTheirTarget) {
    const Zentrimo a = analysed(plateText(
        {{"T_u_1", 20}, {"T_u_2", 22}, {"U_u_1", 15}, {"T_n_1", 30}, {"T_n_2", 0}, {"T_p_1", 30}, {"V_n_1", 30}}));
    const auto origin = [](const char* type, const char* target) {
        zentrimo::SampleOrigin o{"A1", type};
        o.target = target;
        return o;
    };
    const double ctT = a.sampleResults[0][zentrimo::kCt];
    const double ctControl = a.sampleResults[3][zentrimo::kCt];
    ASSERT_GT(ctControl, ctT);
    for (const char* type : {"ntc", "nac", "ntp", "nrt", "pos", "std", "unkn"}) {
        SCOPED_TRACE(type);
        const bool control = std::string(type) != "pos" && std::string(type) != "std" && std::string(type) != "unkn";
        const zentrimo::SampleOrigins origins = {origin("unkn", "T"), origin("unkn", "T"), origin("unkn", "U"),
                                                 origin(type, "T"),   origin(type, "T"),   origin("pos", "T"),
                                                 origin(type, "V")};
        const Json samples = samplesOf(a, origins)["samples"];
        EXPECT_EQ(has(samples[3], "negative-control-amplified"), control);
        // Against T_u_1, not the later T_u_2 nor U_u_1 of another target.
        if (control) {
            EXPECT_EQ(samples[3]["ntc_ct_gap"], ctControl - ctT);
        } else {
            EXPECT_TRUE(samples[3]["ntc_ct_gap"].is_null());
        }
        EXPECT_FALSE(has(samples[4], "negative-control-amplified"));  // no CT: as a control should be
        EXPECT_FALSE(has(samples[5], "negative-control-amplified"));
        // No unknown of target V: flagged, without a gap.
        EXPECT_EQ(has(samples[6], "negative-control-amplified"), control);
        EXPECT_TRUE(samples[6]["ntc_ct_gap"].is_null());
        const std::string tidy = zentrimo::tidyResults(zentrimo::test::finished(a, origins));
        EXPECT_EQ(tidyCell(tidy, "T_n_1", "ntc_ct_gap").empty(), !control);
    }
}

// ------------------------------------------------------------ real plates

// lower_cycle and upper_cycle are the cycles of the readings at the
// positions the table gives, in the readings the fit took; the same on one
// thread and on two, and without kept curves.
TEST(qualityFlags, phaseCyclesAreTheCyclesAtThePhasePositions) {
    const std::string plate = zentrimo::test::readFile(zentrimo::test::dataPath("guescini1.tsv"));
    const std::string withoutCurves = zentrimo::tidyResults(zentrimo::test::finished(analysed(plate)));
    for (int jobs : {1, 2}) {
        SCOPED_TRACE(jobs);
        Zentrimo a;
        a.setStreams(nowhere(), nowhere());
        a.hooks.jobs = jobs;
        a.hooks.keepCurves = true;
        a.plateAnalyze(plate, 0);
        const Json samples = samplesOf(a)["samples"];
        std::size_t checked = 0;
        for (std::size_t s = 0; s < samples.size(); ++s) {
            const Json& sample = samples[s];
            if (!sample["phase_first_reading"].is_number()) continue;
            const std::vector<double>& cycles = a.sampleCurves[s].cycles;
            const auto first = sample["phase_first_reading"].get<std::size_t>();
            const auto last = sample["phase_last_reading"].get<std::size_t>();
            EXPECT_EQ(sample["lower_cycle"].get<double>(), cycles.at(first - 1)) << sample["name"];
            EXPECT_EQ(sample["upper_cycle"].get<double>(), cycles.at(last - 1)) << sample["name"];
            ++checked;
        }
        EXPECT_GT(checked, 60u);
        EXPECT_EQ(zentrimo::tidyResults(zentrimo::test::finished(a)), withoutCurves);
    }
}

// Recounted from the samples alone: where a statistic stands on one value,
// JSON has null and tidy an empty cell, and the table has 0 there.
TEST(qualityFlags, noStatisticOfASingleValueShowsAsZeroOnRealPlates) {
    for (const char* name : {"golden/htPCR_60.tsv", "golden/competimer_30.tsv", "guescini1.tsv"}) {
        SCOPED_TRACE(name);
        Zentrimo a;
        a.setStreams(nowhere(), nowhere());
        a.plateAnalyze(zentrimo::test::dataPath(name), 0);
        const Json j = samplesOf(a);
        const std::string tidy = zentrimo::tidyResults(zentrimo::test::finished(a));
        std::map<std::string, int> efficiencies, cts;
        std::size_t oneWindow = 0, oneValue = 0;
        for (std::size_t s = 0; s < j["samples"].size(); ++s) {
            const Json& sample = j["samples"][s];
            const int status = sample["status"];
            if (status == 0) ++efficiencies[sample["replicate_group"]];
            if (status == 0 || status == zentrimo::kNoExponentialWindow) ++cts[sample["replicate_group"]];
            const bool windows = status == 0 && sample["phase_first_reading"].is_number();
            if (windows && a.sampleResults[s][zentrimo::kRegressionWindows] == 1) {
                ++oneWindow;
                EXPECT_EQ(a.sampleResults[s][zentrimo::kEfficiencyStderr], 0.0);
                EXPECT_TRUE(sample["efficiency_stderr"].is_null()) << sample["name"];
                EXPECT_TRUE(sample["weighted_pvalue_stderr"].is_null()) << sample["name"];
                EXPECT_EQ(tidyCell(tidy, sample["name"], "efficiency_stderr"), "");
            }
        }
        std::map<std::string, int> geneEfficiencies;
        for (std::size_t g = 0; g < j["replicate_groups"].size(); ++g) {
            const Json& group = j["replicate_groups"][g];
            const std::string groupName = group["name"];
            if (efficiencies[groupName] > 0) ++geneEfficiencies[groupName.substr(0, groupName.find('_'))];
            if (efficiencies[groupName] == 1) {
                ++oneValue;
                EXPECT_EQ(a.replicateStats[g][zentrimo::kGroupEfficiencyStderr], 0.0);
                EXPECT_TRUE(group["efficiency_stderr"].is_null()) << groupName;
                EXPECT_TRUE(group["efficiency_cv_percent"].is_null()) << groupName;
            }
            if (cts[groupName] == 1) {
                EXPECT_TRUE(group["ct_stderr"].is_null()) << groupName;
                EXPECT_TRUE(group["ct_cv_percent"].is_null()) << groupName;
            }
        }
        for (std::size_t k = 0; k < j["genes"].size(); ++k) {
            const Json& gene = j["genes"][k];
            if (geneEfficiencies[gene["name"]] != 1) continue;
            ++oneValue;
            EXPECT_EQ(a.geneStats[k][zentrimo::kGeneEfficiencyStderr], 0.0);
            EXPECT_TRUE(gene["efficiency_stderr"].is_null()) << gene["name"];
            EXPECT_TRUE(gene["efficiency_cv_percent_mean"].is_null()) << gene["name"];
        }
        // Each plate has such statistics: the test looks at some.
        EXPECT_GT(oneWindow + oneValue, 0u);
    }
}

}  // namespace
