// The page's way into the program: a C interface over runOnBytes() for the
// page's worker. The worker hands over the dropped files and the option
// values one by one, runs, and reads back the status, the lines and every
// file written; one run at a time, its products kept until the next begins.
// Before a run the page has each file read alone for the quantification's
// choices it offers (zentrimo_read_choices()).
#include "app/bytesRun.h"
#include "app/namedOptions.h"
#include "app/optionTable.h"
#include "base/memoryShortage.h"
#include "base/sampleNaming.h"
#include "input/instrumentInput.h"
#include "plate/plateTable.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

std::vector<zentrimo::NamedBytes> inputs;
std::vector<std::string> options;
std::vector<zentrimo::ResultFormat> alsoAs;
bool report = false;
zentrimo::BytesRun products;
std::string choices;

// The quantification's choices of one input, as its run will name them:
// each sample's target (the export's target id, else the gene of its name),
// its sample (the export's sample id, else the sample part of its group's
// name, by the naming rule the quantification itself follows) and the values
// of its annotations by property, each once, in file order. Of a property a
// sample repeats, the first value: the one the quantification takes as the
// sample's condition.
class Choices {
public:
    void add(const std::string& name, const zentrimo::SampleOrigin* origin) {
        const std::string group = zentrimo::replicateGroupName(name);
        addOnce(targets_, seenTargets_, origin && !origin->target.empty() ? origin->target : zentrimo::geneName(group));
        addOnce(samples_, seenSamples_,
                origin && !origin->sample.empty() ? origin->sample : zentrimo::samplePart(group));
        if (!origin) return;
        std::set<std::string> properties;
        for (const auto& [property, value] : origin->annotations) {
            if (!properties.insert(property).second) continue;
            auto [values, added] = annotations_.try_emplace(property);
            if (added) properties_.push_back(property);
            addOnce(values->second.list, values->second.seen, value);
        }
    }

    Json document() const {
        Json annotations = Json::object();
        for (const std::string& property : properties_) annotations[property] = annotations_.at(property).list;
        return Json{{"targets", targets_}, {"samples", samples_}, {"annotations", std::move(annotations)}};
    }

private:
    // Each name once: a plate of 100,000 samples would take minutes to
    // search its list for every sample.
    struct Names {
        std::vector<std::string> list;
        std::set<std::string> seen;
    };
    static void addOnce(std::vector<std::string>& list, std::set<std::string>& seen, const std::string& value) {
        if (!value.empty() && seen.insert(value).second) list.push_back(value);
    }

    std::vector<std::string> targets_;
    std::vector<std::string> samples_;
    std::set<std::string> seenTargets_;
    std::set<std::string> seenSamples_;
    std::vector<std::string> properties_;  // in file order
    std::map<std::string, Names> annotations_;
};

// The first cells of the plate table's lines after its header, read as the
// analysis reads a plate table's bytes: up to a NUL byte, each CR LF one line
// end, then normalised (plate/plateTable.h). By column (not `byRow`) the
// header alone, which is the first line.
zentrimo::PlateRow tableNames(std::string_view bytes, bool byRow) {
    bytes = bytes.substr(0, bytes.find('\0'));
    // The header's line end stays: a CR before it goes with it.
    if (const std::size_t end = bytes.find('\n'); !byRow && end != std::string_view::npos)
        bytes = bytes.substr(0, end + 1);
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text += bytes[i];
    }
    std::vector<std::string> warnings;
    zentrimo::PlateParse parse = zentrimo::parsePlateText(zentrimo::normalizePlateText(text), warnings);
    text = {};
    if (parse.headerMissing) return {};
    zentrimo::removeEmptyColumns(parse.table);
    zentrimo::PlateRow names;
    if (byRow) {
        for (std::size_t row = 1; row < parse.table.size(); ++row) {
            if (!parse.table[row].empty()) names.push_back(std::move(parse.table[row][0]));
        }
    } else if (!parse.table.empty() && !parse.table[0].empty()) {
        names.assign(std::make_move_iterator(parse.table[0].begin() + 1),
                     std::make_move_iterator(parse.table[0].end()));
    }
    return names;
}

