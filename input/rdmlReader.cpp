/*
 * Turns the bytes of an RDML export into an InstrumentPlate. readRdml either unpacks the XML
 * member of a zip archive through unpackDocument, findDocument and readMember, or takes the bytes
 * as XML as they are, and then hands the text to readDocument. readDocument parses it with
 * pugixml, checks the root element and version, collects sample types and target dyes into
 * Declarations, and walks the experiment, run and react elements. For each data element the
 * selection takes, readReaction builds one InstrumentSample, and readPoints fills in its points.
 * The plate's found record lists every experiment, run and target and counts every reaction in the
 * file, whether or not the selection takes it. Any failure leaves a message in problem, and
 * readRdml then returns with no samples.
 */
#include "input/rdmlReader.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

namespace zentrimo {

namespace {

// A zip archive starts with a local file header ("PK\3\4"), the end record of
// an empty archive ("PK\5\6"), or the marker some instruments leave from
// split-archive writing ("PK\7\8") before the first header.
bool isZip(std::string_view bytes) {
    return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
           ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6) || (bytes[2] == 7 && bytes[3] == 8));
}
// The member name that findDocument takes at once, before any other ".xml" member.
constexpr std::string_view kRdmlMember = "rdml_data.xml";
// Size of the buffer readMember decompresses into on each zip_fread call; the limit is checked
// after each piece.
constexpr std::size_t kReadPiece = 64 * 1024;

// --- The archive -----------------------------------------------------------

struct ArchiveCloser {
    // zip_discard closes the archive without writing anything back, which fits an archive opened
    // with ZIP_RDONLY.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct MemberCloser {
    void operator()(zip_file_t* member) const { zip_fclose(member); }
};

// Case-insensitive, so "DATA.XML" counts, while a directory entry (trailing '/') and a name
// shorter than four characters never do.
bool endsWithXml(std::string_view name) {
    if (name.size() < 4 || name.back() == '/') return false;
    std::string end(name.substr(name.size() - 4));
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
    return end == ".xml";
}

// Folds the libzip errors that mean a bad or cut-off archive into one message; any other code
// keeps libzip's own text.
std::string openProblem(zip_error_t& error) {
    switch (zip_error_code_zip(&error)) {
        case ZIP_ER_NOZIP:
        case ZIP_ER_INCONS:
        case ZIP_ER_EOF:
        case ZIP_ER_READ:
        case ZIP_ER_SEEK: return "zip archive is truncated or damaged";
        case ZIP_ER_MEMORY: return "zip archive: out of memory";
        default: return std::string("zip archive cannot be read: ") + zip_error_strerror(&error);
    }
}

// The index of the member that holds the document, or a problem.
bool findDocument(zip_t* archive, zip_uint64_t& index, std::string& problem) {
    // Names are compared as raw bytes (ZIP_FL_ENC_RAW), so rdml_data.xml matches only at the top
    // level and with exactly that case; "dir/rdml_data.xml" only counts as an ordinary XML member.
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::vector<zip_uint64_t> xmlMembers;
    for (zip_int64_t k = 0; k < count; ++k) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(k), ZIP_FL_ENC_RAW);
        if (name == nullptr) continue;
        // An exact match wins at once, even when other ".xml" members came before it.
        if (name == kRdmlMember) {
            index = static_cast<zip_uint64_t>(k);
            return true;
        }
        if (endsWithXml(name)) xmlMembers.push_back(static_cast<zip_uint64_t>(k));
    }
    // Without rdml_data.xml, a single XML member is taken; two or more are ambiguous and none is
    // chosen.
    if (xmlMembers.size() == 1) {
        index = xmlMembers[0];
        return true;
    }
    problem = xmlMembers.empty() ? "zip archive holds no XML document"
                                 : "zip archive holds several XML documents and none is named rdml_data.xml";
    return false;
}

