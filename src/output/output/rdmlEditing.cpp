// Editing an RDML document in place: children put in the order the 1.4
// schema gives them, and an older document raised to 1.4 (RDML 1.0's dye
// ids, quantities and plate layout), before results are written into it.
#include "output/rdmlEditing.h"

#include "base/numberText.h"
#include "base/sampleType.h"
#include "input/rdmlXml.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace zentrimo::rdmlEditing {

// The document's helpers: child, children, idOf, localName, trimmed.
using namespace rdml;

// The order the 1.4 schema gives the children of these elements.
// clang-format off
const std::vector<std::string_view> kDataOrder = {"tar", "cq", "N0", "Ncopy", "ampEffMet", "ampEff", "ampEffSE",
        "corrF", "corrP", "corrCq", "meltTemp", "excl", "note", "adp", "mdp", "endPt", "bgFluor", "bgFluorSlp",
        "quantFluor"};
const std::vector<std::string_view> kTargetOrder = {"description", "documentation", "xRef", "type",
        "amplificationEfficiencyMethod", "amplificationEfficiency", "amplificationEfficiencySE",
        "meltingTemperature", "detectionLimit", "dyeId", "sequences", "commercialAssay"};
const std::vector<std::string_view> kSampleOrder = {"description", "documentation", "xRef", "annotation", "type",
        "interRunCalibrator", "doubleStranded", "quantity", "calibratorSample", "cdnaSynthesisMethod",
        "templateQuantity"};
const std::vector<std::string_view> kRdmlOrder = {"dateMade", "dateUpdated", "id", "experimenter", "documentation",
        "dye", "sample", "target", "thermalCyclingConditions", "experiment"};
// clang-format on

static std::size_t rankIn(const std::vector<std::string_view>& order, std::string_view name) {
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), name) - order.begin());
}

// The name of a new child of `parent`: with the parent's namespace prefix, so
// that it lands in the namespace of its siblings.
static std::string prefixedName(const pugi::xml_node& parent, std::string_view local) {
    const std::string_view name = parent.name();
    const std::size_t colon = name.find(':');
    return std::string(colon == std::string_view::npos ? std::string_view() : name.substr(0, colon + 1)) +
           std::string(local);
}

void removeChildren(pugi::xml_node& parent, std::string_view local) {
    for (pugi::xml_node& old : children(parent, local)) parent.remove_child(old);
}

// A new child element in its place in `order`: after the last child that
// comes before it (children the order does not know are passed over).
pugi::xml_node insertInOrder(pugi::xml_node& parent, const std::vector<std::string_view>& order,
                             std::string_view local) {
    const std::size_t rank = rankIn(order, local);
    pugi::xml_node after;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && rankIn(order, localName(c)) < rank) after = c;
    }
    const std::string name = prefixedName(parent, local);
    return after ? parent.insert_child_after(name.c_str(), after) : parent.prepend_child(name.c_str());
}

// Replaces every `local` child by one holding `text`.
void setChild(pugi::xml_node& parent, const std::vector<std::string_view>& order, std::string_view local,
              const std::string& text) {
    removeChildren(parent, local);
    insertInOrder(parent, order, local).text().set(text.c_str());
}

// ------------------------------------------------------------- RDML 1.0

// A well label such as "A1" or "P24": its 1-based row and column.
static bool wellPosition(const std::string& label, int& row, int& column) {
    std::size_t k = 0;
    row = 0;
    while (k < label.size() && label[k] >= 'A' && label[k] <= 'Z' && row < 1000)
        row = row * 26 + (label[k++] - 'A' + 1);
    column = 0;
    const std::size_t digits = k;
    while (k < label.size() && label[k] >= '0' && label[k] <= '9' && column < 100000)
        column = column * 10 + (label[k++] - '0');
    return digits > 0 && k == label.size() && k > digits && row >= 1 && column >= 1;
}