// The choices of one input, read with the page's options (its format, the
// curves it selects, samples by row) but not analysed, so that the page can
// offer them and check its settings against each file before the run:
// {"targets": [...], "samples": [...], "annotations": {property: [values]}},
// or {"problem": line} when it cannot be read as the run would read it.
Json inputChoices(zentrimo::NamedBytes input, const zentrimo::NamedOptions& options) {
    const zentrimo::PlateInput plate =
        zentrimo::readPlateBytes(input.name, std::move(input.bytes), options.inputFormat, options.selection);
    if (plate.problem) return Json{{"problem", plate.problem.text}};
    Choices choices;
    if (!plate.curves.empty()) {
        for (std::size_t k = 0; k < plate.curves.size(); ++k) {
            choices.add(plate.curves[k].name, k < plate.origins.size() ? &plate.origins[k] : nullptr);
        }
    } else {
        // A plate table, or an export whose curves reach the analysis as their
        // table (always by column).
        const bool byRow = plate.format == zentrimo::InputFormat::tsv && options.settings.iDirection == 1;
        const zentrimo::PlateRow names = tableNames(plate.text, byRow);
        for (std::size_t k = 0; k < names.size(); ++k) {
            choices.add(names[k], k < plate.origins.size() ? &plate.origins[k] : nullptr);
        }
    }
    return choices.document();
}

// The choices of every input, in order, as JSON text.
std::string readChoices(std::vector<zentrimo::NamedBytes> given, const std::vector<std::string>& values) {
    // The options as the run parses them; any that cannot be parsed (the run
    // will refuse them with its own line) leave the reading at its defaults.
    std::vector<std::string> line = values;
    line.insert(line.end(), {"--", "input"});
    zentrimo::NamedCommandLine parsed = zentrimo::parseNamedOptions(line);
    const zentrimo::NamedOptions options =
        parsed.request == zentrimo::NamedRequest::run ? std::move(parsed.options) : zentrimo::NamedOptions{};
    Json list = Json::array();
    const auto noMemory = [] { return Json{{"problem", "not enough memory"}}; };
    for (zentrimo::NamedBytes& input : given) {
        list.push_back(
            zentrimo::orWhenMemoryRunsOut([&] { return inputChoices(std::move(input), options); }, noMemory));
    }
    return list.dump(-1, ' ', false, Json::error_handler_t::replace);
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
    return products.status;
}

// Reads the inputs with the options, without analysing them, for the
// quantification's choices each offers (zentrimo_choices()); the inputs are
// used up, as by a run.
EMSCRIPTEN_KEEPALIVE void zentrimo_read_choices() {
    choices = zentrimo::orWhenMemoryRunsOut([] { return readChoices(std::move(inputs), options); },
                                            [] { return std::string(); });
    inputs.clear();
}

// The choices of the last zentrimo_read_choices(), one per input as JSON
// text: [{"targets": [...], "samples": [...], "annotations": {property:
// [values]}} or {"problem": line}, ...]; "" when memory ran out.
EMSCRIPTEN_KEEPALIVE const char* zentrimo_choices() { return choices.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* zentrimo_standard_error() { return products.standardError.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* zentrimo_standard_output() { return products.standardOutput.c_str(); }
EMSCRIPTEN_KEEPALIVE std::size_t zentrimo_file_count() { return products.files.size(); }
EMSCRIPTEN_KEEPALIVE const char* zentrimo_file_name(std::size_t k) { return products.files.at(k).name.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* zentrimo_file_data(std::size_t k) { return products.files.at(k).bytes.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t zentrimo_file_size(std::size_t k) { return products.files.at(k).bytes.size(); }

}  // extern "C"
