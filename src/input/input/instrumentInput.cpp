#include "input/instrumentInput.h"

#include "input/delimitedTable.h"
#include "input/rdesReader.h"
#include "input/rdmlReader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zentrimo {

namespace {

std::string lowerExtension(std::string_view fileName) {
    std::string extension = std::filesystem::path(std::string(fileName)).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The first bytes of a file, for telling its format; a problem of kind
// inputNotRead when it cannot be opened.
Problem probeStart(const std::string& name, std::string& start) {
    std::error_code error;
    if (std::filesystem::is_directory(name, error))
        return {ProblemKind::inputNotRead, "cannot be opened (a directory)"};
    std::ifstream file(name, std::ios::in | std::ios::binary);
    if (!file) return {ProblemKind::inputNotRead, "cannot be opened"};
    start.assign(kFormatProbeBytes, '\0');
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(file.gcount()));
    return {};
}

}  // namespace

bool parseInputFormat(std::string_view text, InputFormat& format) {
    if (text == "tsv") {
        format = InputFormat::tsv;
    } else if (text == "rdml") {
        format = InputFormat::rdml;
    } else if (text == "rdes") {
        format = InputFormat::rdes;
    } else {
        return false;
    }
    return true;
}

InputFormat detectInputFormat(std::string_view fileName, std::string_view start) {
    const std::string extension = lowerExtension(fileName);
    if (extension == ".rdml" || extension == ".rdm" || extension == ".xml") return InputFormat::rdml;
    if (looksLikeRdml(start)) return InputFormat::rdml;
    if (looksLikeRdes(start)) return InputFormat::rdes;
    return InputFormat::tsv;
}

Problem readInstrumentPlate(std::string_view bytes, InputFormat format, const InstrumentSelection& selection,
                            InstrumentPlate& plate) {
    if (format == InputFormat::rdes) return readRdes(bytes, selection, plate);
    return readRdml(bytes, selection, plate);
}

Problem readWholeInput(const std::string& fileName, std::size_t limit, std::string& bytes) {
    std::error_code error;
    if (std::filesystem::is_directory(fileName, error)) {
        return {ProblemKind::inputNotRead, "cannot be opened (a directory)"};
    }
    std::ifstream file(fileName, std::ios::in | std::ios::binary);
    if (!file) return {ProblemKind::inputNotRead, "cannot be opened"};
    bytes.clear();
    // Room for the whole file at once: growing by doubling would hold the
    // old and the new copy at the peak, and up to twice the file after it.
    // Where the size is not known (a device, a pipe) the room doubles, never
    // past the limit, so a file at the limit holds at most one and a half
    // times it at the peak.
    const std::uintmax_t size = std::filesystem::file_size(fileName, error);
    if (!error && size <= limit) bytes.reserve(static_cast<std::size_t>(size));
    // In pieces, checked against the limit as they come: a file that never
    // ends is refused at the limit, not when memory runs out.
    std::string piece(64 * 1024, '\0');
    while (file) {
        file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const std::size_t got = static_cast<std::size_t>(file.gcount());
        if (got > limit - bytes.size()) {
            bytes = std::string();
            return {ProblemKind::inputNotRead, "is larger than " + std::to_string(limit / (1024 * 1024)) + " MiB"};
        }
        if (got > bytes.capacity() - bytes.size()) {
            bytes.reserve(std::min(limit, std::max(bytes.size() + got, 2 * bytes.capacity())));
        }
        bytes.append(piece.data(), got);
    }
    if (file.bad()) return {ProblemKind::inputNotRead, "cannot be read"};
    return {};
}

