// The page's way into the program: a C interface over runOnBytes() for the
// page's worker. The worker hands over the dropped files and the option
// values one by one, runs, and reads back the status, the lines and every
// file written; one run at a time, its products kept until the next begins.
#include "app/bytesRun.h"
#include "app/namedOptions.h"
#include "app/optionTable.h"
#include "base/memoryShortage.h"
#include "base/sampleNaming.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<zentrimo::NamedBytes> inputs;
std::vector<std::string> options;
std::vector<zentrimo::ResultFormat> alsoAs;
bool report = false;
zentrimo::BytesRun products;
std::string choices;

// The parts of the JSON result quantChoices() reads: the samples, and of
// each only its names; every other value is dropped as it is parsed.
bool keepSampleNames(int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    if (event != nlohmann::json::parse_event_t::key) return true;
    if (depth == 1) return parsed == "samples";
    if (depth == 3) {
        return parsed == "target" || parsed == "gene" || parsed == "sample_id" || parsed == "replicate_group";
    }
    return true;
}

// What the quantification's choices offer after a run, from its JSON result:
// each sample's target (its gene where the export names none) and sample
// (its id, else the sample part of its group's name by the naming rule the
// quantification itself follows), each once, in file order.
std::string quantChoices(const zentrimo::BytesRun& run) {
    nlohmann::json targets = nlohmann::json::array();
    nlohmann::json samples = nlohmann::json::array();
    // Each name once: a plate of 100,000 samples would take minutes to
    // search its list for every sample.
    std::set<std::string> seenTargets;
    std::set<std::string> seenSamples;
    const auto addOnce = [](nlohmann::json& list, std::set<std::string>& seen, const std::string& value) {
        if (!value.empty() && seen.insert(value).second) list.push_back(value);
    };
    const auto text = [](const nlohmann::json& entry, const char* key) {
        const auto found = entry.find(key);
        return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    for (const zentrimo::NamedBytes& file : run.files) {
        if (file.name.size() < 5 || file.name.compare(file.name.size() - 5, 5, ".json") != 0) continue;
        // Only the samples' names are kept while parsing: the whole document
        // of a large plate would take several times its text's memory.
        const nlohmann::json document = nlohmann::json::parse(file.bytes, keepSampleNames, false);
        if (!document.is_object() || !document.contains("samples") || !document["samples"].is_array()) continue;
        for (const nlohmann::json& s : document["samples"]) {
            if (!s.is_object()) continue;
            const std::string target = text(s, "target");
            addOnce(targets, seenTargets, target.empty() ? text(s, "gene") : target);
            const std::string id = text(s, "sample_id");
            addOnce(samples, seenSamples, id.empty() ? zentrimo::samplePart(text(s, "replicate_group")) : id);
        }
    }
    return nlohmann::json{{"targets", targets}, {"samples", samples}}.dump(-1, ' ', false,
                                                                           nlohmann::json::error_handler_t::replace);
}

}  // namespace

// Each finished sample, to the worker's progress message (Module.onSample).
// clang-format off
EM_JS(void, reportSample, (const char* input, std::size_t done, std::size_t total), {
    if (Module["onSample"]) Module["onSample"](UTF8ToString(input), done, total);
});
// clang-format on

extern "C" {

// Forgets the last run: its inputs, options and products.
EMSCRIPTEN_KEEPALIVE void zentrimo_begin() {
    inputs.clear();
    options.clear();
    alsoAs.clear();
    report = false;
    products = {};
    choices.clear();
}

// Room for an input of `size` bytes under the name the person gave it (the
// run reads it under a name of its own, app/bytesRun.h); the caller fills it
// in place, so the file is not held twice. Null when memory runs out.
EMSCRIPTEN_KEEPALIVE char* zentrimo_add_input(const char* name, std::size_t size) {
    return zentrimo::orWhenMemoryRunsOut(
        [&] {
            inputs.push_back({name, std::string(size, '\0')});
            return inputs.back().bytes.data();
        },
        [] { return static_cast<char*>(nullptr); });
}

EMSCRIPTEN_KEEPALIVE void zentrimo_add_option(const char* value) { options.emplace_back(value); }

// Also the result in this format (a name of kResultFormats: "table", "tidy",
// "json", "rdml"), or "report": the report beside it, named after the input;
// false for another word.
EMSCRIPTEN_KEEPALIVE bool zentrimo_also_as(const char* format) {
    if (std::string(format) == "report") {
        report = true;
        return true;
    }
    for (const zentrimo::FormatRow& row : zentrimo::kResultFormats) {
        if (std::string(format) == row.name) {
            alsoAs.push_back(row.format);
            return true;
        }
    }
    return false;
}

// Runs and returns the exit status the command line would give.
EMSCRIPTEN_KEEPALIVE int zentrimo_run() {
    zentrimo::RunAdditions additions;
    additions.alsoAs = alsoAs;
    additions.reportBeside = report;
    additions.onSampleDone = [](const std::string& input, std::size_t done, std::size_t total) {
        reportSample(input.c_str(), done, total);
    };
    products = zentrimo::runOnBytes(std::move(inputs), options, additions);
    inputs.clear();
    choices = quantChoices(products);
    return products.status;
}

// The quantification's choices after the last run: {"targets": [...],
// "samples": [...]} as JSON text.
EMSCRIPTEN_KEEPALIVE const char* zentrimo_choices() { return choices.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* zentrimo_standard_error() { return products.standardError.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* zentrimo_standard_output() { return products.standardOutput.c_str(); }
EMSCRIPTEN_KEEPALIVE std::size_t zentrimo_file_count() { return products.files.size(); }
EMSCRIPTEN_KEEPALIVE const char* zentrimo_file_name(std::size_t k) { return products.files.at(k).name.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* zentrimo_file_data(std::size_t k) { return products.files.at(k).bytes.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t zentrimo_file_size(std::size_t k) { return products.files.at(k).bytes.size(); }

}  // extern "C"
