#include "output/rdmlResults.h"

#include "input/rdmlArchive.h"

#include "analysis/resultLayout.h"
#include "base/numberText.h"
#include "base/sampleNaming.h"
#include "base/sampleType.h"
#include "base/unicodeText.h"
#include "fit/portableMath.h"
#include "input/rdmlXml.h"
#include "output/rdmlEditing.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace zentrimo {

namespace {

// The document's helpers: child, children, idOf, localName, trimmed.
using namespace rdml;
// Children in the schema's order, older documents raised to 1.4.
using namespace rdmlEditing;

constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string numberOr(double value, const char* missing) {
    return std::isfinite(value) ? shortestNumber(value) : std::string(missing);
}

// A gene's mean efficiency in this run and its standard error, NaN where
// missing; the standard error only when more than one replicate group made
// the mean.
struct GeneEfficiency {
    double mean = std::nan("");
    double standardError = std::nan("");
};

std::map<std::string, GeneEfficiency> geneEfficiencies(const ResultView& results) {
    std::map<std::string, std::size_t> groupsWithMean;
    for (const GroupRecord& group : results.groups) {
        if (!group.missing[kGroupEfficiencyMean]) ++groupsWithMean[geneName(group.name)];
    }
    std::map<std::string, GeneEfficiency> genes;
    for (const GeneView& gene : results.genes) {
        GeneEfficiency& e = genes[gene.name];
        if (!gene.missing[kGeneEfficiencyMean]) e.mean = gene.value(kGeneEfficiencyMean);
        if (!gene.missing[kGeneEfficiencyStderr] && groupsWithMean[gene.name] > 1) {
            e.standardError = gene.value(kGeneEfficiencyStderr);
        }
    }
    return genes;
}

// What one curve's data element receives.
struct CurveValues {
    std::string cq;
    std::string n0;
    double ampEff = std::nan("");
    double ampEffStderr = std::nan("");
    std::string note;
};

// The outcome of a curve that was not fully analysed, in the words of its
// messages, or of its status where it has none.
std::string outcomeNote(const SampleView& sample) {
    if (!sample.message.empty()) return sample.message;
    switch (sample.status) {
        case kNoExponentialWindow: return "no exponential window accepted";
        case kNoExponentialPhase: return "no exponential phase";
        case kLogisticFitFailed: return "logistic fit failed";
        default: return "not analysed";
    }
}

CurveValues curveValues(const SampleView& sample, const GeneEfficiency& gene) {
    CurveValues values;
    const double ct = sample.value(kCt);
    values.cq = numberOr(ct, kNotAvailable);
    const double above = sample.value(kDynamicThreshold) - sample.value(kLogisticY0);
    // The fits' own pow: the same N0 to the last bit in every build.
    values.n0 = numberOr(above / pmath::pow(1.0 + gene.mean, ct), kNotAvailable);
    values.ampEff = 1.0 + sample.value(kEfficiency);
    // One accepted window gives an efficiency but no spread.
    if (sample.value(kRegressionWindows) > 1) values.ampEffStderr = sample.value(kEfficiencyStderr);
    if (sample.status != kAnalysed) values.note = outcomeNote(sample);
    return values;
}

void writeCurve(pugi::xml_node& data, const CurveValues& values, const std::string& method) {
    setChild(data, kDataOrder, "cq", values.cq);
    setChild(data, kDataOrder, "N0", values.n0);
    setChild(data, kDataOrder, "ampEffMet", method);
    removeChildren(data, "ampEff");
    if (std::isfinite(values.ampEff)) setChild(data, kDataOrder, "ampEff", shortestNumber(values.ampEff));
    removeChildren(data, "ampEffSE");
    if (std::isfinite(values.ampEffStderr)) {
        setChild(data, kDataOrder, "ampEffSE", shortestNumber(values.ampEffStderr));
    }
    if (!values.note.empty()) setChild(data, kDataOrder, "note", values.note);
}

void writeTarget(pugi::xml_node& target, const GeneEfficiency& gene, const std::string& method) {
    if (!std::isfinite(gene.mean)) return;
    setChild(target, kTargetOrder, "amplificationEfficiencyMethod", method);
    setChild(target, kTargetOrder, "amplificationEfficiency", shortestNumber(1.0 + gene.mean));
    removeChildren(target, "amplificationEfficiencySE");
    if (std::isfinite(gene.standardError)) {
        setChild(target, kTargetOrder, "amplificationEfficiencySE", shortestNumber(gene.standardError));
    }
}

// Makes every name and text of the document XML 1.0 in UTF-8: ids and
// names come from a plate's or an export's bytes (an export may also carry
// a character reference to a control character, which reads in as that
// character), and a document holding such a byte or character is no XML.
class XmlCharacters : public pugi::xml_tree_walker {
public:
    bool for_each(pugi::xml_node& node) override {
        const pugi::xml_node_type type = node.type();
        if (type == pugi::node_element || type == pugi::node_pi) {
            if (needsCleaning(node.name())) node.set_name(validUtf8(node.name(), true).c_str());
        }
        if (type != pugi::node_element && needsCleaning(node.value())) {
            node.set_value(validUtf8(node.value(), true).c_str());
        }
        for (pugi::xml_attribute attribute : node.attributes()) {
            if (needsCleaning(attribute.name())) attribute.set_name(validUtf8(attribute.name(), true).c_str());
            if (needsCleaning(attribute.value())) attribute.set_value(validUtf8(attribute.value(), true).c_str());
        }
        return true;
    }

private:
    static bool needsCleaning(std::string_view text) { return validUtf8(text, true) != text; }
};

// What pugixml writes, counted or appended to a text.
class TextWriter : public pugi::xml_writer {
public:
    explicit TextWriter(std::string* text) : text_(text) {}
    void write(const void* data, std::size_t size) override {
        if (text_ != nullptr) text_->append(static_cast<const char*>(data), size);
        length_ += size;
    }
    std::size_t length() const { return length_; }

private:
    std::string* text_;
    std::size_t length_ = 0;
};

std::string savedText(pugi::xml_document& xml) {
    XmlCharacters characters;
    xml.traverse(characters);
    const unsigned flags = pugi::format_indent | pugi::format_no_declaration;
    // The document is written twice, counted and then into a text of that
    // length: a text that grew as it was written, and the copy a stream then
    // makes of it, would take up to three times the memory of a document of
    // a large plate (hundreds of MB) beside its tree.
    TextWriter counter(nullptr);
    xml.save(counter, "  ", flags, pugi::encoding_utf8);
    std::string text;
    text.reserve(std::char_traits<char>::length(kXmlDeclaration) + counter.length());
    text += kXmlDeclaration;
    TextWriter writer(&text);
    xml.save(writer, "  ", flags, pugi::encoding_utf8);
    return text;
}

// ------------------------------------------------------- a new document

// A sample element: for a sample from an export its type, description,
// annotations and quantity as the export gave them, else an unknown sample.
void writeSample(pugi::xml_node sample, const std::string& id, const SampleOrigin* origin) {
    sample.append_attribute("id").set_value(id.c_str());
    if (origin != nullptr && !origin->sampleDescription.empty()) {
        sample.append_child("description").text().set(origin->sampleDescription.c_str());
    }
    if (origin != nullptr) {
        for (const auto& [property, value] : origin->annotations) {
            pugi::xml_node annotation = sample.append_child("annotation");
            annotation.append_child("property").text().set(property.c_str());
            annotation.append_child("value").text().set(value.c_str());
        }
    }
    const bool typed = origin != nullptr && !origin->sampleType.empty();
    sample.append_child("type").text().set(typed ? origin->sampleType.c_str()
                                                 : std::string(sampleTypeName(SampleType::unknown)).c_str());
    if (origin != nullptr && origin->quantity && std::isfinite(*origin->quantity)) {
        pugi::xml_node quantity = sample.append_child("quantity");
        quantity.append_child("value").text().set(shortestNumber(*origin->quantity).c_str());
        quantity.append_child("unit").text().set(origin->quantityUnit.c_str());
    }
}

// The run's plate and each sample's reaction. Samples that all have their
// place in one grid (an export's wells) become the reactions at those
// positions, numbered along the rows from 1 as RDML 1.4 does, so that they
// read back as the same wells; curves of one well that follow each other in
// the run (several targets in one reaction) share its reaction. Otherwise,
// or where a well would come back later in the run (its reaction would then
// hold curves out of their order), the run is a list: one reaction per
// sample, numbered in run order, on a plate of rows -1.
struct PlateReactions {
    int rows = -1;
    int columns = 1;
    std::vector<long> reactions;  // one per sample: its reaction's id
};

PlateReactions plateReactions(const std::vector<SampleView>& samples) {
    PlateReactions plate;
    for (const SampleView& s : samples) plate.reactions.push_back(static_cast<long>(s.number));
    if (samples.empty()) return plate;
    const SampleOrigin* first = samples.front().origin;
    if (first == nullptr || !first->onGrid()) return plate;
    std::vector<long> positions;
    std::set<long> closed;                    // positions whose reaction has been written
    std::set<std::string> targetsInReaction;  // of the last reaction
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const SampleOrigin* o = samples[k].origin;
        if (o == nullptr || !o->onGrid() || o->plateRows != first->plateRows ||
            o->plateColumns != first->plateColumns) {
            return plate;
        }
        const long position = static_cast<long>(o->wellRow) * o->plateColumns + o->wellColumn + 1;
        const bool joins = k > 0 && position == positions.back() && o->sample == samples[k - 1].origin->sample &&
                           targetsInReaction.count(o->target) == 0;
        if (!joins) {
            if (!closed.insert(position).second) return plate;
            targetsInReaction.clear();
        }
        targetsInReaction.insert(o->target);
        positions.push_back(position);
    }
    plate.rows = first->plateRows;
    plate.columns = first->plateColumns;
    plate.reactions = std::move(positions);
    return plate;
}