// Decompresses one member piece by piece, so that a member which expands
// beyond the limit is stopped there instead of trusting the size the archive
// states for it.
bool readMember(zip_t* archive, zip_uint64_t index, std::size_t limit, std::string& text, std::string& problem) {
    const std::string name = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    std::unique_ptr<zip_file_t, MemberCloser> member(zip_fopen_index(archive, index, 0));
    if (!member) {
        problem = "zip member " + shownId(name) + " cannot be read: " + zip_strerror(archive);
        return false;
    }
    // One reusable buffer of kReadPiece bytes; each read overwrites it and only the first got
    // bytes are appended.
    std::string piece(kReadPiece, '\0');
    for (;;) {
        // A negative count is a decompression or CRC failure reported by libzip; zero means the
        // member is fully read.
        const zip_int64_t got = zip_fread(member.get(), piece.data(), piece.size());
        if (got < 0) {
            problem = "zip member " + shownId(name) + " is damaged: " + zip_file_strerror(member.get());
            return false;
        }
        if (got == 0) return true;
        // Checked before appending, so text never grows past limit. For example, with a 1 MiB
        // limit and 1 MiB already read, any further byte stops the read. The message states the
        // limit in whole MiB, rounded down.
        if (text.size() + static_cast<std::size_t>(got) > limit) {
            problem = "zip member " + shownId(name) + " expands beyond " + std::to_string(limit / (1024 * 1024)) +
                      " MiB";
            return false;
        }
        text.append(piece.data(), static_cast<std::size_t>(got));
    }
}

bool unpackDocument(std::string_view bytes, std::size_t limit, std::string& document, std::string& problem) {
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0 the source does not take ownership of bytes, so bytes must stay alive as long
    // as the archive does; here that is only until this function returns.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) {
        problem = openProblem(error);
        zip_error_fini(&error);
        return false;
    }
    // ZIP_CHECKCONS asks libzip to check the archive's consistency while opening it, which is
    // where the damage codes in openProblem come from.
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        // On success the archive owns the source and zip_discard releases it; on failure the
        // source is still the caller's and is freed here.
        zip_source_free(source);
        problem = openProblem(error);
        zip_error_fini(&error);
        return false;
    }
    zip_error_fini(&error);
    zip_uint64_t index = 0;
    // document is filled only once findDocument has found a member; on any failure problem holds
    // the reason.
    return findDocument(archive.get(), index, problem) && readMember(archive.get(), index, limit, document, problem);
}

// --- The document ----------------------------------------------------------

// Element names without a namespace prefix: files write both <rdml> and
// <rdml:rdml>.
std::string_view localName(const pugi::xml_node& node) {
    // Strips everything up to the first colon, so "rdml:rdml" and "rdml" both give "rdml". The
    // namespace URI itself is not checked.
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns the first element child with that local name, or a null node. pugixml answers a null
// node with empty names, values and children, so callers can chain lookups without checks.
pugi::xml_node child(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && localName(c) == name) return c;
    }
    return {};
}

std::vector<pugi::xml_node> children(const pugi::xml_node& node, std::string_view name) {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && localName(c) == name) found.push_back(c);
    }
    return found;
}

// Strips spaces, tabs and line ends at both ends, e.g. " 12\n" gives "12"; text that is only
// whitespace gives "".
std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

std::string childText(const pugi::xml_node& node, std::string_view name) {
    return trimmed(child(node, name).child_value());
}

std::string idOf(const pugi::xml_node& node) { return node.attribute("id").value(); }

// Wells of a run: how a reaction number maps to a plate position.
struct PlateLayout {
    // Zero rows and columns mean no usable plate format; wellOf then keeps reaction ids as they
    // are.
    int rows = 0;
    int columns = 0;
    // Rows use letters unless the file says "123"; columns use letters only when it says "ABC".
    bool rowLetters = true;
    bool columnLetters = false;
};

