#include "input/rdmlReader.h"

#include "base/sampleType.h"
#include "input/curveSelection.h"
#include "input/rdmlArchive.h"
#include "input/rdmlXml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <new>
#include <optional>
#include <set>

namespace zentrimo {

namespace {

// The document's helpers: child, children, idOf, localName, trimmed.
using namespace rdml;

std::string childText(const pugi::xml_node& node, std::string_view name) {
    return trimmed(child(node, name).child_value());
}

// Wells of a run: how a reaction number maps to a plate position.
struct PlateLayout {
    int rows = 0;
    int columns = 0;
    bool rowLetters = true;
    bool columnLetters = false;
};

PlateLayout layoutOf(const pugi::xml_node& run) {
    PlateLayout layout;
    const pugi::xml_node format = child(run, "pcrFormat");
    double rows = 0;
    double columns = 0;
    if (readFileNumber(childText(format, "rows"), rows) && readFileNumber(childText(format, "columns"), columns) &&
        rows >= 1 && columns >= 1 && rows <= 1000 && columns <= 1000) {
        layout.rows = static_cast<int>(rows);
        layout.columns = static_cast<int>(columns);
        layout.rowLetters = childText(format, "rowLabel") != "123";
        layout.columnLetters = childText(format, "columnLabel") == "ABC";
    }
    return layout;
}

std::string positionLabel(int index, bool letters) {
    if (!letters) return std::to_string(index + 1);
    std::string label;
    for (int k = index + 1; k > 0; k = (k - 1) / 26) label.insert(label.begin(), static_cast<char>('A' + (k - 1) % 26));
    return label;
}

// Places the sample on its run's plate: the run's grid, and for reaction 1
// of a plate layout well "A1" at row 0, column 0, counting along the rows.
// Otherwise the well is the reaction id itself (free-format runs already
// name their wells) and it has no place in the grid.
void placeOnPlate(const std::string& reactId, const PlateLayout& layout, SampleOrigin& sample) {
    sample.plateRows = layout.rows;
    sample.plateColumns = layout.columns;
    const bool number = !reactId.empty() && reactId.size() < 7 &&
                        std::all_of(reactId.begin(), reactId.end(), [](unsigned char c) { return std::isdigit(c); });
    if (number && layout.columns > 0) {
        const int position = std::stoi(reactId);
        if (position >= 1 && position <= layout.rows * layout.columns) {
            sample.wellRow = (position - 1) / layout.columns;
            sample.wellColumn = (position - 1) % layout.columns;
            sample.well = positionLabel(sample.wellRow, layout.rowLetters) +
                          positionLabel(sample.wellColumn, layout.columnLetters);
            return;
        }
    }
    sample.well = nameComponent(reactId);
}

void addOnce(std::vector<std::string>& list, const std::string& id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

// A number the file may leave out; absent where it is not a number.
std::optional<double> optionalNumber(const std::string& text) {
    double value = 0;
    if (!readFileNumber(text, value)) return std::nullopt;
    return value;
}

// What the file declares about a sample and a target, copied into each of
// their curves.
struct SampleRoles {
    std::string type;
    std::string description;
    std::optional<double> quantity;
    std::string quantityUnit;
    std::vector<std::pair<std::string, std::string>> annotations;
};

struct TargetRoles {
    std::string dye;
    std::string type;
    std::optional<double> efficiency;
};

struct Declarations {
    std::map<std::string, SampleRoles> samples;  // by sample id
    std::map<std::string, TargetRoles> targets;  // by target id
    std::vector<std::string> targetOrder;        // target ids in file order
};

SampleRoles sampleRolesOf(const pugi::xml_node& s) {
    SampleRoles roles;
    const std::string type = childText(s, "type");
    roles.type = type.empty() ? std::string(sampleTypeName(SampleType::unknown)) : type;
    roles.description = childText(s, "description");
    const pugi::xml_node quantity = child(s, "quantity");
    roles.quantity = optionalNumber(childText(quantity, "value"));
    roles.quantityUnit = childText(quantity, "unit");
    for (const pugi::xml_node& a : children(s, "annotation")) {
        roles.annotations.emplace_back(childText(a, "property"), childText(a, "value"));
    }
    return roles;
}

Declarations declarationsOf(const pugi::xml_node& rdml, InstrumentContents& found) {
    Declarations d;
    for (const pugi::xml_node& s : children(rdml, "sample")) d.samples[idOf(s)] = sampleRolesOf(s);
    for (const pugi::xml_node& t : children(rdml, "target")) {
        // RDML 1.0 writes the dye as text, later versions as an id attribute.
        const pugi::xml_node dye = child(t, "dyeId");
        const std::string id = idOf(dye);
        TargetRoles& target = d.targets[idOf(t)];
        target.dye = id.empty() ? trimmed(dye.child_value()) : id;
        target.type = childText(t, "type");
        target.efficiency = optionalNumber(childText(t, "amplificationEfficiency"));
        addOnce(d.targetOrder, idOf(t));
        addOnce(found.targets, idOf(t));
    }
    return d;
}

// The instrument's Cq of a curve; -1 is how instruments mark one they tried
// and failed to find, which is no cycle.
std::optional<double> instrumentCqOf(const pugi::xml_node& data) {
    const std::optional<double> cq = optionalNumber(childText(data, "cq"));
    if (cq && *cq == -1) return std::nullopt;
    return cq;
}

// Reads the amplification points (at least one) of one data element into the
// sample.
bool readPoints(const std::vector<pugi::xml_node>& points, const std::string& where, InstrumentSample& sample,
                std::string& problem) {
    std::string previousCycle;
    for (const pugi::xml_node& point : points) {
        const std::string cycleText = childText(point, "cyc");
        const std::string fluorText = childText(point, "fluor");
        double cycle = 0;
        double fluor = 0;
        if (!readFileNumber(cycleText, cycle)) {
            problem = where + ": cycle " + shownId(cycleText) + " is not a number";
            return false;
        }
        if (!readFileNumber(fluorText, fluor)) {
            problem = where + ": fluorescence " + shownId(fluorText) + " at cycle " + cycleText + " is not a number";
            return false;
        }
        if (!sample.cycles.empty() && cycle <= sample.cycles.back()) {
            problem = where + ": cycles out of order (cycle " + cycleText + " after cycle " + previousCycle + ")";
            return false;
        }
        previousCycle = cycleText;
        sample.cycles.push_back(cycle);
        sample.readings.push_back(fluor);
    }
    return true;
}

bool takes(const std::string& wanted, const std::string& id) { return wanted.empty() || wanted == id; }

// Curves that cannot be analysed (a reaction without data, data without
// points, a target or sample the file does not declare) are skipped with a
// warning, so that one empty well does not cost the rest of the plate; a
// reading that is not a number or cycles out of order still refuse the file,
// since then the file itself is damaged.
bool readReaction(const pugi::xml_node& react, const std::string& runWhere, const std::string& experiment,
                  const std::string& run, const PlateLayout& layout, const Declarations& d,
                  const InstrumentSelection& selection, InstrumentPlate& plate, std::string& problem) {
    const std::string where = runWhere + ", reaction " + shownId(idOf(react));
    const std::vector<pugi::xml_node> dataList = children(react, "data");
    if (dataList.empty()) {
        plate.warnings.push_back(where + " has no data; skipped");
        return true;
    }
    const std::string sampleId = idOf(child(react, "sample"));
    const auto roles = d.samples.find(sampleId);
    for (const pugi::xml_node& data : dataList) {
        const std::string target = idOf(child(data, "tar"));
        if (target.empty()) {
            problem = where + " has data without a target";
            return false;
        }
        addOnce(plate.found.targets, target);
        const auto declared = d.targets.find(target);
        InstrumentSample sample;
        sample.dye = declared == d.targets.end() ? "" : declared->second.dye;
        if (!takes(selection.target, target) || !takes(selection.dye, sample.dye)) continue;
        const std::string curveWhere = where + ", target " + shownId(target);
        const std::vector<pugi::xml_node> points = children(data, "adp");
        if (declared == d.targets.end()) {
            plate.warnings.push_back(curveWhere + " is not declared; skipped");
        } else if (roles == d.samples.end()) {
            plate.warnings.push_back(curveWhere + ": sample " + shownId(sampleId) + " is not declared; skipped");
        } else if (points.empty()) {
            plate.warnings.push_back(curveWhere + " has no amplification data; skipped");
        } else {
            sample.sampleType = roles->second.type;
            sample.sample = sampleId;
            sample.sampleDescription = roles->second.description;
            sample.quantity = roles->second.quantity;
            sample.quantityUnit = roles->second.quantityUnit;
            sample.annotations = roles->second.annotations;
            sample.target = target;
            sample.targetType = declared->second.type;
            sample.targetEfficiency = declared->second.efficiency;
            sample.instrumentCq = instrumentCqOf(data);
            sample.run = run;
            sample.experiment = experiment;
            sample.reaction = idOf(react);
            placeOnPlate(idOf(react), layout, sample);
            if (!readPoints(points, curveWhere, sample, problem)) return false;
            plate.samples.push_back(std::move(sample));
        }
    }
    return true;
}

// RDML 1.0 to 1.4 are read as they stand. A later 1.x only adds elements
// around the ones this reader takes (as 1.4 did), so it is read as 1.4 with
// a warning; another major version may move them and is refused.
bool acceptVersion(const std::string& version, InstrumentPlate& plate, std::string& problem) {
    const std::string minor = version.size() > 2 && version.compare(0, 2, "1.") == 0 ? version.substr(2) : "";
    const bool number = !minor.empty() && (minor.size() == 1 || minor[0] != '0') &&
                        std::all_of(minor.begin(), minor.end(), [](unsigned char c) { return std::isdigit(c); });
    if (!number) {
        problem = "RDML version " + shownId(version) + " is not supported (1.0 to 1.4 and later 1.x are)";
        return false;
    }
    if (minor.size() > 1 || minor[0] > '4') {
        plate.warnings.push_back("RDML version " + shownId(version) + " is newer than 1.4 and is read as 1.4");
    }
    return true;
}

// Declared targets of which no reaction anywhere in the file holds a curve,
// among those the selection takes: each gets a warning, since an analysis
// that silently lacks a gene is easily mistaken for a complete one.
void warnTargetsWithoutCurves(const pugi::xml_node& rdml, const Declarations& d, const InstrumentSelection& selection,
                              InstrumentPlate& plate) {
    std::set<std::string> withCurves;
    for (const pugi::xml_node& experiment : children(rdml, "experiment")) {
        for (const pugi::xml_node& run : children(experiment, "run")) {
            for (const pugi::xml_node& react : children(run, "react")) {
                for (const pugi::xml_node& data : children(react, "data")) {
                    if (child(data, "adp")) withCurves.insert(idOf(child(data, "tar")));
                }
            }
        }
    }
    for (const std::string& target : d.targetOrder) {
        const std::string& dye = d.targets.at(target).dye;
        if (withCurves.count(target) == 0 && takes(selection.target, target) && takes(selection.dye, dye)) {
            plate.warnings.push_back("target " + shownId(target) + " has no curve in the file");
        }
    }
}

// Every curve of the file that could be analysed, whatever the selection:
// data with points, of a declared target, in a reaction of a declared sample.
std::vector<CurveIds> curvesOf(const pugi::xml_node& rdml, const Declarations& d) {
    std::vector<CurveIds> curves;
    for (const pugi::xml_node& experiment : children(rdml, "experiment")) {
        for (const pugi::xml_node& run : children(experiment, "run")) {
            for (const pugi::xml_node& react : children(run, "react")) {
                if (d.samples.count(idOf(child(react, "sample"))) == 0) continue;
                for (const pugi::xml_node& data : children(react, "data")) {
                    const auto target = d.targets.find(idOf(child(data, "tar")));
                    if (target == d.targets.end() || !child(data, "adp")) continue;
                    curves.push_back({idOf(experiment), idOf(run), target->first, target->second.dye});
                }
            }
        }
    }
    return curves;
}

// Whether an element's name, parsed where the text stands, runs to the end
// of the text: a file cut off in it ("<rdm") is damaged, not something else.
bool nameRunsToEnd(const pugi::xml_node& element, const std::string& document) {
    const char* const name = element.name();
    const char* const begin = document.data();
    if (name < begin || name >= begin + document.size()) return false;
    return static_cast<std::size_t>(name - begin) + std::char_traits<char>::length(name) + 1 >= document.size();
}

// A selection that takes no curve leaves the reason in `problem`.
bool readDocument(std::string& document, const InstrumentSelection& selection, InstrumentPlate& plate,
                  std::string& problem) {
    pugi::xml_document xml;
    // The text of an element goes into the element itself instead of a node
    // of its own: every reading's cyc and fluor would otherwise cost a node
    // each, the bulk of the tree. What child_value() returns stays the same.
    const pugi::xml_parse_result parsed =
        xml.load_buffer_inplace(document.data(), document.size(), pugi::parse_default | pugi::parse_embed_pcdata);
    // A document the parser ran out of memory on is not damaged: memory ran
    // out, as anywhere else in the run.
    if (parsed.status == pugi::status_out_of_memory) throw std::bad_alloc();
    // What was parsed before an error stays in the tree: a root element
    // other than rdml, or none at all, tells a file that is something else
    // (a table, a picture, a web page) from an RDML document damaged further
    // on, whose parser message says where.
    const pugi::xml_node rdml = xml.document_element();
    if (!rdml) {
        problem = notRdml(document.empty() ? "empty" : "no XML document");
        return false;
    }
    if (localName(rdml) != "rdml" && (parsed || !nameRunsToEnd(rdml, document))) {
        problem = notRdml("XML root element " + shownId(std::string(rdml.name())));
        return false;
    }
    if (!parsed) {
        problem =
            std::string("not well-formed XML: ") + parsed.description() + " at byte " + std::to_string(parsed.offset);
        return false;
    }
    const std::string version = rdml.attribute("version").value();
    if (!acceptVersion(version, plate, problem)) return false;
    plate.found.format = "RDML " + version;
    const Declarations d = declarationsOf(rdml, plate.found);

    for (const pugi::xml_node& experiment : children(rdml, "experiment")) {
        const std::string experimentId = idOf(experiment);
        addOnce(plate.found.experiments, experimentId);
        for (const pugi::xml_node& run : children(experiment, "run")) {
            const std::string runId = idOf(run);
            addOnce(plate.found.runs, runId);
            const std::vector<pugi::xml_node> reactions = children(run, "react");
            plate.found.reactions += reactions.size();
            if (!takes(selection.experiment, experimentId) || !takes(selection.run, runId)) continue;
            const PlateLayout layout = layoutOf(run);
            const std::string runWhere = "run " + shownId(runId);
            for (const pugi::xml_node& react : reactions) {
                if (!readReaction(react, runWhere, experimentId, runId, layout, d, selection, plate, problem))
                    return false;
            }
        }
    }
    warnTargetsWithoutCurves(rdml, d, selection, plate);
    if (plate.samples.empty() && selectsCurves(selection)) problem = noCurveMatches(selection, curvesOf(rdml, d));
    return true;
}

}  // namespace

bool looksLikeRdml(std::string_view start) {
    if (isZipArchive(start)) return true;
    if (start.substr(0, 3) == "\xEF\xBB\xBF") start.remove_prefix(3);
    const std::size_t first = start.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && start[first] == '<';
}

Problem rdmlDocumentText(std::string_view bytes, std::size_t maxDocumentBytes, std::string& document) {
    document.clear();
    if (isZipArchive(bytes)) return unpackRdmlDocument(bytes, maxDocumentBytes, document);
    if (bytes.size() > maxDocumentBytes) {
        return {ProblemKind::unreadableData,
                "XML document is larger than " + std::to_string(maxDocumentBytes / (1024 * 1024)) + " MiB"};
    }
    document.assign(bytes.data(), bytes.size());
    return {};
}

namespace {

// Reads the XML text (parsed where it stands, so it is changed) into the plate.
Problem readDocumentText(std::string& document, const InstrumentSelection& selection, InstrumentPlate& plate) {
    std::string problem;
    if (!readDocument(document, selection, plate, problem)) {
        plate.samples.clear();
        plate.warnings.clear();
        return {ProblemKind::unreadableData, std::move(problem)};
    }
    if (plate.samples.empty()) {
        // A file without a single usable curve ends with one line; what was
        // skipped on the way is not listed.
        plate.warnings.clear();
        if (problem.empty()) problem = "no reaction with amplification data";
        return {ProblemKind::unreadableData, std::move(problem)};
    }
    nameSamples(plate.samples, selection.namesFromDescription);
    return {};
}

}  // namespace

Problem readRdml(std::string_view bytes, const InstrumentSelection& selection, InstrumentPlate& plate,
                 std::size_t maxDocumentBytes) {
    plate = InstrumentPlate();
    std::string document;
    if (Problem problem = rdmlDocumentText(bytes, maxDocumentBytes, document)) return problem;
    return readDocumentText(document, selection, plate);
}

Problem readRdml(std::string&& bytes, const InstrumentSelection& selection, InstrumentPlate& plate,
                 std::size_t maxDocumentBytes) {
    if (isZipArchive(bytes)) return readRdml(std::string_view(bytes), selection, plate, maxDocumentBytes);
    plate = InstrumentPlate();
    if (bytes.size() > maxDocumentBytes) return readRdml(std::string_view(bytes), selection, plate, maxDocumentBytes);
    std::string document = std::move(bytes);
    return readDocumentText(document, selection, plate);
}

}  // namespace zentrimo