using CurveKey = std::tuple<std::string, std::string, std::string, std::string>;  // experiment, run, react, target

}  // namespace

Problem rdmlWithResults(const std::string& document, const ResultView& results, const std::string& method,
                        std::string& xml) {
    pugi::xml_document doc;
    const unsigned options = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;
    const pugi::xml_parse_result parsed = doc.load_buffer(document.data(), document.size(), options);
    pugi::xml_node root = doc.document_element();
    if (!parsed || localName(root) != "rdml") {
        return {ProblemKind::outputNotWritten, "the RDML document cannot be read again"};
    }
    const std::map<std::string, GeneEfficiency> genes = geneEfficiencies(results);
    const GeneEfficiency none;
    const auto efficiencyOf = [&](const std::string& gene) {
        const auto found = genes.find(gene);
        return found == genes.end() ? none : found->second;
    };

    // Each analysed curve, by where the file keeps it; a key that appears
    // twice (a file that repeats ids) is served in file order.
    std::map<CurveKey, std::deque<const SampleView*>> curves;
    std::map<std::string, std::string> geneOfTarget;
    for (const SampleView& sample : results.samples) {
        if (sample.origin == nullptr) continue;
        const SampleOrigin& o = *sample.origin;
        curves[CurveKey{o.experiment, o.run, o.reaction, o.target}].push_back(&sample);
        geneOfTarget.emplace(o.target, sample.gene);
    }
    for (pugi::xml_node& experiment : children(root, "experiment")) {
        for (pugi::xml_node& run : children(experiment, "run")) {
            for (pugi::xml_node& react : children(run, "react")) {
                for (pugi::xml_node& data : children(react, "data")) {
                    const auto found =
                        curves.find(CurveKey{idOf(experiment), idOf(run), idOf(react), idOf(child(data, "tar"))});
                    if (found == curves.end() || found->second.empty()) continue;
                    const SampleView& sample = *found->second.front();
                    found->second.pop_front();
                    writeCurve(data, curveValues(sample, efficiencyOf(sample.gene)), method);
                }
            }
        }
    }
    for (pugi::xml_node& target : children(root, "target")) {
        const auto gene = geneOfTarget.find(idOf(target));
        if (gene != geneOfTarget.end()) writeTarget(target, efficiencyOf(gene->second), method);
    }
    raiseVersion(root);
    xml = savedText(doc);
    return {};
}

