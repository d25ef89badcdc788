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
#include <deque>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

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

void cleanCharacters(pugi::xml_document& xml) {
    XmlCharacters characters;
    xml.traverse(characters);
}

// Every document is written as pugixml saves a document with indentation:
// an element per line, two spaces deeper per level, an element holding
// only text on one line.
constexpr const char* kIndent = "  ";

// The document's text, piece by piece into the archive as it is written.
class ArchiveText : public pugi::xml_writer {
public:
    explicit ArchiveText(RdmlArchiveWriter& archive) : archive_(archive) {}
    void write(const void* data, size_t size) override { archive_.write({static_cast<const char*>(data), size}); }
    void text(std::string_view text) { archive_.write(text); }

private:
    RdmlArchiveWriter& archive_;
};

class StringText : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

// A document written a piece at a time, in the text pugixml would save for
// the whole of it: each element that holds the reactions (the root, the
// experiment, the run) as its start tag and later its end tag, and every
// element between them as a small document of its own, printed at its
// depth and dropped. Only one reaction's elements are held at a time.
class PiecewiseDocument {
public:
    explicit PiecewiseDocument(ArchiveText& out) : out_(out) {}

    // The element of the next piece, in place of the last one.
    pugi::xml_node element(const char* name) {
        piece_.reset();
        return piece_.append_child(name);
    }

    // The piece's element with everything in it, at `depth`.
    void write(unsigned depth) {
        cleanCharacters(piece_);
        piece_.first_child().print(out_, kIndent, pugi::format_indent, pugi::encoding_utf8, depth);
    }

    // The start tag of the piece's element, whose children follow as pieces
    // of their own, one level deeper; end() writes its end tag. pugixml
    // writes the tag as it does for an element with children: printed with
    // a placeholder child, the tag is what comes before that child's line.
    void start(unsigned depth) {
        cleanCharacters(piece_);
        pugi::xml_node element = piece_.first_child();
        element.append_child("x");
        StringText printed;
        element.print(printed, kIndent, pugi::format_indent, pugi::encoding_utf8, depth);
        const std::string endTag = indentOf(depth) + "</" + element.name() + ">\n";
        const std::size_t placeholder = indentOf(depth + 1).size() + std::string_view("<x />\n").size();
        out_.text(std::string_view(printed.text).substr(0, printed.text.size() - placeholder - endTag.size()));
        endTags_.push_back(endTag);
    }

    // The end tag of the element started last.
    void end() {
        out_.text(endTags_.back());
        endTags_.pop_back();
    }

private:
    static std::string indentOf(unsigned depth) {
        std::string indent;
        for (unsigned k = 0; k < depth; ++k) indent += kIndent;
        return indent;
    }

    ArchiveText& out_;
    pugi::xml_document piece_;
    std::vector<std::string> endTags_;
};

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
                        RdmlArchiveWriter& archive) {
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
    cleanCharacters(doc);
    ArchiveText out(archive);
    out.text(kXmlDeclaration);
    doc.save(out, kIndent, pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return {};
}

void rdmlFromPlate(const ResultView& results, const std::vector<SampleCurve>& readings, const std::string& runName,
                   const std::string& method, RdmlArchiveWriter& archive) {
    ArchiveText out(archive);
    out.text(kXmlDeclaration);
    PiecewiseDocument doc(out);
    pugi::xml_node root = doc.element("rdml");
    root.append_attribute("xmlns").set_value("http://www.rdml.org");
    root.append_attribute("version").set_value("1.4");
    doc.start(0);
    // The dyes the export named, in order; "unknown" for the curves of a
    // plate table or an export that names none.
    const auto dyeOf = [](const SampleView& s) {
        return validUtf8(s.origin != nullptr && !s.origin->dye.empty() ? s.origin->dye : "unknown", true);
    };
    std::set<std::string> dyes;
    for (const SampleView& s : results.samples) {
        if (!dyes.insert(dyeOf(s)).second) continue;
        doc.element("dye").append_attribute("id").set_value(dyeOf(s).c_str());
        doc.write(1);
    }
    if (dyes.empty()) {
        doc.element("dye").append_attribute("id").set_value("unknown");
        doc.write(1);
    }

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
        writeSample(doc.element("sample"), sampleOf(s), s.origin);
        doc.write(1);
    }
    const std::map<std::string, GeneEfficiency> genes = geneEfficiencies(results);
    std::set<std::string> targets;
    for (const SampleView& s : results.samples) {
        if (!targets.insert(targetOf(s)).second) continue;
        pugi::xml_node target = doc.element("target");
        target.append_attribute("id").set_value(targetOf(s).c_str());
        const bool typed = s.origin != nullptr && !s.origin->targetType.empty();
        target.append_child("type").text().set(
            std::string(typed ? std::string_view(s.origin->targetType) : kTargetOfInterestType).c_str());
        target.append_child("dyeId").append_attribute("id").set_value(dyeOf(s).c_str());
        const auto gene = genes.find(s.gene);
        if (gene != genes.end()) writeTarget(target, gene->second, method);
        doc.write(1);
    }
    doc.element("experiment").append_attribute("id").set_value(runName.c_str());
    doc.start(1);
    doc.element("run").append_attribute("id").set_value(runName.c_str());
    doc.start(2);
    const PlateReactions plate = plateReactions(results.samples);
    pugi::xml_node format = doc.element("pcrFormat");
    format.append_child("rows").text().set(std::to_string(plate.rows).c_str());
    format.append_child("columns").text().set(std::to_string(plate.columns).c_str());
    format.append_child("rowLabel").text().set(plate.rows > 0 ? "ABC" : "123");
    format.append_child("columnLabel").text().set("123");
    doc.write(3);
    // One reaction at a time: written once the next one begins.
    const GeneEfficiency none;
    pugi::xml_node react;
    for (std::size_t k = 0; k < results.samples.size(); ++k) {
        const SampleView& s = results.samples[k];
        if (k == 0 || plate.reactions[k] != plate.reactions[k - 1]) {
            if (k > 0) doc.write(3);
            react = doc.element("react");
            react.append_attribute("id").set_value(std::to_string(plate.reactions[k]).c_str());
            react.append_child("sample").append_attribute("id").set_value(sampleOf(s).c_str());
        }
        pugi::xml_node data = react.append_child("data");
        data.append_child("tar").append_attribute("id").set_value(targetOf(s).c_str());
        const auto gene = genes.find(s.gene);
        writeCurve(data, curveValues(s, gene == genes.end() ? none : gene->second), method);
        if (s.number - 1 >= readings.size()) continue;
        const SampleCurve& curve = readings[s.number - 1];
        for (std::size_t j = 0; j < curve.cycles.size() && j < curve.readings.size(); ++j) {
            pugi::xml_node point = data.append_child("adp");
            point.append_child("cyc").text().set(shortestNumber(curve.cycles[j]).c_str());
            point.append_child("fluor").text().set(shortestNumber(curve.readings[j]).c_str());
        }
    }
    if (!results.samples.empty()) doc.write(3);
    doc.end();  // run
    doc.end();  // experiment
    doc.end();  // rdml
}

Problem rdmlResults(const FinishedRun& run, const std::string& runName, const std::string& method,
                    std::string& archive) {
    RdmlArchiveWriter writer;
    if (run.rdmlDocument.empty()) {
        rdmlFromPlate(run.view, run.results.sampleReadings, runName, method, writer);
    } else if (Problem problem = rdmlWithResults(run.rdmlDocument, run.view, method, writer)) {
        return problem;
    }
    return writer.finish(archive);
}

}  // namespace zentrimo