namespace {

// A plate table: as it stands, or, when comma- or semicolon-separated or
// quoted, turned into the plate text it stands for. The first bytes decide
// for a file and for standard input alike, so a table is read the same way
// whether it is named, piped or dumped: a table they show with tabs and
// without quoted cells reads as it stands; any other is decided on as a
// whole (a tab further down still makes it tab-separated).
void readPlateTable(PlateInput& input) {
    if (readsAsItStands(tableLayout(std::string_view(input.text).substr(0, kFormatProbeBytes)))) return;
    const TableLayout layout = tableLayout(input.text);
    if (readsAsItStands(layout)) return;
    std::string plate;
    if ((input.problem = toPlateText(input.text, layout, plate))) {
        input.text.clear();
        return;
    }
    input.text = std::move(plate);
    if (layout.separator != CellSeparator::tab) {
        input.summary = std::string("read as a ") + separatorName(layout.separator) + " table";
    }
}

}  // namespace

Problem readNamedInput(const std::string& name, InputFormat format, std::string& bytes) {
    std::string start;
    if (Problem problem = probeStart(name, start)) return problem;
    if (format == InputFormat::automatic) format = detectInputFormat(name, start);
    Problem problem = readWholeInput(name, format == InputFormat::tsv ? SIZE_MAX : kMaxDocumentBytes, bytes);
    // An export's own file that opened and then cannot be read whole is
    // unusable data, as a damaged one is.
    if (problem && format != InputFormat::tsv) problem.kind = ProblemKind::unreadableData;
    return problem;
}

PlateInput readPlateInput(const std::string& name, InputFormat format, const InstrumentSelection& selection,
                          std::istream& standardInput, PlateInputWants wants) {
    std::string bytes;
    if (name == "-") {
        bytes.assign(std::istreambuf_iterator<char>(standardInput), std::istreambuf_iterator<char>());
        return readPlateBytes("", std::move(bytes), format, selection, wants);
    }
    PlateInput refused;
    if ((refused.problem = readNamedInput(name, format, bytes))) return refused;
    return readPlateBytes(name, std::move(bytes), format, selection, wants);
}

PlateInput readPlateBytes(const std::string& name, std::string bytes, InputFormat format,
                          const InstrumentSelection& selection, PlateInputWants wants) {
    PlateInput input;
    input.format = format != InputFormat::automatic
                       ? format
                       : detectInputFormat(name, std::string_view(bytes).substr(0, kFormatProbeBytes));
    if (input.format == InputFormat::tsv) {
        input.text = std::move(bytes);
        readPlateTable(input);
        return input;
    }
    // The document that is wanted is taken first; the reader then takes the
    // bytes, and parses a bare document where it stands instead of in a copy.
    if (wants.rdmlDocument && input.format == InputFormat::rdml &&
        (input.problem = rdmlDocumentText(bytes, kMaxDocumentBytes, input.rdmlDocument))) {
        return input;
    }
    InstrumentPlate plate;
    input.problem = input.format == InputFormat::rdml ? readRdml(std::move(bytes), selection, plate)
                                                      : readInstrumentPlate(bytes, input.format, selection, plate);
    if (input.problem) {
        input.rdmlDocument.clear();
        return input;
    }
    // Curves that share their cycles go to the analysis as they are (their
    // table would hold the same readings in text); curves of which a few lack
    // a few of the others' cycles go as their table, whose empty cells the
    // analysis warns of; curves with cycles of their own go as they are.
    const bool shared = shareCycles(plate.samples);
    const bool asTable = !shared && tableStaysSmall(plate.samples);
    if (wants.tableBytes && !shared && !asTable) {
        input.problem = {ProblemKind::outputNotWritten, kCurvesWithoutTable};
        input.rdmlDocument.clear();
        return input;
    }
    if (asTable || wants.tableBytes) input.text = plateText(plate.samples);
    input.summary = contentsSummary(plate);
    input.warnings = std::move(plate.warnings);
    input.origins.reserve(plate.samples.size());
    if (!asTable) input.curves.reserve(plate.samples.size());
    for (InstrumentSample& sample : plate.samples) {
        input.origins.push_back(std::move(static_cast<SampleOrigin&>(sample)));
        if (!asTable) {
            input.curves.push_back({std::move(sample.name), std::move(sample.cycles), std::move(sample.readings)});
        }
    }
    return input;
}

}  // namespace zentrimo
