// The JSON result document: its layout, full-precision numbers, null for
// missing and non-finite values, and text that stays valid UTF-8.
#include "output/jsonResults.h"

#include "base/unicodeText.h"
#include "finishedAnalyzer.h"
#include "output/runOutcome.h"
#include "output/tidyResults.h"
#include "support/finishedRuns.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

Json document(Zentrimo& a) {
    const std::string text =
        zentrimo::jsonResults(zentrimo::test::finished(a, {}, true), zentrimo::RunInfo{"9.8.7", "plates/p.tsv", ""});
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    return Json::parse(text);
}

TEST(jsonResults, topLevelHoldsRunSettingsAndEveryList) {
    Zentrimo a;
    zentrimo::test::fill(a);
    a.maxPValue = 0.01;
    a.maxExpPhaseSize = 6.5;
    a.firstDataIndex = 3;
    a.errorCode = 10002;
    const Json j = document(a);
    std::vector<std::string> keys;
    for (const auto& item : j.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "input", "status", "outcome", "settings", "samples",
                                              "replicate_groups", "genes", "warnings", "errors"}));
    // The run read its whole table; the samples that failed are counted by
    // outcome, and every sample is counted once.
    const Json& outcome = j["outcome"];
    EXPECT_EQ(outcome["status"], "completed with failed samples");
    EXPECT_EQ(outcome["samples"], j["samples"].size());
    const Json& causes = outcome["failed_by_outcome"];
    EXPECT_EQ(outcome["failed"].get<int>(), causes["no_exponential_window"].get<int>() +
                                                causes["no_exponential_phase"].get<int>() +
                                                causes["logistic_fit_failed"].get<int>());
    EXPECT_GT(outcome["failed"].get<int>(), 0);
    EXPECT_EQ(outcome["analysed"].get<int>() + outcome["failed"].get<int>() +
                  outcome["negative_controls_without_amplification"].get<int>(),
              outcome["samples"].get<int>());
    EXPECT_EQ(outcome["warnings"], 1);
    EXPECT_EQ(j["version"], "9.8.7");
    EXPECT_EQ(j["input"], "plates/p.tsv");
    EXPECT_EQ(j["status"], 10002);
    EXPECT_EQ(j["settings"], Json::parse(R"({"input_by_row": true, "max_p": 0.01, "max_eff": 1.5, "min_eff": 0.5,
                                             "max_phase_size": 6.5, "first_data_index": 3})"));
    EXPECT_EQ(j["warnings"], Json::parse(R"(["Row#3,Col#2, Data might missing!"])"));
    EXPECT_EQ(j["errors"], Json::parse(R"(["Sample#2:g1_a_2, No Exponential window found!",
                                           "Sample#3:g1_b_1, Exponential phase fit failed!",
                                           "Sample#4:g2_c_1, Logistic regression failed!",
                                           "Sample#12:x_y_z, No Exponential window found!"])"));
}

TEST(jsonResults, samplesCarryTheirValuesWithNullWhereTheTableSaysError) {
    Zentrimo a;
    zentrimo::test::fill(a);
    const Json samples = document(a)["samples"];
    ASSERT_EQ(samples.size(), 5u);
    EXPECT_EQ(samples[0], Json::parse(R"({"name": "g1_a_1", "replicate_group": "g1_a", "gene": "g1",
        "logistic_a": 1.5, "logistic_b": -6.5, "logistic_x0": 20.25, "logistic_y0": 0.125,
        "logistic_pvalue": 1e-30, "noise_spe": 0.1, "end_of_exp_phase_sdm": 0.5, "cp_spe": 14.5,
        "cp_sdm": 19, "dynamic_threshold": 0.3, "lower_cycle": 9.5, "upper_cycle": 14.5,
        "phase_first_reading": 7, "phase_last_reading": 12,
        "points_for_regression": 6, "regression_windows": 20, "weighted_pvalue": 0.001,
        "weighted_pvalue_stderr": 0.004, "efficiency": 0.1, "efficiency_stderr": 0.3333333333333333,
        "ct": 18, "status": 0, "flags": ["single-replicate", "single-group"], "message": ""})"));
    // Full precision: 1/3 reads back as the same double.
    EXPECT_EQ(samples[0]["efficiency_stderr"].get<double>(), 1.0 / 3.0);

    // clang-format off
    const char* const windowValues[] = {"lower_cycle", "upper_cycle", "phase_first_reading", "phase_last_reading",
                                        "points_for_regression", "regression_windows", "weighted_pvalue",
                                        "weighted_pvalue_stderr", "efficiency", "efficiency_stderr"};
    // clang-format on
    for (const char* name : windowValues) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(samples[1][name].is_null());
        EXPECT_TRUE(samples[2][name].is_null());
        EXPECT_TRUE(samples[4][name].is_null());
    }
    EXPECT_EQ(samples[1]["ct"], 18.5);
    EXPECT_EQ(samples[1]["status"], 10002);
    EXPECT_EQ(samples[1]["message"], zentrimo::outcomeExplanation(zentrimo::kNoExponentialWindow));
    EXPECT_TRUE(samples[2]["end_of_exp_phase_sdm"].is_null());
    EXPECT_EQ(samples[2]["cp_spe"], -2.5);
    EXPECT_TRUE(samples[2]["ct"].is_null());
    EXPECT_EQ(samples[2]["status"], 10003);
    for (const auto& item : samples[3].items()) {
        if (item.key() == "name" || item.key() == "replicate_group" || item.key() == "gene" || item.key() == "status" ||
            item.key() == "flags" || item.key() == "message") {
            continue;
        }
        EXPECT_TRUE(item.value().is_null()) << item.key();
    }
    EXPECT_EQ(samples[3]["status"], -100007);
    EXPECT_EQ(samples[3]["flags"], Json::array());
    // Infinity and NaN have no JSON number: null.
    EXPECT_TRUE(samples[4]["logistic_pvalue"].is_null());
    EXPECT_TRUE(samples[4]["noise_spe"].is_null());
    EXPECT_EQ(samples[4]["status"], 0);
    EXPECT_EQ(samples[4]["message"], "");
}