PlateLayout layoutOf(const pugi::xml_node& run) {
    PlateLayout layout;
    const pugi::xml_node format = child(run, "pcrFormat");
    double rows = 0;
    double columns = 0;
    // Both numbers must read and lie in 1 to 1000; otherwise the whole layout stays at its
    // defaults, labels included.
    if (readFileNumber(childText(format, "rows"), rows) && readFileNumber(childText(format, "columns"), columns) &&
        rows >= 1 && columns >= 1 && rows <= 1000 && columns <= 1000) {
        // Truncates toward zero, so 8.5 rows becomes 8.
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
    // Bijective base 26 built from the last letter backwards: index 0 gives "A", 25 gives "Z", and
    // 26 gives k 27, so 'A' and then k 1, 'A', which is "AA".
    for (int k = index + 1; k > 0; k = (k - 1) / 26) label.insert(label.begin(), static_cast<char>('A' + (k - 1) % 26));
    return label;
}

// "A1" for reaction 1 of a plate layout; otherwise the reaction id itself
// (free-format runs already name their wells).
std::string wellOf(const std::string& reactId, const PlateLayout& layout) {
    // At most six digits, so std::stoi cannot overflow; since rows times columns is at most
    // 1000000, the product fits in an int as well.
    const bool number = !reactId.empty() && reactId.size() < 7 &&
                        std::all_of(reactId.begin(), reactId.end(), [](unsigned char c) { return std::isdigit(c); });
    if (number && layout.columns > 0) {
        const int position = std::stoi(reactId);
        // Reactions are numbered row by row. On an 8 by 12 plate, reaction 14 gives row 13/12 = 1
        // ("B") and column 13%12 = 1 ("2"), which is "B2".
        if (position >= 1 && position <= layout.rows * layout.columns) {
            return positionLabel((position - 1) / layout.columns, layout.rowLetters) +
                   positionLabel((position - 1) % layout.columns, layout.columnLetters);
        }
    }
    // Non-numeric ids, numbers outside the plate and runs without a layout all fall back to the id
    // passed through nameComponent.
    return nameComponent(reactId);
}

// A linear search that keeps the first-seen order; lists are expected to stay small.
void addOnce(std::vector<std::string>& list, const std::string& id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

struct Declarations {
    std::map<std::string, std::string> sampleTypes;  // sample id -> type
    std::map<std::string, std::string> targetDyes;   // target id -> dye id
};

Declarations declarationsOf(const pugi::xml_node& rdml, InstrumentContents& found) {
    Declarations d;
    // A sample without a type becomes "unkn". When an id repeats, the last declaration wins.
    for (const pugi::xml_node& s : children(rdml, "sample")) {
        const std::string type = childText(s, "type");
        d.sampleTypes[idOf(s)] = type.empty() ? "unkn" : type;
    }
    for (const pugi::xml_node& t : children(rdml, "target")) {
        // RDML 1.0 writes the dye as text, later versions as an id attribute.
        const pugi::xml_node dye = child(t, "dyeId");
        const std::string id = idOf(dye);
        // A target without any dyeId element maps to an empty dye, which only an empty dye
        // selection takes.
        d.targetDyes[idOf(t)] = id.empty() ? trimmed(dye.child_value()) : id;
        // Declared targets are recorded even when no reaction uses them.
        addOnce(found.targets, idOf(t));
    }
    return d;
}

// Reads the amplification points of one data element into the sample.
bool readPoints(const pugi::xml_node& data, const std::string& where, InstrumentSample& sample, std::string& problem) {
    // Each adp element is one point; a data element without points fails the whole read.
    const std::vector<pugi::xml_node> points = children(data, "adp");
    if (points.empty()) {
        problem = where + " has no amplification data";
        return false;
    }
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
        // Cycles must strictly increase, so 1, 2, 2 fails at the third point; previousCycle only
        // supplies the message text.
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

// An empty selection field takes every id.
bool takes(const std::string& wanted, const std::string& id) { return wanted.empty() || wanted == id; }

bool readReaction(const pugi::xml_node& react, const std::string& runWhere, const std::string& run,
        const PlateLayout& layout, const Declarations& d, const InstrumentSelection& selection,
        InstrumentPlate& plate, std::string& problem) {
    const std::string where = runWhere + ", reaction " + shownId(idOf(react));
    const std::vector<pugi::xml_node> dataList = children(react, "data");
    if (dataList.empty()) {
        problem = where + " has no data";
        return false;
    }
    // The sample id is shared by every data element of the reaction, one per target.
    const std::string sampleId = idOf(child(react, "sample"));
    for (const pugi::xml_node& data : dataList) {
        const std::string target = idOf(child(data, "tar"));
        if (target.empty()) {
            problem = where + " has data without a target";
            return false;
        }
        // Recorded before the selection filter, so found.targets also lists targets that are not
        // taken.
        addOnce(plate.found.targets, target);
        const auto dye = d.targetDyes.find(target);
        InstrumentSample sample;
        // The dye is looked up before the filter because a dye selection is matched against it.
        sample.dye = dye == d.targetDyes.end() ? "" : dye->second;
        if (!takes(selection.target, target) || !takes(selection.dye, sample.dye)) continue;
        const auto type = d.sampleTypes.find(sampleId);
        // A reaction naming an undeclared sample is treated as unknown ("unkn").
        sample.sampleType = type == d.sampleTypes.end() ? "unkn" : type->second;
        sample.sample = sampleId;
        sample.target = target;
        sample.run = run;
        sample.well = wellOf(idOf(react), layout);
        // Any bad point stops the whole read; a sample is pushed only when all of its points were
        // read.
        if (!readPoints(data, where + ", target " + shownId(target), sample, problem)) return false;
        plate.samples.push_back(std::move(sample));
    }
    return true;
}

bool readDocument(std::string& document, const InstrumentSelection& selection, InstrumentPlate& plate,
        std::string& problem) {
    pugi::xml_document xml;
    // pugixml parses in place and its nodes point into document's buffer, which is why document is
    // taken non-const; the buffer must not change while xml is in use.
    const pugi::xml_parse_result parsed = xml.load_buffer_inplace(document.data(), document.size());
    if (!parsed) {
        problem = std::string("not well-formed XML: ") + parsed.description() + " at byte " +
                  std::to_string(parsed.offset);
        return false;
    }
    const pugi::xml_node rdml = xml.document_element();
    if (localName(rdml) != "rdml") {
        problem = "XML document is not RDML (root element " + shownId(std::string(rdml.name())) + ")";
        return false;
    }
    const std::string version = rdml.attribute("version").value();
    // Only these four exact version strings pass; a missing attribute reads as "" and is refused.
    if (version != "1.0" && version != "1.1" && version != "1.2" && version != "1.3") {
        problem = "RDML version " + shownId(version) + " is not supported (1.0 to 1.3 are)";
        return false;
    }
    plate.found.format = "RDML " + version;
    // Declarations are read from the root once, before any run, because reactions look up sample
    // types and target dyes by id.
    const Declarations d = declarationsOf(rdml, plate.found);

    for (const pugi::xml_node& experiment : children(rdml, "experiment")) {
        const std::string experimentId = idOf(experiment);
        addOnce(plate.found.experiments, experimentId);
        for (const pugi::xml_node& run : children(experiment, "run")) {
            const std::string runId = idOf(run);
            addOnce(plate.found.runs, runId);
            const std::vector<pugi::xml_node> reactions = children(run, "react");
            // Counted before the selection filter, so found describes the whole file and not just
            // the chosen part.
            plate.found.reactions += reactions.size();
            if (!takes(selection.experiment, experimentId) || !takes(selection.run, runId)) continue;
            const PlateLayout layout = layoutOf(run);
            const std::string runWhere = "run " + shownId(runId);
            for (const pugi::xml_node& react : reactions) {
                // The first failing reaction ends the walk; samples already pushed stay until
                // readRdml clears them.
                if (!readReaction(react, runWhere, runId, layout, d, selection, plate, problem)) return false;
            }
        }
    }
    return true;
}

// Builds e.g. "--run X --dye Y" from the non-empty choices, each value passed through shownId, for
// the message shown when nothing matched.
std::string selectionText(const InstrumentSelection& s) {
    std::string text;
    const std::pair<const char*, const std::string*> parts[] = {
        {"--experiment", &s.experiment}, {"--run", &s.run}, {"--target", &s.target}, {"--dye", &s.dye}};
    for (const auto& part : parts) {
        if (!part.second->empty()) text += std::string(text.empty() ? "" : " ") + part.first + " " + shownId(*part.second);
    }
    return text;
}

}  // namespace

bool looksLikeRdml(std::string_view start) {
    if (isZip(start)) return true;
    // Skips a UTF-8 byte order mark and then leading whitespace; anything whose first remaining
    // character is '<' counts as XML.
    if (start.substr(0, 3) == "\xEF\xBB\xBF") start.remove_prefix(3);
    const std::size_t first = start.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && start[first] == '<';
}

int readRdml(std::string_view bytes, const InstrumentSelection& selection, InstrumentPlate& plate,
        std::string& problem, std::size_t maxDocumentBytes) {
    // Resets the plate so that no samples or found lists from an earlier call remain.
    plate = InstrumentPlate();
    std::string document;
    if (isZip(bytes)) {
        if (!unpackDocument(bytes, maxDocumentBytes, document, problem)) return kUnreadableInstrumentData;
    } else if (bytes.size() > maxDocumentBytes) {
        problem = "XML document is larger than " + std::to_string(maxDocumentBytes / (1024 * 1024)) + " MiB";
        return kUnreadableInstrumentData;
    } else {
        document.assign(bytes.data(), bytes.size());
    }
    if (!readDocument(document, selection, plate, problem)) {
        // A failed read leaves no partial samples, but the found lists gathered so far are kept.
        plate.samples.clear();
        return kUnreadableInstrumentData;
    }
    // A well-formed file can still yield nothing, either because no data elements exist or because
    // the selection excludes them all.
    if (plate.samples.empty()) {
        const std::string chosen = selectionText(selection);
        problem = chosen.empty() ? "no reaction with amplification data" : "no curve matches " + chosen;
        return kUnreadableInstrumentData;
    }
    nameSamples(plate.samples);
    return 0;
}

}  // namespace zentrimo