namespace {

// A curve's readings are most of a new document: five nodes each in a tree
// would take several times the memory of their text (gigabytes for a plate
// of 100,000 reactions). The tree holds a comment in their place, and the
// saved text gets their elements there, laid out as the tree would lay them
// out: one <adp> per reading, its <cyc> and <fluor> a level deeper.
constexpr const char* kReadingsMark = "zentrimo:readings";

// Appends (out non-null) and counts the text of one curve's readings at
// `indent`.
std::size_t readingsText(const SampleCurve& curve, std::string_view indent, std::string* out) {
    std::size_t length = 0;
    const auto add = [&](std::string_view piece) {
        if (out != nullptr) out->append(piece);
        length += piece.size();
    };
    for (std::size_t j = 0; j < curve.cycles.size() && j < curve.readings.size(); ++j) {
        add(indent);
        add("<adp>\n");
        add(indent);
        add("  <cyc>");
        add(shortestNumber(curve.cycles[j]));
        add("</cyc>\n");
        add(indent);
        add("  <fluor>");
        add(shortestNumber(curve.readings[j]));
        add("</fluor>\n");
        add(indent);
        add("</adp>\n");
    }
    return length;
}

// The saved document with each mark's line replaced by its curve's
// readings, `curves` in the order of the marks; made at its length at once.
std::string withReadings(const std::string& saved, const std::vector<const SampleCurve*>& curves) {
    const std::string mark = std::string("<!--") + kReadingsMark + "-->\n";
    // Each mark's line: where its indent begins, and the indent.
    std::vector<std::pair<std::size_t, std::string_view>> lines;
    std::size_t length = saved.size();
    std::size_t from = 0;
    for (const SampleCurve* curve : curves) {
        const std::size_t at = saved.find(mark, from);
        if (at == std::string::npos) break;
        const std::size_t lineStart = saved.rfind('\n', at) + 1;
        const std::string_view indent(saved.data() + lineStart, at - lineStart);
        lines.emplace_back(lineStart, indent);
        length += readingsText(*curve, indent, nullptr) - indent.size() - mark.size();
        from = at + mark.size();
    }
    std::string text;
    text.reserve(length);
    std::size_t copied = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto& [lineStart, indent] = lines[k];
        text.append(saved, copied, lineStart - copied);
        readingsText(*curves[k], indent, &text);
        copied = lineStart + indent.size() + mark.size();
    }
    text.append(saved, copied, std::string::npos);
    return text;
}

}  // namespace