TEST(jsonResults, replicateGroupsAndGenesWithNullForMissingValues) {
    Zentrimo a;
    zentrimo::test::fill(a);
    const Json j = document(a);
    // g1_a's efficiency stands on one analysed sample, its CT on two; g2_c's
    // efficiency on one: the SE and CV% of one value are null, not 0.
    EXPECT_EQ(j["replicate_groups"], Json::parse(R"([
        {"name": "g1_a", "efficiency_mean": 0.5, "efficiency_stderr": null, "efficiency_cv_percent": null,
         "ct_mean": 18.25, "ct_stderr": 0.25, "ct_cv_percent": 1.9,
         "efficiency_n": 1, "ct_n": 2, "flags": ["single-replicate"]},
        {"name": "g1_b", "efficiency_mean": null, "efficiency_stderr": null, "efficiency_cv_percent": null,
         "ct_mean": null, "ct_stderr": null, "ct_cv_percent": null, "efficiency_n": 0, "ct_n": 0, "flags": []},
        {"name": "g2_c", "efficiency_mean": 0.7, "efficiency_stderr": null, "efficiency_cv_percent": null,
         "ct_mean": null, "ct_stderr": null, "ct_cv_percent": null,
         "efficiency_n": 1, "ct_n": 1, "flags": ["single-replicate"]}])"));
    // A gene's record holds six values; the table and the document show four.
    // Each gene has one group with values: its SE and mean CV% are null.
    EXPECT_EQ(j["genes"], Json::parse(R"([
        {"name": "g1", "efficiency_mean": 0.5, "efficiency_stderr": null, "efficiency_cv_percent_mean": null,
         "ct_cv_percent_mean": null, "efficiency_n": 1, "ct_n": 1, "flags": ["single-group"]},
        {"name": "g2", "efficiency_mean": null, "efficiency_stderr": null, "efficiency_cv_percent_mean": null,
         "ct_cv_percent_mean": null, "efficiency_n": 1, "ct_n": 1, "flags": ["single-group"]}])"));
}

TEST(jsonResults, runWithoutSamplesHasEmptyListsAndItsError) {
    Zentrimo a;
    a.errorMessages = {"Open input file failed!\n"};
    a.errorCode = -10004;
    const Json j = document(a);
    EXPECT_EQ(j["status"], -10004);
    EXPECT_TRUE(j["samples"].empty());
    EXPECT_TRUE(j["replicate_groups"].empty());
    EXPECT_TRUE(j["genes"].empty());
    EXPECT_EQ(j["errors"], Json::parse(R"(["Open input file failed!"])"));
}

TEST(jsonResults, namesThatAreNotUtf8KeepTheDocumentValid) {
    Zentrimo a;
    // A Latin-1 "é" (0xE9) in a name from an instrument export.
    a.sampleNames = {"Cycle", "caf\xe9_a_1", "ok\xc3\xa9_a_1"};
    a.sampleResults = {zentrimo::test::analysedRow(), zentrimo::test::analysedRow()};
    const Json samples = document(a)["samples"];
    EXPECT_EQ(samples[0]["name"], "caf\xef\xbf\xbd_a_1");  // U+FFFD in place of the bad byte
    EXPECT_EQ(samples[1]["name"], "ok\xc3\xa9_a_1");       // valid UTF-8 unchanged
}

// The JSON library replaces bad bytes itself; the RDML writer uses
// validUtf8(), which must follow the same rule, so that a name reads the same
// in both documents.
TEST(jsonResults, badBytesAreReplacedAsValidUtf8ReplacesThem) {
    const std::string cases[] = {
        "caf\xe9",      "a\xe2\x82z",       "a\xe2\x82", "\xc0\xaf",          "\xe0\x80\xaf",
        "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf5\xbf",  "\x80x\xf0\x9f\x98", "ok\xc3\xa9\xef\xbf\xbe"};
    for (const std::string& text : cases) {
        EXPECT_EQ(Json(text).dump(-1, ' ', false, Json::error_handler_t::replace),
                  '"' + zentrimo::validUtf8(text) + '"')
            << text;
    }
}

