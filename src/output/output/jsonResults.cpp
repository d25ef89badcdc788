/*
 * Builds the JSON result document of a finished run with nlohmann's ordered_json, so keys come out
 * in the order they are set here. jsonResults reads the run's view, its settings, its status and
 * the optional quant part. Each helper turns one result structure into a Json value, and the top
 * function puts them together in a fixed order. Numbers pass through number(), which turns missing
 * and non-finite values into null. The final dump replaces invalid UTF-8 instead of throwing.
 */
#include "output/jsonResults.h"
#include "output/runOutcome.h"

#include "output/resultCells.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <utility>

namespace zentrimo {

namespace {

using Json = nlohmann::ordered_json;

// Every number goes through this one gate, because JSON has no NaN or infinity. A value flagged
// missing, NaN or an infinity becomes null, so number(0.0, true) is null and number(1.5, false) is
// 1.5.
Json number(double value, bool missing) {
    if (missing || !std::isfinite(value)) return nullptr;
    return value;
}

Json messageList(const std::vector<std::string>& messages) {
    // Starting from Json::array() keeps an empty list as [] rather than null. Each message loses
    // its line end through withoutLineEnd.
    Json list = Json::array();
    for (const std::string& message : messages) list.push_back(withoutLineEnd(message));
    return list;
}

Json settingsOf(const FinishedRun& run) {
    const AnalysisSettings& analyzer = run.settings;
    Json settings = Json::object();
    // True only for a plate table read by row. When there are origins the plate came from an
    // export, so iDirection is not reported then.
    settings["input_by_row"] = run.iDirection == 1 && run.origins.empty();
    // The limits pass through number(), so a NaN setting shows as null. first_data_index is an
    // integer and is written as it stands.
    settings["max_p"] = number(analyzer.maxPValue, false);
    settings["max_eff"] = number(analyzer.maxEfficiency, false);
    settings["min_eff"] = number(analyzer.minEfficiency, false);
    settings["max_phase_size"] = number(analyzer.maxExpPhaseSize, false);
    settings["first_data_index"] = analyzer.firstDataIndex;
    return settings;
}

Json flagArray(const QualityFlags& flags) {
    // An empty flag set stays [], so readers can iterate without checking for null.
    Json array = Json::array();
    for (QualityFlag flag : flags) array.push_back(flagName(flag));
    return array;
}

// A replicate group or gene: its name, its values by their names, how many
// values each part stands on and its flags.
template <std::size_t N>
Json recordList(const std::vector<RecordView<N>>& records, const std::array<const char*, N>& valueNames) {
    // N is the number of named values per record. Value j is written under valueNames[j], and a
    // value that absent(j) marks goes to null whatever it holds.
    Json list = Json::array();
    for (const RecordView<N>& record : records) {
        Json entry = Json::object();
        entry["name"] = record.name;
        for (std::size_t j = 0; j < N; ++j) entry[valueNames[j]] = number(record.value(j), record.absent(j));
        entry["efficiency_n"] = record.efficiencyValues;
        entry["ct_n"] = record.ctValues;
        entry["flags"] = flagArray(record.flags);
        list.push_back(std::move(entry));
    }
    return list;
}

// An empty optional and one holding NaN or an infinity both give null.
Json optionalNumber(const std::optional<double>& value) { return value ? number(*value, false) : Json(nullptr); }

// What the export says of a sample, after its name.
void addOrigin(Json& entry, const SampleOrigin& o) {
    // Every origin field is written even when the file gave nothing: text stays "" and absent
    // numbers become null. This way an entry's keys do not depend on the export.
    entry["well"] = o.well;
    entry["sample_type"] = o.sampleType;
    entry["run"] = o.run;
    entry["sample_id"] = o.sample;
    entry["sample_description"] = o.sampleDescription;
    entry["quantity"] = optionalNumber(o.quantity);
    entry["quantity_unit"] = o.quantityUnit;
    Json annotations = Json::object();
    // Properties become object keys, and a repeated property is assigned again, so its later value
    // overwrites the earlier one.
    for (const auto& a : o.annotations) annotations[a.first] = a.second;
    entry["annotations"] = std::move(annotations);
    entry["target"] = o.target;
    entry["target_type"] = o.targetType;
    entry["target_efficiency"] = optionalNumber(o.targetEfficiency);
    entry["instrument_cq"] = optionalNumber(o.instrumentCq);
}

// The relative quantities: how they were made, one entry per target and
// sample with the quantification table's values under its column names, and
// what was left out.
Json quantificationOf(const Quantification& q) {
    Json rows = Json::array();
    for (const QuantRow& row : q.rows) {
        Json entry = Json::object();
        entry["target"] = row.target;
        entry["sample"] = row.sample;
        entry["condition"] = row.condition;
        entry["n"] = row.n;
        // The name and value arrays fix the key order. A new numeric column needs an entry in one
        // of these arrays, or its own line like the quantities below.
        const std::pair<const char*, double> values[] = {{"ct_mean", row.ctMean},
                                                         {"ct_se", row.ctSe},
                                                         {"efficiency", row.efficiency},
                                                         {"efficiency_se", row.efficiencySe}};
        for (const auto& [name, value] : values) entry[name] = number(value, false);
        entry["efficiency_source"] = efficiencySourceName(row.efficiencySource);
        // clang-format off
        const std::pair<const char*, double> quantities[] = {
                {"log2_rq", row.log2Rq},       {"log2_rq_se", row.log2RqSe},       {"log2_nrq", row.log2Nrq},
                {"log2_nrq_se", row.log2NrqSe}, {"log2_value", row.log2Value},     {"log2_value_se", row.log2ValueSe},
                {"fold", row.fold},            {"fold_low", row.foldLow},          {"fold_high", row.foldHigh}};
        // clang-format on
        for (const auto& [name, value] : quantities) entry[name] = number(value, false);
        entry["quantity"] = number(row.quantity, false);
        entry["quantity_low"] = number(row.quantityLow, false);
        entry["quantity_high"] = number(row.quantityHigh, false);
        entry["reference"] = row.reference;
        entry["calibrator"] = row.calibrator;
        Json flags = Json::array();
        for (QuantFlag flag : row.flags) flags.push_back(quantFlagName(flag));
        entry["flags"] = std::move(flags);
        rows.push_back(std::move(entry));
    }
    Json leftOut = Json::array();
    // Each left-out item becomes an object holding its name and the reason it was excluded.
    for (const LeftOut& out : q.leftOut) leftOut.push_back({{"name", out.name}, {"reason", out.reason}});
    Json quantification = Json::object();
    quantification["normalised"] = q.normalised;
    quantification["references"] = q.references;
    // An empty calibrator name is written as null rather than "".
    quantification["calibrator"] = q.calibrator.empty() ? Json(nullptr) : Json(q.calibrator);
    quantification["targets"] = q.targets;
    quantification["samples"] = q.samples;
    quantification["rows"] = std::move(rows);
    quantification["left_out"] = std::move(leftOut);
    return quantification;
}

Json standardCurvesOf(const std::vector<StandardCurve>& curves) {
    Json list = Json::array();
    for (const StandardCurve& c : curves) {
        Json entry = Json::object();
        entry["target"] = c.target;
        // points is the integer count. The eleven measured values below go through number(), so a
        // failed fit's NaN slope becomes null while "reason" says why.
        entry["points"] = c.n;
        const std::pair<const char*, double> values[] = {{"slope", c.slope},
                                                         {"slope_se", c.slopeSe},
                                                         {"intercept", c.intercept},
                                                         {"intercept_se", c.interceptSe},
                                                         {"r2", c.rSquared},
                                                         {"efficiency", c.efficiency},
                                                         {"efficiency_se", c.efficiencySe},
                                                         {"method_efficiency", c.methodEfficiency},
                                                         {"method_efficiency_se", c.methodEfficiencySe},
                                                         {"quantity_min", c.quantityMin},
                                                         {"quantity_max", c.quantityMax}};
        for (const auto& [name, value] : values) entry[name] = number(value, false);
        entry["unit"] = c.unit;
        Json flags = Json::array();
        for (CurveFlag flag : c.flags) flags.push_back(curveFlagName(flag));
        entry["flags"] = std::move(flags);
        entry["reason"] = c.reason;
        Json leftOut = Json::array();
        for (const LeftOut& out : c.leftOut) leftOut.push_back({{"name", out.name}, {"reason", out.reason}});
        entry["left_out"] = std::move(leftOut);
        list.push_back(std::move(entry));
    }
    return list;
}

Json testsOf(const ConditionTests& tests) {
    Json rows = Json::array();
    for (const TestRow& r : tests.rows) {
        Json entry = Json::object();
        entry["target"] = r.target;
        entry["condition"] = r.condition;
        entry["control"] = r.control;
        entry["n"] = r.n;
        entry["n_control"] = r.nControl;
        entry["log2_fold"] = number(r.log2Fold, false);
        entry["log2_fold_low"] = number(r.log2FoldLow, false);
        entry["log2_fold_high"] = number(r.log2FoldHigh, false);
        entry["test"] = r.test;
        entry["statistic"] = number(r.statistic, false);
        entry["df"] = number(r.df, false);
        entry["p"] = number(r.p, false);
        entry["p_adjusted"] = number(r.pAdjusted, false);
        Json flags = Json::array();
        for (TestFlag flag : r.flags) flags.push_back(testFlagName(flag));
        entry["flags"] = std::move(flags);
        entry["reason"] = r.reason;
        rows.push_back(std::move(entry));
    }
    // An empty control name is written as null. The conditions are written as a list in the order
    // held.
    return {{"conditions", tests.conditions},
            {"control", tests.control.empty() ? Json(nullptr) : Json(tests.control)},
            {"rows", std::move(rows)}};
}

Json stabilityOf(const ReferenceStability& s) {
    Json steps = Json::array();
    for (const StabilityStep& step : s.steps) {
        Json values = Json::array();
        for (const StabilityValue& v : step.values)
            values.push_back({{"target", v.target}, {"m_value", number(v.m, false)}});
        // A step that removed no target has excluded null instead of an empty string.
        steps.push_back(
            {{"values", std::move(values)}, {"excluded", step.excluded.empty() ? Json(nullptr) : Json(step.excluded)}});
    }
    Json variations = Json::array();
    for (const PairwiseVariation& v : s.variations) {
        // Each variation carries its n beside the label and value.
        variations.push_back({{"label", v.label}, {"n", v.n}, {"value", number(v.value, false)}});
    }
    return {
        {"steps", std::move(steps)},    {"pairwise_variations", std::move(variations)},        {"ranking", s.ranking},
        {"recommended", s.recommended}, {"no_variation_below_limit", s.noVariationBelowLimit}, {"reason", s.reason},
        {"samples", s.samples}};
}

}  // namespace

std::string jsonResults(const FinishedRun& run, const RunInfo& info) {
    const ResultView& results = run.view;
    Json samples = Json::array();
    for (const SampleView& sample : results.samples) {
        Json entry = Json::object();
        entry["name"] = sample.name;
        // The origin fields follow the name only when the sample has an origin. Their position
        // comes from the order in which addOrigin sets them.
        if (sample.origin) addOrigin(entry, *sample.origin);
        entry["replicate_group"] = sample.group;
        entry["gene"] = sample.gene;
        // sampleNumbers gives each number's name, value and presence, and a value not present
        // becomes null.
        for (const SampleNumber& value : sampleNumbers(sample)) entry[value.name] = number(value.value, !value.present);
        entry["status"] = sample.status;
        entry["flags"] = flagArray(sample.flags);
        // The key exists only for instrument exports, so documents from a plate table do not carry
        // it.
        if (results.fromInstrument) entry["ntc_ct_gap"] = number(sample.ntcCtGap, false);
        entry["message"] = sampleExplanation(sample);
        samples.push_back(std::move(entry));
    }
    Json document = Json::object();
    document["version"] = info.version;
    document["input"] = info.input;
    document["status"] = run.status;
    const RunOutcome outcome = runOutcome(results);
    // The outcome counts come from the same view as the samples. "failed" is computed by
    // outcome.failed(), and its parts are listed under failed_by_outcome.
    document["outcome"] = {{"status", outcomeWord(outcome)},
                           {"samples", outcome.samples},
                           {"analysed", outcome.analysed},
                           {"failed", outcome.failed()},
                           {"failed_by_outcome",
                            {{"no_exponential_window", outcome.noWindow},
                             {"no_exponential_phase", outcome.noPhase},
                             {"logistic_fit_failed", outcome.fitFailed}}},
                           {"negative_controls_without_amplification", outcome.controlsWithoutAmplification},
                           {"warnings", outcome.warnings}};
    document["settings"] = settingsOf(run);
    document["samples"] = std::move(samples);
    // Only records the table writes are listed, with the names it gives them.
    document["replicate_groups"] = recordList(results.groups, replicateValueNames());
    document["genes"] = recordList(results.genes, geneValueNames());
    // The quantification, standard curves and tests appear only when the run made quantities.
    // Reference stability is added only when it was computed, so readers must test for each key.
    if (run.quant) {
        document["quantification"] = quantificationOf(run.quant->quantification);
        document["standard_curves"] = standardCurvesOf(run.quant->curves);
        document["tests"] = testsOf(run.quant->tests);
        if (run.quant->stability) document["reference_stability"] = stabilityOf(*run.quant->stability);
    }
    document["warnings"] = messageList(results.warnings());
    document["errors"] = messageList(results.errors());
    // Names come from the plate's bytes, which need not be UTF-8; replacing
    // bad bytes keeps the document valid instead of failing the run.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace zentrimo
