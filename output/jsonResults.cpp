/*
 * Writes a finished analysis as one JSON document. It gathers the per-sample values, replicate
 * groups and genes, with missingCells deciding which values become null, and adds the run's
 * version, input, status, settings, warnings and errors. The ordered JSON type keeps keys in the
 * order they are written here.
 */
#include "output/jsonResults.h"

#include "output/resultCells.h"
#include "analysis/sampleNaming.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace zentrimo {

namespace {

using Json = nlohmann::ordered_json;

Json number(double value, bool missing) {
    // JSON has no NaN or infinity, so these become null just as marked-missing values do.
    if (missing || !std::isfinite(value)) return nullptr;
    return value;
}

Json messageList(const std::vector<std::string>& messages) {
    Json list = Json::array();
    // withoutLineEnd strips each message's line end, leaving one line per string.
    for (const std::string& message : messages) list.push_back(withoutLineEnd(message));
    return list;
}

Json settingsOf(const Zentrimo& analyzer, const JsonRunInfo& info) {
    Json settings = Json::object();
    settings["input_by_row"] = info.inputByRow;
    // Settings go through number() only so that a non-finite setting becomes null rather than
    // breaking the output.
    settings["max_p"] = number(analyzer.maxPValue, false);
    settings["max_eff"] = number(analyzer.maxEfficiency, false);
    settings["min_eff"] = number(analyzer.minEfficiency, false);
    settings["max_phase_size"] = number(analyzer.maxExpPhaseSize, false);
    settings["first_data_index"] = analyzer.firstDataIndex;
    return settings;
}

}  // namespace

std::string jsonResults(Zentrimo& analyzer, const JsonRunInfo& info, const SampleOrigins& origins) {
    const MissingCells missing = missingCells(analyzer);

    Json samples = Json::array();
    for (std::size_t s = 0; s < analyzer.sampleResults.size(); ++s) {
        const std::vector<double>& row = analyzer.sampleResults[s];
        // Sample s's name is stored at s + 1 in sampleNames; when the list is shorter, the name is
        // empty.
        const std::string name = s + 1 < analyzer.sampleNames.size() ? analyzer.sampleNames[s + 1] : std::string();
        const std::string group = replicateGroupName(name);
        Json sample = Json::object();
        sample["name"] = name;
        // Well and sample type are written only for instrument exports; a sample beyond the
        // origins list gets an empty origin.
        if (!origins.empty()) {
            const SampleOrigin origin = s < origins.size() ? origins[s] : SampleOrigin();
            sample["well"] = origin.well;
            sample["sample_type"] = origin.sampleType;
        }
        sample["replicate_group"] = group;
        sample["gene"] = geneName(group);
        for (std::size_t v = 0; v < kSampleValues; ++v) {
            // Positions past the end of the row are written as null.
            sample[sampleValueNames()[v]] = v < row.size() ? number(row[v], missing.samples[s][v]) : Json(nullptr);
        }
        sample["status"] = sampleStatus(row, missing.samples[s]);
        sample["message"] = sampleMessage(analyzer, s + 1);
        samples.push_back(std::move(sample));
    }

    // Only records the table writes are listed, with the names it gives them.
    Json groups = Json::array();
    // The count comes from missing.replicates, so only records the table writes appear; a missing
    // name becomes "".
    for (std::size_t g = 0; g < missing.replicates.size(); ++g) {
        Json group = Json::object();
        group["name"] = g < analyzer.replicateNames.size() ? analyzer.replicateNames[g] : std::string();
        for (std::size_t j = 0; j < kReplicateValues; ++j) {
            group[replicateValueNames()[j]] = number(analyzer.replicateStats[g][j], missing.replicates[g][j]);
        }
        groups.push_back(std::move(group));
    }
    Json genes = Json::array();
    for (std::size_t g = 0; g < missing.genes.size(); ++g) {
        Json gene = Json::object();
        gene["name"] = g < analyzer.geneNames.size() ? analyzer.geneNames[g] : std::string();
        for (std::size_t j = 0; j < kGeneValues; ++j) {
            gene[geneValueNames()[j]] = number(analyzer.geneStats[g][j], missing.genes[g][j]);
        }
        genes.push_back(std::move(gene));
    }

    Json document = Json::object();
    document["version"] = info.version;
    document["input"] = info.input;
    document["status"] = analyzer.errorCode;
    document["settings"] = settingsOf(analyzer, info);
    document["samples"] = std::move(samples);
    document["replicate_groups"] = std::move(groups);
    document["genes"] = std::move(genes);
    document["warnings"] = messageList(analyzer.warningMessages);
    document["errors"] = messageList(analyzer.errorMessages);
    // Names come from the plate's bytes, which need not be UTF-8; replacing
    // bad bytes keeps the document valid instead of failing the run.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace zentrimo