TEST(jsonResults, documentIsIndentedByTwoSpaces) {
    Zentrimo a;
    a.errorCode = 0;
    const std::string text =
        zentrimo::jsonResults(zentrimo::test::finished(a, {}, false), zentrimo::RunInfo{"1.0.0", "-", ""});
    EXPECT_EQ(text.rfind("{\n  \"version\": \"1.0.0\",\n  \"input\": \"-\",\n  \"status\": 0,\n", 0), 0u) << text;
}

}  // namespace

namespace {

// A sample's message says what its outcome means and what to try, the same
// in the tidy table and the JSON document: nothing for an analysed sample,
// the control's sentence for a negative control without a CT, the failure's
// sentence for one that amplified. The raw lines stay in "errors".
TEST(jsonResults, messageSaysWhatTheOutcomeMeansAsTheTidyTableDoes) {
    Zentrimo a;
    zentrimo::test::fill(a);
    const zentrimo::SampleOrigins origins{{"A1", "unkn"}, {"A2", "ntc"}, {"B1", "unkn"}, {"H12", "nrt"}, {"C3", "ntc"}};
    const zentrimo::RunInfo info{"9.8.7", "export.rdml", ""};
    const Json samples = Json::parse(zentrimo::jsonResults(zentrimo::test::finished(a, origins), info))["samples"];
    const std::vector<std::string> tidy = [&] {
        std::vector<std::string> lines;
        std::string text = zentrimo::tidyResults(zentrimo::test::finished(a, origins));
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            lines.push_back(text.substr(at, end - at));
        }
        return lines;
    }();
    const std::string expected[] = {
        "",                                                            // analysed
        zentrimo::outcomeExplanation(zentrimo::kNoExponentialWindow),  // a control with a CT: amplified
        zentrimo::outcomeExplanation(zentrimo::kNoExponentialPhase),   // an unknown without a phase
        zentrimo::kControlExplanation,                                 // a control whose fit failed
        "",                                                            // a control analysed
    };
    ASSERT_EQ(samples.size(), 5u);
    ASSERT_EQ(tidy.size(), 6u);
    for (std::size_t s = 0; s < 5; ++s) {
        SCOPED_TRACE(s + 1);
        EXPECT_EQ(samples[s]["message"], expected[s]);
        EXPECT_EQ(tidy[s + 1].substr(tidy[s + 1].rfind('\t') + 1), expected[s]);
    }
    EXPECT_EQ(Json::parse(zentrimo::jsonResults(zentrimo::test::finished(a, origins), info))["errors"][2],
              "Sample#4:g2_c_1, Logistic regression failed!");
}

TEST(jsonResults, samplesFromAnInstrumentExportCarryTheirOriginAfterTheName) {
    Zentrimo a;
    zentrimo::test::fill(a);
    const zentrimo::RunInfo info{"9.8.7", "export.rdml", ""};
    zentrimo::SampleOrigin full = zentrimo::test::originWithEveryRole("A1", 1e4);
    full.run = "r";
    full.sampleDescription = "Sample 39";
    full.targetEfficiency = 0;
    full.instrumentCq = 21.375;
    const Json j = Json::parse(zentrimo::jsonResults(zentrimo::test::finished(a, {full, {"B12", "ntc"}}), info));
    std::vector<std::string> keys;
    for (const auto& item : j["samples"][0].items()) keys.push_back(item.key());
    ASSERT_GE(keys.size(), 14u);
    EXPECT_EQ((std::vector<std::string>(keys.begin(), keys.begin() + 14)),
              (std::vector<std::string>{"name", "well", "sample_type", "run", "sample_id", "sample_description",
                                        "quantity", "quantity_unit", "annotations", "target", "target_type",
                                        "target_efficiency", "instrument_cq", "replicate_group"}));
    const Json& first = j["samples"][0];
    EXPECT_EQ(first["quantity"], 1e4);
    EXPECT_EQ(first["annotations"], Json::parse(R"({"donor": "P7", "organ": "liver"})"));
    // A stored efficiency of 0 is the file's number, not a missing one.
    EXPECT_EQ(first["target_efficiency"], 0.0);
    EXPECT_EQ(first["instrument_cq"], 21.375);
    // Numbers the file does not give are null, never 0; no annotations is
    // an empty object.
    const Json& second = j["samples"][1];
    EXPECT_EQ(second["well"], "B12");
    EXPECT_EQ(second["sample_type"], "ntc");
    for (const char* key : {"quantity", "target_efficiency", "instrument_cq"}) {
        EXPECT_TRUE(second[key].is_null()) << key;
    }
    EXPECT_EQ(second["annotations"], Json::object());
    // A sample beyond the list gets empty text, never a missing key.
    EXPECT_EQ(j["samples"][2]["well"], "");
    EXPECT_TRUE(j["samples"][2]["quantity"].is_null());
    // A plate table's samples have no such fields.
    for (const char* key : {"well", "sample_type", "run", "annotations", "instrument_cq"}) {
        EXPECT_FALSE(document(a)["samples"][0].contains(key)) << key;
    }
}

}  // namespace