// RDML 1.0 gave a run's plate as free text and named its reactions by well
// ("A1"); from 1.1 on the plate has rows and columns and a reaction is its
// 1-based position. Wells become positions on the smallest plate that holds
// them, so that they read back as the same wells; other names become
// positions in a list.
static void givePlateLayout(pugi::xml_node& run) {
    pugi::xml_node format = child(run, "pcrFormat");
    if (!format || child(format, "rows")) return;
    const std::vector<pugi::xml_node> reactions = children(run, "react");
    std::vector<std::pair<int, int>> wells(reactions.size());
    bool byWell = !reactions.empty();
    int rows = 0;
    int columns = 0;
    for (std::size_t k = 0; k < reactions.size() && byWell; ++k) {
        byWell = wellPosition(idOf(reactions[k]), wells[k].first, wells[k].second);
        rows = std::max(rows, wells[k].first);
        columns = std::max(columns, wells[k].second);
    }
    std::vector<long> ids(reactions.size());
    std::set<long> taken;
    for (std::size_t k = 0; k < reactions.size(); ++k) {
        ids[k] = static_cast<long>(wells[k].first - 1) * columns + wells[k].second;
        byWell = byWell && taken.insert(ids[k]).second;
    }
    for (std::size_t k = 0; k < reactions.size(); ++k) {
        const long id = byWell ? ids[k] : static_cast<long>(k + 1);
        reactions[k].attribute("id").set_value(std::to_string(id).c_str());
    }
    // Free format: a list of reactions, as the 1.4 schema describes it.
    const std::pair<const char*, std::string> shape[] = {{"rows", byWell ? std::to_string(rows) : "-1"},
                                                         {"columns", byWell ? std::to_string(columns) : "1"},
                                                         {"rowLabel", byWell ? "ABC" : "123"},
                                                         {"columnLabel", "123"}};
    while (format.first_child()) format.remove_child(format.first_child());
    for (const auto& part : shape) {
        format.append_child(prefixedName(format, part.first).c_str()).text().set(part.second.c_str());
    }
}

// RDML 1.0 kept a quantity per reaction, where instruments put the copies
// they estimated for every well. From 1.1 on a quantity is the sample's (the
// known amount of a standard) and a reaction's copies are its Ncopy: copies
// go there (a quantity that is not a number is RDML's -1.0, not available);
// another unit stays only as the quantity of a standard that declares none.
static void moveQuantity(pugi::xml_node& data, pugi::xml_node& sample) {
    for (pugi::xml_node& quantity : children(data, "quantity")) {
        const std::string unit = trimmed(child(quantity, "unit").child_value());
        double copies = 0;
        if (unit == "cop") {
            const bool number =
                readDecimal(trimmed(child(quantity, "value").child_value()), copies) && std::isfinite(copies);
            setChild(data, kDataOrder, "Ncopy", number ? shortestNumber(copies) : std::string(kNotAvailable));
        } else if (sample && sampleTypeOf(trimmed(child(sample, "type").child_value())) == SampleType::standard &&
                   !child(sample, "quantity")) {
            pugi::xml_node moved = insertInOrder(sample, kSampleOrder, "quantity");
            for (pugi::xml_node part = quantity.first_child(); part; part = part.next_sibling())
                moved.append_copy(part);
        }
        data.remove_child(quantity);
    }
}

// The 1.0 changes the later versions need: a target names its dye in an id
// attribute and the dye is declared; a quantity belongs to the sample, not to
// a reaction's data; the plate layout as above.
static void raiseFromFirstVersion(pugi::xml_node& root) {
    std::set<std::string> declared;
    for (const pugi::xml_node& dye : children(root, "dye")) declared.insert(idOf(dye));
    for (pugi::xml_node& target : children(root, "target")) {
        pugi::xml_node dye = child(target, "dyeId");
        if (!dye || dye.attribute("id")) continue;
        std::string id = trimmed(dye.text().get());
        if (id.empty()) id = "unknown";
        while (dye.first_child()) dye.remove_child(dye.first_child());
        dye.append_attribute("id").set_value(id.c_str());
        if (declared.insert(id).second)
            insertInOrder(root, kRdmlOrder, "dye").append_attribute("id").set_value(id.c_str());
    }
    std::map<std::string, pugi::xml_node> samples;
    for (const pugi::xml_node& sample : children(root, "sample")) samples.emplace(idOf(sample), sample);
    for (pugi::xml_node& experiment : children(root, "experiment")) {
        for (pugi::xml_node& run : children(experiment, "run")) {
            givePlateLayout(run);
            for (pugi::xml_node& react : children(run, "react")) {
                const auto sample = samples.find(idOf(child(react, "sample")));
                pugi::xml_node owner = sample == samples.end() ? pugi::xml_node() : sample->second;
                for (pugi::xml_node& data : children(react, "data")) moveQuantity(data, owner);
            }
        }
    }
}

// The version 1.4 where the document is older; a later 1.x stays as it is.
void raiseVersion(pugi::xml_node& root) {
    pugi::xml_attribute version = root.attribute("version");
    const std::string text = version.value();
    if (text == "1.0") raiseFromFirstVersion(root);
    if (text == "1.0" || text == "1.1" || text == "1.2" || text == "1.3") version.set_value("1.4");
}

}  // namespace zentrimo::rdmlEditing
