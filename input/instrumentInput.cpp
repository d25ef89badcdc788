/*
 * Chooses how an input is read and reads it into a PlateInput. readPlateInput() probes the first
 * bytes of a file, or takes all of standard input, and settles the format. A plate table then goes
 * to readPlateTable(), which decides whether the analyzer reads the file itself or gets converted
 * plate text. An export is instead read whole within kMaxDocumentBytes and turned into plate text,
 * origins, summary and warnings. Failures are reported through input.problem.
 */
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
    // The cast to unsigned char keeps std::tolower defined for bytes above 127. ".RDML" becomes
    // ".rdml", and a name without an extension gives an empty string.
    std::transform(extension.begin(), extension.end(), extension.begin(),
            [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The first bytes of a file, for telling its format; false with the problem
// when it cannot be opened.
bool probeStart(const std::string& name, std::string& start, std::string& problem) {
    std::error_code error;
    // The error_code overload does not throw; a path whose status cannot be read counts as not a
    // directory and falls through to the open below.
    if (std::filesystem::is_directory(name, error)) {
        problem = "cannot be opened (a directory)";
        return false;
    }
    std::ifstream file(name, std::ios::in | std::ios::binary);
    if (!file) {
        problem = "cannot be opened";
        return false;
    }
    start.assign(kFormatProbeBytes, '\0');
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    // A file shorter than the probe keeps only the bytes read; an empty file gives an empty start
    // that still counts as opened.
    start.resize(static_cast<std::size_t>(file.gcount()));
    return true;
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
        // Anything else, "automatic" included, leaves format untouched.
        return false;
    }
    return true;
}

InputFormat detectInputFormat(std::string_view fileName, std::string_view start) {
    const std::string extension = lowerExtension(fileName);
    // The name wins over the content, so an RDES export named .xml is sent to the RDML reader.
    // RDML is tested before RDES.
    if (extension == ".rdml" || extension == ".rdm" || extension == ".xml") return InputFormat::rdml;
    if (looksLikeRdml(start)) return InputFormat::rdml;
    if (looksLikeRdes(start)) return InputFormat::rdes;
    return InputFormat::tsv;
}

int readInstrumentPlate(std::string_view bytes, InputFormat format, const InstrumentSelection& selection,
        InstrumentPlate& plate, std::string& problem) {
    // Only rdes picks the RDES reader; every other value goes to readRdml.
    if (format == InputFormat::rdes) return readRdes(bytes, selection, plate, problem);
    return readRdml(bytes, selection, plate, problem);
}

bool readWholeInput(const std::string& fileName, std::size_t limit, std::string& bytes, std::string& problem) {
    std::error_code error;
    if (std::filesystem::is_directory(fileName, error)) {
        problem = "cannot be opened (a directory)";
        return false;
    }
    std::ifstream file(fileName, std::ios::in | std::ios::binary);
    if (!file) {
        problem = "cannot be opened";
        return false;
    }
    bytes.clear();
    std::string piece(64 * 1024, '\0');
    while (file) {
        file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const std::size_t got = static_cast<std::size_t>(file.gcount());
        // Checked before appending, so bytes never pass the limit and a file of exactly `limit`
        // bytes is accepted. The MiB figure in the message is rounded down.
        if (bytes.size() + got > limit) {
            problem = "is larger than " + std::to_string(limit / (1024 * 1024)) + " MiB";
            return false;
        }
        bytes.append(piece.data(), got);
    }
    // The last read stops the loop by setting eof and fail, with its partial piece already
    // appended; only bad() marks a real read error.
    if (file.bad()) {
        problem = "cannot be read";
        return false;
    }
    return true;
}

namespace {

// A plate table: as it stands, left to the analyzer when it is a file whose
// bytes are not wanted; a comma- or semicolon-separated or quoted table
// turned into the plate text it stands for. The first bytes decide for a file
// and for standard input alike, so a table is read the same way whether it is
// named, piped or dumped: a table they show with tabs and without quoted cells
// reads as it stands; any other is read whole here and decided on as a whole
// (a tab further down still makes it tab-separated).
void readPlateTable(const std::string& name, bool fromStandardInput, std::string_view start,
        bool wantTableBytes, PlateInput& input) {
    const bool asItStands = readsAsItStands(
            tableLayout(fromStandardInput ? std::string_view(input.text).substr(0, kFormatProbeBytes) : start));
    if (!fromStandardInput) {
        input.readByAnalyzer = !wantTableBytes;
        // When the bytes are not wanted, a table whose first bytes read as it stands is left to
        // the analyzer with `text` empty. Otherwise the whole file is read below with no size
        // limit.
        if (asItStands && !wantTableBytes) return;
        if (!readWholeInput(name, SIZE_MAX, input.text, input.problem)) {
            input.readByAnalyzer = false;
            input.problemExit = exitStatus(kInputOpenFailed);
            return;
        }
    }
    const TableLayout layout = asItStands ? TableLayout() : tableLayout(input.text);
    if (readsAsItStands(layout)) {
        // The whole text shows a tab further down. When the bytes are not wanted the analyzer
        // reads the file itself, so the copy here is dropped.
        if (input.readByAnalyzer) input.text.clear();
        return;
    }
    input.readByAnalyzer = false;
    std::string plate;
    if (!toPlateText(input.text, layout, plate, input.problem)) {
        input.text.clear();
        return;
    }
    input.text = std::move(plate);
    if (layout.separator != CellSeparator::tab) {
        input.summary = std::string("read as a ") + separatorName(layout.separator) + " table";
    }
}

}  // namespace

PlateInput readPlateInput(const std::string& name, InputFormat format, const InstrumentSelection& selection,
        std::istream& standardInput, PlateInputWants wants) {
    PlateInput input;
    const bool fromStandardInput = name == "-";
    std::string start;
    if (fromStandardInput) {
        // Standard input is read whole, without a size limit, before the format is known.
        input.text.assign(std::istreambuf_iterator<char>(standardInput), std::istreambuf_iterator<char>());
    } else if (!probeStart(name, start, input.problem)) {
        input.problemExit = exitStatus(kInputOpenFailed);
        return input;
    }
    input.format = format != InputFormat::automatic
            ? format
            : detectInputFormat(fromStandardInput ? "" : name,
                      fromStandardInput ? std::string_view(input.text).substr(0, kFormatProbeBytes) : start);
    if (input.format == InputFormat::tsv) {
        readPlateTable(name, fromStandardInput, start, wants.tableBytes, input);
        return input;
    }
    std::string bytes = std::move(input.text);
    input.text.clear();
    if (!fromStandardInput && !readWholeInput(name, kMaxDocumentBytes, bytes, input.problem)) return input;
    InstrumentPlate plate;
    if (readInstrumentPlate(bytes, input.format, selection, plate, input.problem) != 0) return input;
    if (wants.rdmlDocument && input.format == InputFormat::rdml &&
        !rdmlDocumentText(bytes, kMaxDocumentBytes, input.rdmlDocument, input.problem)) {
        return input;
    }
    input.summary = contentsSummary(plate);
    input.warnings = std::move(plate.warnings);
    input.text = plateText(plate.samples);
    for (const InstrumentSample& sample : plate.samples) {
        input.origins.push_back(static_cast<const SampleOrigin&>(sample));
    }
    return input;
}

}  // namespace zentrimo
