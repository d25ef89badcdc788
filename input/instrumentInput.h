// Which reader an input needs, and the reading of instrument exports into
// their plate: a tab-separated plate table goes to the analyzer as it is,
// RDML and RDES exports through their readers.
#ifndef ZENTRIMO_INPUT_INSTRUMENTINPUT_H
#define ZENTRIMO_INPUT_INSTRUMENTINPUT_H

#include "input/instrumentPlate.h"
#include "input/sampleOrigin.h"

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace zentrimo {

enum class InputFormat { automatic, tsv, rdml, rdes };

// "tsv", "rdml" or "rdes"; false for anything else.
bool parseInputFormat(std::string_view text, InputFormat& format);

// How many first bytes detectInputFormat() looks at.
constexpr std::size_t kFormatProbeBytes = 4096;

// The format of an input by its name and its first bytes: ".rdml", ".rdm" and
// ".xml" (any case) are RDML; otherwise a zip archive or XML is RDML, a first
// line "Well<TAB>Sample<TAB>Sample Type<TAB>Target..." is RDES, and anything
// else a plate table. Never returns automatic.
InputFormat detectInputFormat(std::string_view fileName, std::string_view start);

// Reads an RDML or RDES export (format rdml or rdes) into its plate.
// Returns 0, or kUnreadableInstrumentData with the problem.
int readInstrumentPlate(std::string_view bytes, InputFormat format, const InstrumentSelection& selection,
        InstrumentPlate& plate, std::string& problem);

// Reads a whole file of at most `limit` bytes. false with the problem ("cannot
// be opened", "is larger than 512 MiB", "cannot be read") otherwise.
bool readWholeInput(const std::string& fileName, std::size_t limit, std::string& bytes, std::string& problem);

// One input as the analysis takes it.
struct PlateInput {
    // tsv: `text` holds a plate table's bytes as they stand, or the plate
    // text a comma- or semicolon-separated or quoted table stands for (see
    // delimitedTable.h); rdml, rdes: the plate table (by column) made from
    // the export's curves.
    InputFormat format = InputFormat::tsv;
    // A plate table file that the analyzer reads by its name, as it reads any
    // table; `text` is empty.
    bool readByAnalyzer = false;
    std::string text;
    SampleOrigins origins;  // one per sample of an export
    // One line for standard error: what an export held, or how a plate table
    // was read ("read as a comma-separated table"); empty for a table read
    // as it stands.
    std::string summary;
    // What the export's reader skipped or assumed, one line each for standard
    // error after the summary (see readRdml()).
    std::vector<std::string> warnings;
    // The XML document of an RDML export, when it was asked for (results
    // written back as RDML go into it).
    std::string rdmlDocument;
    // Not empty: the input cannot be used (the line to show, without the
    // input's name); nothing should be written for it.
    std::string problem;
    // The exit status that goes with the problem: that of an input file that
    // cannot be opened (14) when it cannot be opened or read, otherwise
    // kUnreadableInstrumentData.
    int problemExit = kUnreadableInstrumentData;
};

// What a caller needs of an input besides its plate.
struct PlateInputWants {
    bool tableBytes = false;    // a plate table file's bytes (to keep a copy of the table)
    bool rdmlDocument = false;  // an RDML export's XML document
};

// Reads the input `name` ("-": `standardInput`) in `format`, or in the format
// its name and first bytes show when format is automatic. A file that cannot
// be opened is a problem ("cannot be opened"). A plate table whose first
// kFormatProbeBytes show tabs and no quoted cell reads as it stands: a file is
// left to the analyzer unless its bytes are wanted (to keep a copy of the
// table). Any other table is read whole and, when it is comma- or
// semicolon-separated or quoted, turned into plate text (delimitedTable.h).
// Standard input is always read here.
PlateInput readPlateInput(const std::string& name, InputFormat format, const InstrumentSelection& selection,
        std::istream& standardInput, PlateInputWants wants = {});

}  // namespace zentrimo

#endif