std::string rdmlFromPlate(const ResultView& results, const std::vector<SampleCurve>& readings,
                          const std::string& runName, const std::string& method) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("rdml");
    root.append_attribute("xmlns").set_value("http://www.rdml.org");
    root.append_attribute("version").set_value("1.4");
    // The dyes the export named, in order; "unknown" for the curves of a
    // plate table or an export that names none.
    const auto dyeOf = [](const SampleView& s) {
        return validUtf8(s.origin != nullptr && !s.origin->dye.empty() ? s.origin->dye : "unknown", true);
    };
    std::set<std::string> dyes;
    for (const SampleView& s : results.samples) {
        if (dyes.insert(dyeOf(s)).second) root.append_child("dye").append_attribute("id").set_value(dyeOf(s).c_str());
    }
    if (dyes.empty()) root.append_child("dye").append_attribute("id").set_value("unknown");

    // A sample from an export keeps the ids and roles the export gave it;
    // one from a plate table is named by the sample part of its group's name
    // (base/sampleNaming.h), an unknown sample of a target of interest. Where
    // a sample or target appears with several roles, its first one stands.
    // Ids are made XML characters here already, so that two ids that differ
    // only in bytes XML cannot hold become one sample or target rather than
    // two of the same id.
    const auto sampleOf = [](const SampleView& s) {
        return validUtf8(s.origin != nullptr && !s.origin->sample.empty() ? s.origin->sample : samplePart(s.group),
                         true);
    };
    const auto targetOf = [](const SampleView& s) {
        return validUtf8(s.origin != nullptr && !s.origin->target.empty() ? s.origin->target : s.gene, true);
    };
    std::set<std::string> samples;
    for (const SampleView& s : results.samples) {
        if (!samples.insert(sampleOf(s)).second) continue;
        writeSample(root.append_child("sample"), sampleOf(s), s.origin);
    }
    const std::map<std::string, GeneEfficiency> genes = geneEfficiencies(results);
    std::set<std::string> targets;
    for (const SampleView& s : results.samples) {
        if (!targets.insert(targetOf(s)).second) continue;
        pugi::xml_node target = root.append_child("target");
        target.append_attribute("id").set_value(targetOf(s).c_str());
        const bool typed = s.origin != nullptr && !s.origin->targetType.empty();
        target.append_child("type").text().set(
            std::string(typed ? std::string_view(s.origin->targetType) : kTargetOfInterestType).c_str());
        target.append_child("dyeId").append_attribute("id").set_value(dyeOf(s).c_str());
        const auto gene = genes.find(s.gene);
        if (gene != genes.end()) writeTarget(target, gene->second, method);
    }
    pugi::xml_node experiment = root.append_child("experiment");
    experiment.append_attribute("id").set_value(runName.c_str());
    pugi::xml_node run = experiment.append_child("run");
    run.append_attribute("id").set_value(runName.c_str());
    const PlateReactions plate = plateReactions(results.samples);
    pugi::xml_node format = run.append_child("pcrFormat");
    format.append_child("rows").text().set(std::to_string(plate.rows).c_str());
    format.append_child("columns").text().set(std::to_string(plate.columns).c_str());
    format.append_child("rowLabel").text().set(plate.rows > 0 ? "ABC" : "123");
    format.append_child("columnLabel").text().set("123");
    const GeneEfficiency none;
    // Each data element's readings are written as text in place of a mark
    // (withReadings()); `marked` holds their curves in document order.
    std::vector<const SampleCurve*> marked;
    pugi::xml_node react;
    for (std::size_t k = 0; k < results.samples.size(); ++k) {
        const SampleView& s = results.samples[k];
        if (k == 0 || plate.reactions[k] != plate.reactions[k - 1]) {
            react = run.append_child("react");
            react.append_attribute("id").set_value(std::to_string(plate.reactions[k]).c_str());
            react.append_child("sample").append_attribute("id").set_value(sampleOf(s).c_str());
        }
        pugi::xml_node data = react.append_child("data");
        data.append_child("tar").append_attribute("id").set_value(targetOf(s).c_str());
        const auto gene = genes.find(s.gene);
        writeCurve(data, curveValues(s, gene == genes.end() ? none : gene->second), method);
        if (s.number - 1 >= readings.size()) continue;
        const SampleCurve& curve = readings[s.number - 1];
        if (curve.cycles.empty() || curve.readings.empty()) continue;
        data.append_child(pugi::node_comment).set_value(kReadingsMark);
        marked.push_back(&curve);
    }
    return withReadings(savedText(doc), marked);
}

Problem rdmlResults(const FinishedRun& run, const std::string& runName, const std::string& method,
                    std::string& archive) {
    std::string xml;
    if (run.rdmlDocument.empty()) {
        xml = rdmlFromPlate(run.view, run.results.sampleReadings, runName, method);
    } else if (Problem problem = rdmlWithResults(run.rdmlDocument, run.view, method, xml)) {
        return problem;
    }
    return packRdmlDocument(xml, archive);
}

}  // namespace zentrimo
